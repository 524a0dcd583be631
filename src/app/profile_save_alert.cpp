/*
 * Shows one alert when the profile store reports that saving fails. The constructor subscribes
 * show() to the store's failure signal, and show() reads the language from the profile view each
 * time, so the text follows the current preference.
 */
#include "app/profile_save_alert.h"

#include "core/profile_store.h"

namespace qmv::app {

std::string profileNotSavedTitle(core::Language language) {
  return core::localized(language, "Not saved", "No guardado", core::Joiner::Label);
}

std::string profileNotSavedMessage(core::Language language) {
  return core::localized(language,
                         "This phone could not save your data; its storage may be full. Please "
                         "free some space.",
                         "Este teléfono no pudo guardar sus datos; su almacenamiento puede estar "
                         "lleno. Por favor libere espacio.",
                         core::Joiner::Message);
}

ProfileSaveAlert::ProfileSaveAlert(engine::Alerts& alerts, core::ProfileStore& profiles)
    : alerts_(alerts), profiles_(profiles), failures_(profiles.onSaveFailing([this] { show(); })) {}

void ProfileSaveAlert::show() {
  // The id starts at 0 and keeps naming the last alert shown, so a failure reported while that one
  // is still open adds no second.
  if (alerts_.isOpen(shown_)) return;
  const core::Language language = profiles_.view().language;
  shown_ = alerts_.show(profileNotSavedTitle(language), profileNotSavedMessage(language), {"OK"});
}

}  // namespace qmv::app
