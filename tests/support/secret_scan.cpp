/*
 * Searches files byte for byte for known secret values and gathers those values from the demo
 * practice. demoPracticeSecrets() builds the list from the seed file, the settings and the live
 * backend, devserverLogFolders() names places to look, and findSecrets() takes both and reports
 * file and kind. Sessions started after the list was built are not in it, so it belongs after the
 * actions under test.
 */
#include "support/secret_scan.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace qmv::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeychainFile = "keychain.json";
constexpr int kSessionsRead = 1000;

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void scanFile(const fs::path& file, const std::vector<Secret>& secrets,
              std::vector<SecretFinding>& findings) {
  if (file.filename() == kKeychainFile) return;
  const std::string content = contentOf(file);
  std::set<std::string> kinds;
  for (const auto& secret : secrets) {
    // An empty value would be found in every file, so it is skipped. The insert comes last and
    // succeeds once per kind: a file with two demo passwords gives one finding.
    if (!secret.value.empty() && content.find(secret.value) != std::string::npos &&
        kinds.insert(secret.kind).second) {
      findings.push_back({file, secret.kind});
    }
  }
}

// Walks the whole tree, so a password is found at any depth; one that is not a string is not
// collected.
void collectPasswords(const nlohmann::json& node, std::vector<Secret>& out) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if (key == "password" && value.is_string()) out.push_back({"demo password", value});
      collectPasswords(value, out);
    }
  } else if (node.is_array()) {
    for (const auto& value : node) collectPasswords(value, out);
  }
}

}  // namespace

std::vector<SecretFinding> findSecrets(const std::vector<Secret>& secrets,
                                       const std::vector<fs::path>& roots) {
  std::vector<SecretFinding> findings;
  for (const auto& root : roots) {
    // The overloads with an error code keep a missing root from throwing.
    std::error_code error;
    if (fs::is_regular_file(root, error)) {
      scanFile(root, secrets, findings);
      continue;
    }
    if (!fs::is_directory(root, error)) continue;
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file(error)) scanFile(it->path(), secrets, findings);
    }
  }
  return findings;
}

std::vector<Secret> demoPracticeSecrets(LiveBackend& live) {
  std::vector<Secret> secrets;
  collectPasswords(
      nlohmann::json::parse(contentOf(fs::path(QMV_SOURCE_DIR) / "devserver/seed/directory.json")),
      secrets);
  const auto& settings = live.settings;
  secrets.push_back({"REST API key", settings.backend.restApiKey});
  secrets.push_back({"REST client key", settings.backend.restClientKey});
  secrets.push_back({"master key", settings.backend.masterKey});
  secrets.push_back({"master key", devserverMasterKey()});
  secrets.push_back({"directory API key", devserverDirectory().apiKey});
  // The limit is explicit because Parse Server would otherwise return 100 sessions; with the
  // newest first, the oldest are the ones dropped beyond 1000.
  const auto sessions = live.await([&](auto cb) {
    live.client().getObjects("_Session", {{"limit", kSessionsRead}, {"order", "-createdAt"}}, cb);
  });
  for (const auto& session : sessions.resultList()) {
    // The null default makes a session without a token fail the string test; value() would throw
    // on anything but an object, hence the check before it.
    if (session.is_object() && session.value("sessionToken", nlohmann::json()).is_string()) {
      secrets.push_back({"session token", session["sessionToken"].get<std::string>()});
    }
  }
  return secrets;
}

std::vector<fs::path> devserverLogFolders() {
  const fs::path repo(QMV_SOURCE_DIR);
  std::vector<fs::path> folders{repo / "devserver" / "logs"};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(repo / ".state", error)) {
    // rfind from position 0 is a prefix test: "devserver-2" passes, "my-devserver" does not. The
    // logs folder below may not exist, which findSecrets() tolerates.
    if (entry.path().filename().string().rfind("devserver", 0) == 0) {
      folders.push_back(entry.path() / "logs");
    }
  }
  return folders;
}

}  // namespace qmv::testing
