#include "scenes/signature/location_alert.h"

#include "core/language.h"

namespace qmv::scenes::signature {

LocationAlert locationAlert(const std::string& platform, core::Language language,
                            const std::optional<std::string>& errorMessage) {
  const bool spanish = language == core::Language::Spanish;
  const bool ios = platform == "ios";
  LocationAlert alert;
  alert.title = spanish ? "Servicios de Ubicación" : "Location Services";
  alert.message =
      ios ? core::localized(language, "Location services are required to sign",
                            "Servicios de ubicación están obligados a firmar",
                            core::Joiner::Message)
          : core::localized(language, "Please enable 'Location' in Settings",
                            "Por favor habilite 'Ubicación' en Ajustes", core::Joiner::Message);
  if (errorMessage) alert.message += "\n" + *errorMessage;
  if (!ios) {
    alert.buttons = {"OK"};
    return alert;
  }
  // With an error message under it the settings button speaks both languages, whatever the
  // preference.
  alert.buttons = {errorMessage
                       ? "Settings/Ajustes"
                       : core::localized(language, "Settings", "Ajustes", core::Joiner::Label),
                   spanish ? "Cancelar" : "Cancel"};
  alert.firstButtonUrl = "app-settings:";
  return alert;
}

}  // namespace qmv::scenes::signature
