/*
 * Compares the running version with the newest one the backend names, and goes on to the language
 * only when no update is due. The version comes from a recent answer or a fresh query, and both
 * lead to actOnLatest(). A missing language preference opens a question whose answer is saved to
 * the profile first; the copy to the patient records then reads it from there and walks the
 * profile's patient ids one by one.
 */
#include "app/update_check.h"

#include <iomanip>
#include <sstream>

#include "app/app.h"
#include "backend/records/patient_file.h"
#include "backend/records/therapist_file.h"
#include "core/language.h"
#include "core/record_fields.h"
#include "engine/loop.h"
#include "engine/platform.h"

namespace qmv::app {
namespace {

constexpr std::int64_t kExitDelayMs = 1000;
constexpr std::int64_t kVersionKeptMs = 60 * 1000;

}  // namespace

std::string versionTitle(core::Language language, double version) {
  return (language == core::Language::Spanish ? "Versión #" : "Version #") + versionText(version);
}

// Writes six decimals and strips the zeros: 1.57 becomes "1.570000", then "1.57"; 2 becomes
// "2.000000", then "2." and at last "2". The classic locale guarantees a point as the decimal
// mark, which the strip relies on, and no digit grouping.
std::string versionText(double version) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(6) << version;
  std::string written = out.str();
  written.erase(written.find_last_not_of('0') + 1);
  if (written.back() == '.') written.pop_back();
  return written;
}

UpdateCheck::UpdateCheck(App& app) : app_(app) {}

void UpdateCheck::queryForLatestUpdate() {
  const engine::Loop& loop = app_.platform().loop();
  // An answer that came at 100,000 ms serves up to 159,999; at 160,000 the backend is asked again.
  if (answeredAt_ && app_.latestUpdate && loop.now() - *answeredAt_ < kVersionKeptMs) {
    actOnLatest(*app_.latestUpdate);
    return;
  }
  backend::therapist_file::queryVersionRecord(
      app_.rest(), [this](backend::Found<backend::therapist_file::TherapistFile> found) {
        // Without a version in the answer nothing is kept and neither alert follows; the time of
        // the last good answer stays as it was.
        if (found.records.empty() || !found.records.front().latestMessengerUpdate) return;
        const double latest = *found.records.front().latestMessengerUpdate;
        app_.latestUpdate = latest;
        answeredAt_ = app_.platform().loop().now();
        actOnLatest(latest);
      });
}

void UpdateCheck::actOnLatest(double latest) {
  // Running 1.56 with 1.57 as the newest asks for the update; an equal or higher running version
  // passes on to the language.
  if (app_.currentUpdate < latest) {
    showUpdateAlert(latest);
  } else {
    checkForLangPreference();
  }
}

void UpdateCheck::showUpdateAlert(double latest) {
  auto& alerts = app_.platform().alerts();
  if (updateAlert_ && alerts.isOpen(*updateAlert_)) return;
  const core::Language lang = app_.profiles().view().language;
  const std::string title = versionTitle(lang, latest);
  updateAlert_ = alerts.show(
      title,
      core::localized(lang, "Update required", "Actualización requerida", core::Joiner::Message),
      {"OK"}, [this](const engine::AlertResult& result) { updateOnComplete(result); });
}

void UpdateCheck::updateOnComplete(const engine::AlertResult& result) {
  // A dismissed alert accepts nothing, and the next check may show it again.
  if (!result.dismissed && result.index == 0) acceptRequiredUpdate();
}

void UpdateCheck::acceptRequiredUpdate() {
  const auto& stores = app_.settings().stores;
  auto& system = app_.platform().system();
  system.openUrl(app_.device().platform == "android" ? stores.androidApp : stores.iosApp);
  // The delay leaves the opened store page a second before the exit is requested.
  app_.platform().loop().after(kExitDelayMs, [&system] { system.requestExit(); });
}

void UpdateCheck::checkForLangPreference() {
  if (!app_.profiles().view().langPreference.empty()) {
    saveLangPreferenceOnPtFile();
    return;
  }
  auto& alerts = app_.platform().alerts();
  if (languageAlert_ && alerts.isOpen(*languageAlert_)) return;
  languageAlert_ = alerts.show(
      "Language/Idioma", "Preferred language?\n¿Idioma preferido?", {"English", "Español"},
      [this](const engine::AlertResult& result) { onLangPreferenceComplete(result); });
}

void UpdateCheck::onLangPreferenceComplete(const engine::AlertResult& result) {
  if (result.dismissed || result.index < 0) return;
  auto profile = app_.profiles().loadGameData();
  profile["langPreference"] = result.index == 0 ? "english" : "spanish";
  app_.profiles().saveGameData(profile);
  // Works only after the save above, as the copy takes the preference from the profile and stops
  // on an empty one.
  saveLangPreferenceOnPtFile();
  app_.textSize().ask();
}

void UpdateCheck::saveLangPreferenceOnPtFile(const backend::patient_file::PatientFile& ptFile) {
  const std::string lang = app_.profiles().view().langPreference;
  if (lang.empty()) return;
  if (ptFile.objectId.empty()) return;  // a record the backend cannot be asked to update
  // A record that already holds the preference is not written again, which spares a request per
  // child on a repeated copy.
  if (ptFile.hasLangPreference && ptFile.langPreference == lang) return;
  backend::patient_file::saveLangPreference(app_.rest(), ptFile.objectId, lang, app_.currentUpdate);
}

void UpdateCheck::saveLangPreferenceOnPtFile() {
  if (app_.profiles().view().langPreference.empty()) return;
  queryForPatientFiles(1);
}

void UpdateCheck::queryForPatientFiles(std::size_t n) {
  // Turns away a second start while letting the walk's own steps, which have n above 1, go on.
  if (queryingForPatientFiles_ && n <= 1) return;
  queryingForPatientFiles_ = true;
  const std::vector<long long> pids = app_.profiles().view().pids;
  // Ends the walk past the last id and keeps n - 1 in range. With two ids, n = 1 and 2 each query
  // a patient and n = 3 returns here.
  if (n < 1 || n > pids.size()) return;
  backend::patient_file::queryPatient(
      app_.rest(), pids[n - 1],
      [this, n](backend::Found<backend::patient_file::PatientFile> found) {
        // A patient without a record is passed over, and the walk moves on without waiting for the
        // save's answer.
        if (!found.records.empty()) saveLangPreferenceOnPtFile(found.records.front());
        queryForPatientFiles(n + 1);
      });
}

}  // namespace qmv::app
