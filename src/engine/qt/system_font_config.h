#pragma once

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::engine {

// The phone's font configuration, its fonts built: the system's font folders and caches, with a
// phone's families and rendering (its sans-serif is DejaVu Sans, drawn antialiased with slight
// hinting) in place of the desktop's configuration. The desktop's is dozens of files, whose
// reading took a start 1.5 ms, and its choices are the desktop's, which a phone's screen does not
// follow. Nothing when it does not load. The caller owns the reference.
FcConfig* loadPhoneFontConfig();

// Every font a configuration lists, as "file#index", sorted.
std::vector<std::string> fontsOf(FcConfig* config);

// Reading the phone's configuration and building its fonts takes tenths of a millisecond that the
// start has other work for, and listing its fonts, which is all Qt's
// font database needs to be built, waits for it. The fonts rarely change, so a start keeps what
// the configuration named and listed, for the next start to list the same fonts at once: from
// just the folders it named, when the files it was read from are as they were and those folders
// list exactly the fonts it listed.
struct KeptFontList {
  // Every file and folder the configuration was read from, and a stamp of them as they were.
  std::vector<std::string> sources;
  std::string stamp;
  std::vector<std::string> fontDirs;
  std::vector<std::string> cacheDirs;
  std::vector<std::string> fonts;

  static KeptFontList of(FcConfig* config);
  // Nothing when a path holds a line break, which a line cannot keep.
  std::optional<std::string> text() const;
  // Nothing from a text that is not one this wrote.
  static std::optional<KeptFontList> read(std::string_view text);
};

// The stamp of the sources as they are now: each one's time and size, or that it is missing, and
// the environment that points fontconfig at its files.
std::string stampOf(const std::vector<std::string>& sources);

// A configuration of just the kept folders, when the sources are as they were and it lists
// exactly the kept fonts; else nothing. The caller owns the reference.
FcConfig* configListingKept(const KeptFontList& kept);

// Reads the phone's configuration for this process, on the calling thread: first the list kept
// in `keptIn`, for `awaitFontList`, then the phone's configuration, which it makes current and
// whose list it keeps for the next start.
void loadFontConfigs(const std::filesystem::path& keptIn);

// Waits until a configuration that lists the system's fonts is current. While the phone's is
// being read, that is the configuration of the kept list when it holds, made current at once;
// when nothing reads the phone's, reads it.
void awaitFontList();

// Waits until the phone's configuration is current, which matching a font needs; when nothing
// is reading it, reads it.
void useSystemFontConfig();

}  // namespace qmv::engine
