/*
 * Runs a separate devserver by writing a changed copy of the local settings and passing its path,
 * with a state folder, to each control command. The constructor only prepares the settings in
 * memory; startFresh writes them to disk, so changes such as readDirectoryAt must come before it.
 * The other commands work on the file as last written.
 */
#include "support/own_devserver.h"

#include <fstream>

#include "engine/qt/qt_application.h"
#include "support/devserver_ctl.h"

namespace qmv::testing {

namespace {

const std::filesystem::path kRepo = QMV_SOURCE_DIR;

std::string localUrl(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

// The name "a" gives the folder .state/a and the file .state/a.json beside it, so removing the
// folder keeps the settings.
OwnDevserver::OwnDevserver(std::string name, int firstPort)
    : stateDir_(kRepo / ".state" / name), settingsFile_(stateDir_.string() + ".json") {
  engine::ensureQtApplication();
  std::ifstream local(kRepo / "config" / "local.json");
  // Parsing throws when the file is absent or not valid JSON.
  settings_ = nlohmann::json::parse(local);
  // With firstPort 5000 the backend gets 5000, the directory 5001, the push gateway 5002 and the
  // database 5003.
  settings_["backend"]["url"] = localUrl(firstPort, "/1/");
  settings_["directory"]["url"] = localUrl(firstPort + 1, "/");
  settings_["push"]["gatewayUrl"] = localUrl(firstPort + 2, "/");
  settings_["devserver"]["databasePort"] = firstPort + 3;
}

bool OwnDevserver::startFresh() {
  std::filesystem::create_directories(stateDir_.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before
  // stop() hands it to the command.
  std::ofstream(settingsFile_) << settings_.dump(2);
  // Stopping comes before the removal, so a failed stop leaves the state folder in place.
  if (!stop()) return false;
  std::filesystem::remove_all(stateDir_);
  return start();
}

bool OwnDevserver::stop() { return ctl("stop", std::chrono::seconds(60)); }
bool OwnDevserver::start() { return ctl("start", std::chrono::seconds(120)); }
bool OwnDevserver::killServer() { return ctl("kill-server", std::chrono::seconds(30)); }
bool OwnDevserver::stopDatabase() { return ctl("pg-stop", std::chrono::seconds(60)); }
bool OwnDevserver::startDatabase() { return ctl("pg-start", std::chrono::seconds(60)); }

core::Settings OwnDevserver::appSettings() const { return core::Settings::fromJson(settings_); }

std::string OwnDevserver::masterKey() const {
  const nlohmann::json own = settings_.value("devserver", nlohmann::json::object());
  const std::string moved = own.value("masterKey", "");
  // The devserver's own key wins; the backend's is the fallback when that is missing or empty.
  return moved.empty() ? settings_["backend"].value("masterKey", "") : moved;
}

void OwnDevserver::readDirectoryAt(int port) {
  if (!settings_["devserver"].contains("directoryServedAt")) {
    settings_["devserver"]["directoryServedAt"] = settings_["directory"]["url"];
  }
  settings_["directory"]["url"] = localUrl(port, "/");
}

std::string OwnDevserver::directoryUrl() const {
  return settings_["devserver"].value("directoryServedAt",
                                      settings_["directory"].value("url", std::string()));
}

std::string OwnDevserver::directoryApiKey() const {
  return settings_["directory"].value("apiKey", "");
}

bool OwnDevserver::ctl(const std::string& command, std::chrono::seconds bound) {
  return runDevserverCtl(
      {command}, {{"QMV_SETTINGS", settingsFile_.string()}, {"QMV_STATE_DIR", stateDir_.string()}},
      bound);
}

}  // namespace qmv::testing
