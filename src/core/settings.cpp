/*
 * Turns the settings JSON into a Settings value and stops at the first key that is missing or
 * malformed. member() follows a dotted path, text() adds the check for a string, and fromJson()
 * calls them one after another, so its order decides which error is reported. builtIn() parses the
 * embedded text and registers its keys with the log before the value is handed out; fromJson()
 * alone registers nothing.
 */
#include "core/settings.h"

#include <limits>
#include <stdexcept>

#include "engine/log.h"

namespace qmv::core {

extern const char* const kEmbeddedSettings;

namespace {

// The reference returned points into json, so the document must outlive it.
const nlohmann::json& member(const nlohmann::json& json, const std::string& path) {
  const nlohmann::json* node = &json;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    // On the last part dot is npos and the count becomes huge; substr cuts it at the end of the
    // path, so "url" in "backend.url" needs no case of its own.
    const std::string key = path.substr(start, dot - start);
    if (!node->is_object() || !node->contains(key)) {
      throw std::invalid_argument("settings: missing key " + path);
    }
    node = &(*node)[key];
    if (dot == std::string::npos) return *node;
    start = dot + 1;
  }
}

std::string text(const nlohmann::json& json, const std::string& path) {
  const auto& value = member(json, path);
  if (!value.is_string()) throw std::invalid_argument("settings: " + path + " must be a text");
  return value.get<std::string>();
}

}  // namespace

Settings Settings::fromJson(const nlohmann::json& json) {
  Settings s;
  s.backend.url = text(json, "backend.url");
  // The length is tested first because size() - 3 would wrap around on a shorter text and make
  // substr throw an error that names no key.
  if (s.backend.url.size() < 3 || s.backend.url.substr(s.backend.url.size() - 3) != "/1/") {
    throw std::invalid_argument("settings: backend.url must end in /1/");
  }
  s.backend.applicationId = text(json, "backend.applicationId");
  s.backend.restApiKey = text(json, "backend.restApiKey");
  s.backend.masterKey = text(json, "backend.masterKey");
  s.backend.restClientKey = text(json, "backend.restClientKey");
  s.pushGatewayUrl = text(json, "push.gatewayUrl");
  s.androidPushProjectNumber = text(json, "push.androidProjectNumber");
  s.appPackageId = text(json, "app.packageId");
  s.stores.androidApp = text(json, "stores.androidApp");
  s.stores.iosApp = text(json, "stores.iosApp");
  s.stores.androidDeveloper = text(json, "stores.androidDeveloper");
  s.stores.iosDeveloper = text(json, "stores.iosDeveloper");
  s.stores.androidPromoted = text(json, "stores.androidPromoted");
  s.stores.iosPromoted = text(json, "stores.iosPromoted");
  s.staffName = text(json, "staffName");
  s.visitorAccessCode = text(json, "visitorAccessCode");
  const auto& timeout = member(json, "network.timeoutSeconds");
  // The transport counts its time-out in milliseconds in an int.
  constexpr double kLongestTimeoutSeconds = std::numeric_limits<int>::max() / 1000;
  if (!timeout.is_number() || timeout.get<double>() <= 0 ||
      timeout.get<double>() > kLongestTimeoutSeconds) {
    throw std::invalid_argument(
        "settings: network.timeoutSeconds must be a positive number of at most 2147483");
  }
  // The limit above keeps the product at 2147483000 or less, which fits an int; 2.5 seconds become
  // 2500.
  s.networkTimeoutMs = static_cast<int>(timeout.get<double>() * 1000);
  return s;
}

Settings Settings::builtIn() {
  Settings s = fromJson(nlohmann::json::parse(kEmbeddedSettings));
  s.hideSecrets();
  return s;
}

void Settings::hideSecrets() const {
  for (const auto* secret :
       {&backend.applicationId, &backend.restApiKey, &backend.masterKey, &backend.restClientKey}) {
    engine::log::addSecret(*secret);
  }
}

}  // namespace qmv::core
