#include "engine/qt/system_font_config.h"

#include <mutex>

namespace qmv::engine {
namespace {

bool namesACache(FcConfig* config) {
  FcStrList* caches = FcConfigGetCacheDirs(config);
  if (!caches) return false;
  const bool any = FcStrListNext(caches) != nullptr;
  FcStrListDone(caches);
  return any;
}

}  // namespace

FcConfig* loadSystemFontConfig() {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  // The file fontconfig's own start reads: FONTCONFIG_FILE, or the system's fonts.conf.
  if (FcConfigParseAndLoad(config, nullptr, FcTrue) && namesACache(config) &&
      FcConfigBuildFonts(config)) {
    return config;
  }
  FcConfigDestroy(config);
  return nullptr;
}

void useSystemFontConfig() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcConfig* config = loadSystemFontConfig();
    if (!config) return;
    FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
  });
}

}  // namespace qmv::engine
