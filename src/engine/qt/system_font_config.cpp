#include "engine/qt/system_font_config.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "engine/files.h"
#include "engine/log.h"

namespace qmv::engine {
namespace {

constexpr std::string_view kHeader = "qmv kept font list 1";

// What fontconfig reads besides the configuration: the root its folders are under, and the
// folders its `xdg` prefixes stand for.
constexpr const char* kEnvironment[] = {"FONTCONFIG_SYSROOT", "HOME", "XDG_CACHE_HOME"};

// A phone's fonts: the system's font folders (not a desktop user's own), the caches that
// fontconfig keeps of them, and what the desktop's configuration on Debian with the fonts the
// build installs applies to a phone's text: any family the phone does not have is its
// sans-serif, the generic families are DejaVu's, emoji are Noto Color Emoji, scalable fonts only,
// antialiased, with slight hinting and the default LCD filter.
constexpr const char* kPhoneFontConfig = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont>
    <rejectfont><pattern><patelt name="scalable"><bool>false</bool></patelt></pattern></rejectfont>
  </selectfont>
  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>sans-serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

std::vector<std::string> listed(FcStrList* list) {
  std::vector<std::string> items;
  if (!list) return items;
  while (FcChar8* item = FcStrListNext(list)) items.emplace_back(reinterpret_cast<char*>(item));
  FcStrListDone(list);
  return items;
}

std::string escapedForXml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool namesACache(FcConfig* config) { return !listed(FcConfigGetCacheDirs(config)).empty(); }

// How far this process has come with its configuration.
struct Loading {
  std::mutex mutex;
  std::condition_variable changed;
  bool reading = false;      // somebody reads the phone's configuration
  bool keptRead = false;     // its reader has read the kept list
  bool listCurrent = false;  // a configuration that lists the system's fonts is current
  // The phone's configuration is current; read without the lock by every font lookup.
  std::atomic<bool> systemCurrent = false;
  std::optional<KeptFontList> kept;
  // The kept list's configuration, when it was made current. It is kept for good: what Qt took
  // from it while it was current (a font set) must stay readable.
  FcConfig* early = nullptr;
};

Loading& loading() {
  static Loading state;
  return state;
}

// Claims the reading of the phone's configuration; false when somebody has claimed it.
bool claimReading() {
  Loading& state = loading();
  const std::lock_guard lock(state.mutex);
  return !std::exchange(state.reading, true);
}

// Reads the phone's configuration and makes it current; returns it (the caller's reference),
// or nothing when it does not load.
FcConfig* makeSystemCurrent() {
  FcConfig* config = loadPhoneFontConfig();
  Loading& state = loading();
  const std::lock_guard lock(state.mutex);
  if (config) FcConfigSetCurrent(config);
  state.listCurrent = true;
  state.systemCurrent = true;
  state.changed.notify_all();
  return config;
}

}  // namespace

FcConfig* loadPhoneFontConfig() {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kPhoneFontConfig),
                                     FcTrue) &&
      namesACache(config) && FcConfigBuildFonts(config)) {
    return config;
  }
  FcConfigDestroy(config);
  return nullptr;
}

std::vector<std::string> fontsOf(FcConfig* config) {
  std::vector<std::string> fonts;
  const FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    fonts.push_back(std::string(reinterpret_cast<char*>(file)) + "#" + std::to_string(index));
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

std::string stampOf(const std::vector<std::string>& sources) {
  std::ostringstream stamp;
  for (const char* name : kEnvironment) {
    const char* value = std::getenv(name);
    stamp << name << '=' << (value ? value : "") << ';';
  }
  for (const std::string& source : sources) {
    struct stat facts {};
    if (::stat(source.c_str(), &facts) != 0) {
      stamp << source << " missing;";
    } else {
      stamp << source << ' ' << facts.st_mtim.tv_sec << '.' << facts.st_mtim.tv_nsec << ' '
            << facts.st_size << ';';
    }
  }
  // A hash keeps the kept text to a line; a collision would need a change that keeps it.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : stamp.str()) hash = (hash ^ c) * 1099511628211ull;
  std::ostringstream hex;
  hex << std::hex << hash;
  return hex.str();
}

KeptFontList KeptFontList::of(FcConfig* config) {
  KeptFontList kept;
  std::set<std::string> sources;
  for (const std::string& file : listed(FcConfigGetConfigFiles(config))) {
    sources.insert(file);
    // A file added beside the others changes their folder.
    sources.insert(std::filesystem::path(file).parent_path().string());
  }
  kept.sources.assign(sources.begin(), sources.end());
  kept.stamp = stampOf(kept.sources);
  kept.fontDirs = listed(FcConfigGetFontDirs(config));
  kept.cacheDirs = listed(FcConfigGetCacheDirs(config));
  kept.fonts = fontsOf(config);
  return kept;
}

std::optional<std::string> KeptFontList::text() const {
  const auto breaksALine = [](const std::vector<std::string>& values) {
    return std::any_of(values.begin(), values.end(), [](const std::string& value) {
      return value.find('\n') != std::string::npos;
    });
  };
  if (breaksALine(sources) || breaksALine(fontDirs) || breaksALine(cacheDirs) ||
      breaksALine(fonts)) {
    return std::nullopt;
  }
  std::string text = std::string(kHeader) + "\n";
  const auto add = [&text](std::string_view key, const std::string& value) {
    text.append(key).append(" ").append(value).append("\n");
  };
  for (const auto& source : sources) add("source", source);
  add("stamp", stamp);
  for (const auto& dir : fontDirs) add("dir", dir);
  for (const auto& dir : cacheDirs) add("cachedir", dir);
  for (const auto& font : fonts) add("font", font);
  return text;
}

std::optional<KeptFontList> KeptFontList::read(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  KeptFontList kept;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, space);
    std::string value = line.substr(space + 1);
    if (key == "source") {
      kept.sources.push_back(std::move(value));
    } else if (key == "stamp") {
      kept.stamp = std::move(value);
    } else if (key == "dir") {
      kept.fontDirs.push_back(std::move(value));
    } else if (key == "cachedir") {
      kept.cacheDirs.push_back(std::move(value));
    } else if (key == "font") {
      kept.fonts.push_back(std::move(value));
    } else {
      return std::nullopt;
    }
  }
  if (kept.stamp.empty()) return std::nullopt;
  return kept;
}

FcConfig* configListingKept(const KeptFontList& kept) {
  if (kept.fontDirs.empty() || kept.cacheDirs.empty() || kept.fonts.empty()) return nullptr;
  if (stampOf(kept.sources) != kept.stamp) return nullptr;
  std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  for (const auto& dir : kept.fontDirs) xml += "<dir>" + escapedForXml(dir) + "</dir>\n";
  for (const auto& dir : kept.cacheDirs) xml += "<cachedir>" + escapedForXml(dir) + "</cachedir>\n";
  xml += "</fontconfig>\n";
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcFalse) ||
      !FcConfigBuildFonts(config) || fontsOf(config) != kept.fonts) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

void loadFontConfigs(const std::filesystem::path& keptIn) {
  if (!claimReading()) return;
  const auto keptText = readFile(keptIn);
  Loading& state = loading();
  {
    const std::lock_guard lock(state.mutex);
    if (keptText) state.kept = KeptFontList::read(*keptText);
    state.keptRead = true;
    state.changed.notify_all();
  }
  FcConfig* system = makeSystemCurrent();
  if (!system) return;
  const KeptFontList now = KeptFontList::of(system);
  FcConfigDestroy(system);
  {
    const std::lock_guard lock(state.mutex);
    if (state.early && state.kept->fonts != now.fonts) {
      log::warn(
          "the system's fonts changed as the app started; until the next start the font "
          "list is the last start's");
    }
  }
  const auto text = now.text();
  if (!text || keptText == text) return;
  std::error_code ignored;
  std::filesystem::create_directories(keptIn.parent_path(), ignored);
  if (!writeFileAtomically(keptIn, *text)) log::info("could not keep the font list");
}

void awaitFontList() {
  Loading& state = loading();
  std::unique_lock lock(state.mutex);
  if (state.listCurrent) return;
  if (!state.reading) {
    lock.unlock();
    useSystemFontConfig();
    return;
  }
  state.changed.wait(lock, [&] { return state.keptRead || state.listCurrent; });
  if (state.listCurrent || !state.kept) {
    state.changed.wait(lock, [&] { return state.listCurrent; });
    return;
  }
  const KeptFontList kept = *state.kept;
  lock.unlock();
  FcConfig* early = configListingKept(kept);
  lock.lock();
  // The phone's configuration, once current, stays so.
  if (early && !state.listCurrent) {
    FcConfigSetCurrent(early);
    state.early = early;
    state.listCurrent = true;
    state.changed.notify_all();
  } else if (early) {
    FcConfigDestroy(early);
  }
  state.changed.wait(lock, [&] { return state.listCurrent; });
}

void useSystemFontConfig() {
  Loading& state = loading();
  if (state.systemCurrent) return;
  if (claimReading()) {
    if (FcConfig* system = makeSystemCurrent()) FcConfigDestroy(system);
    return;
  }
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.systemCurrent.load(); });
}

}  // namespace qmv::engine
