#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "backend/rest_client.h"
#include "core/settings.h"
#include "engine/http.h"
#include "engine/loop.h"
#include "support/temp_dir.h"

namespace qmv::testing {

// The master key of the local backend, from the settings file's "devserver" member: the tests'
// own client reads and cleans stored records with it, whether or not the app is given one.
std::string devserverMasterKey();

// The practice directory as the local backend reads it, from the settings file's "directory"
// member (never compiled into the app): for tests that read the directory itself.
struct DirectoryAccess {
  std::string url;  // request paths beginning with "webapi/" are appended to it
  std::string apiKey;
};
DirectoryAccess devserverDirectory();

// The real clients over real HTTP against the local backend, on Qt's event loop. Tests wait only
// for real answers, each wait bounded. The client holds the devserver's master key.
class LiveBackend {
 public:
  LiveBackend();
  // Against another instance: phones get `settings`, the test's own client the master key that
  // instance runs with (the app's settings may hold none).
  LiveBackend(core::Settings settings, const std::string& masterKey);
  ~LiveBackend();

  // Runs the event loop until done() is true; false when the bound passed first.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds bound = std::chrono::seconds(20));
  // Sends through the client and waits for the one answer.
  backend::ParseResponse await(const std::function<void(backend::ParseCallback)>& call,
                               std::chrono::milliseconds bound = std::chrono::seconds(20));
  // A plain GET of an absolute URL (the devserver's own endpoints, file downloads).
  engine::HttpEvent get(const std::string& url);
  // The client's requests go with the session of this demo person too, as a phone's do: the
  // backend takes an upload only from a signed-in user. False when no session came.
  bool openSession(const std::string& username, const std::string& password);
  // A text unique to this test run, for names and ids that must not meet earlier runs' records.
  static std::string unique(const std::string& prefix);

  core::Settings settings;
  engine::Loop& loop();
  engine::Http& http();
  backend::RestClient& client();
  TempDir tmp;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qmv::testing
