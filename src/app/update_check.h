#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/records/patient_file.h"
#include "core/language.h"
#include "engine/alerts.h"

namespace qmv::app {

class App;

// The newest version as its titles show it: a decimal number without trailing zeros (1.6, 1.57, 2).
std::string versionText(double version);
// The title of every alert that asks for an update: "Version #1.57", "Versión #" in Spanish.
std::string versionTitle(core::Language language, double version);

// The profile's preference for texts in both languages once the user has chosen them: any value
// but "english" and "spanish" shows both, and an empty one would ask again. The patient records
// know only the two languages and keep theirs.
inline constexpr const char* kBothLanguages = "both";

// Run each time a main screen has come into view: asks the backend for the newest version, tells
// the user when an update is required, and otherwise makes sure a language is chosen and copied
// onto the backend's records of the parent's children, so the practice writes in that language.
// An answer is kept for a minute: the list and the conversation come into view in turn with
// every text, and a new version is noticed soon enough without asking twice per text.
class UpdateCheck {
 public:
  explicit UpdateCheck(App& app);

  // Asks for the version record; its answer leads to the update alert or the language check.
  void queryForLatestUpdate();
  // The update alert's button: the first one accepts the required update.
  void updateOnComplete(const engine::AlertResult& result);
  // Opens the app's store page and ends the app one second later.
  void acceptRequiredUpdate();

  void checkForLangPreference();
  void onLangPreferenceComplete(const engine::AlertResult& result);
  // A language chosen in the settings ("english", "spanish", or kBothLanguages): into the
  // profile, and onto every patient record of the parent's, also when this run copied the last
  // choice already.
  void chooseLanguage(const std::string& langPreference);

  // Brings one `PatientFile` record in line with the profile's preference.
  void saveLangPreferenceOnPtFile(const backend::patient_file::PatientFile& ptFile);
  // Given no record: starts the copy to all of the parent's patient records.
  void saveLangPreferenceOnPtFile();
  // The copy, one patient at a time, from the n-th (1-based) id of the profile's `pids` on.
  void queryForPatientFiles(std::size_t n);

 private:
  void keepLangPreference(const std::string& langPreference);
  // The copy to the patient records, one at a time, from the n-th id on.
  void copyToPatientFiles(std::size_t n);
  void actOnLatest(double latest);
  void showUpdateAlert(double latest);

  App& app_;
  std::optional<std::int64_t> answeredAt_;
  bool queryingForPatientFiles_ = false;
  // At most one of each alert at a time: several screens may come into view while one is open.
  std::optional<engine::AlertId> updateAlert_;
  std::optional<engine::AlertId> languageAlert_;
};

}  // namespace qmv::app
