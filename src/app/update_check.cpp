#include "app/update_check.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "app/app.h"
#include "core/language.h"
#include "core/record_fields.h"
#include "engine/loop.h"
#include "engine/platform.h"

namespace qmv::app {
namespace {

constexpr const char* kTherapistFile = "TherapistFile";
constexpr const char* kPatientFile = "PatientFile";
constexpr std::int64_t kExitDelayMs = 1000;
constexpr std::int64_t kVersionKeptMs = 60 * 1000;

// `latestMessengerUpdate` is a number, or a text that holds one.
std::optional<double> versionNumber(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::string versionTitle(core::Language language, double version) {
  return (language == core::Language::Spanish ? "Versión #" : "Version #") + versionText(version);
}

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
  if (answeredAt_ && app_.latestUpdate && loop.now() - *answeredAt_ < kVersionKeptMs) {
    actOnLatest(*app_.latestUpdate);
    return;
  }
  app_.rest().getObjects(kTherapistFile, {{"where", {{"ID", 0}}}},
                         [this](const backend::ParseResponse& answer) {
                           const auto results = answer.resultList();
                           if (!results.is_array() || results.empty()) return;
                           const auto& record = results.front();
                           if (!record.is_object() || !record.contains("latestMessengerUpdate")) {
                             return;
                           }
                           const auto latest = versionNumber(record["latestMessengerUpdate"]);
                           if (!latest) return;
                           app_.latestUpdate = *latest;
                           answeredAt_ = app_.platform().loop().now();
                           actOnLatest(*latest);
                         });
}

void UpdateCheck::actOnLatest(double latest) {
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
  if (!result.dismissed && result.index == 0) acceptRequiredUpdate();
}

void UpdateCheck::acceptRequiredUpdate() {
  const auto& stores = app_.settings().stores;
  auto& system = app_.platform().system();
  system.openUrl(app_.device().platform == "android" ? stores.androidApp : stores.iosApp);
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
  saveLangPreferenceOnPtFile();
}

void UpdateCheck::saveLangPreferenceOnPtFile(const nlohmann::json& ptFile) {
  const std::string lang = app_.profiles().view().langPreference;
  if (lang.empty()) return;
  const auto objectId = core::readText(ptFile, "objectId");
  if (objectId.empty()) return;  // a record the backend cannot be asked to update
  if (ptFile.contains("langPreference") && ptFile["langPreference"] == lang) return;
  app_.rest().updateObject(kPatientFile, objectId,
                           {{"langPreference", lang}, {"onUpdate", app_.currentUpdate}}, {});
}

void UpdateCheck::saveLangPreferenceOnPtFile() {
  if (app_.profiles().view().langPreference.empty()) return;
  queryForPatientFiles(1);
}

void UpdateCheck::queryForPatientFiles(std::size_t n) {
  if (queryingForPatientFiles_ && n <= 1) return;
  queryingForPatientFiles_ = true;
  const std::vector<long long> pids = app_.profiles().view().pids;
  if (n < 1 || n > pids.size()) return;
  app_.rest().getObjects(kPatientFile, {{"where", {{"ID", pids[n - 1]}}}},
                         [this, n](const backend::ParseResponse& answer) {
                           const auto results = answer.resultList();
                           if (results.is_array() && !results.empty()) {
                             saveLangPreferenceOnPtFile(results.front());
                           }
                           queryForPatientFiles(n + 1);
                         });
}

}  // namespace qmv::app
