#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/settings.h"

namespace qmv::testing {

// A devserver instance of a test binary's own (PostgreSQL, Parse Server, push gateway and
// directory on four ports of its own, state in its own folder), which the binary may crash,
// stop and start again without touching the shared one. Its settings are a copy of
// config/local.json made at run time with only the addresses changed. Every ctl command runs while
// Qt's event loop keeps turning, so the phones of a test live on through a restart; each is
// bounded.
class OwnDevserver {
 public:
  OwnDevserver(std::string name, int firstPort);

  // From nothing: whatever an earlier run left in the state folder is stopped and removed.
  bool startFresh();
  bool stop();
  // Brings back whatever is down, as `ctl start` does.
  bool start();
  // SIGKILL of the Node process: Parse Server, the push gateway and the directory crash at once.
  bool killServer();
  bool stopDatabase();
  bool startDatabase();

  // What an app built for this instance is given.
  core::Settings appSettings() const;
  // The key the devserver runs Parse Server with, for a test's own reads of the records.
  std::string masterKey() const;
  // The backend reads the directory at this port of the loopback, where a test's stand-in passes
  // requests on to the one this instance serves. Before the instance starts.
  void readDirectoryAt(int port);
  // The practice directory this instance serves, which only its backend reads for the phones.
  std::string directoryUrl() const;
  std::string directoryApiKey() const;

 private:
  bool ctl(const std::string& command, std::chrono::seconds bound);

  std::filesystem::path stateDir_;
  std::filesystem::path settingsFile_;
  nlohmann::json settings_;
};

}  // namespace qmv::testing
