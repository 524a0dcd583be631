#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qmv::core {

struct BackendSettings {
  std::string url;  // ends in "/1/"; every backend path is appended to it
  std::string applicationId;
  std::string restApiKey;
  std::string masterKey;  // empty: no master key header is sent
  std::string restClientKey;
};

struct StorePages {
  std::string androidApp, iosApp;              // the app's own page, for a required update
  std::string androidDeveloper, iosDeveloper;  // the maker's page, for the apps buttons
  std::string androidPromoted, iosPromoted;    // the promoted app's page
};

// Everything the build supplies: addresses, keys, store pages, names. Nothing of this is written
// anywhere else in the code. The practice directory is not among them: the phone reads it through
// the backend, which alone holds its address and key.
struct Settings {
  BackendSettings backend;
  std::string pushGatewayUrl;
  std::string androidPushProjectNumber;
  std::string appPackageId;
  StorePages stores;
  std::string staffName;
  std::string visitorAccessCode;
  int networkTimeoutMs = 30'000;

  // Throws std::invalid_argument naming the first missing or malformed key.
  static Settings fromJson(const nlohmann::json& json);
  // The settings file chosen when the build was configured, its keys hidden.
  static Settings builtIn();
  // Registers every key with the log's scrubber, so no key can reach a log line.
  void hideSecrets() const;
};

}  // namespace qmv::core
