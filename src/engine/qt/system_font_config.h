#pragma once

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::engine {

// The system's font configuration, its fonts built: the same files read and applied as
// fontconfig's own start reads and applies, without the reading of every available
// configuration template that its start does as well, which only tools that list the templates
// use. Nothing when the system's configuration does not load or names no cache: fontconfig's
// own start has fallbacks for those. The caller owns the reference.
FcConfig* loadSystemFontConfig();

// Every font a configuration lists, as "file#index", sorted.
std::vector<std::string> fontsOf(FcConfig* config);

// Reading the system's configuration takes milliseconds, and listing its fonts, which is all Qt's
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

// Reads the system's configuration for this process, on the calling thread: first the list kept
// in `keptIn`, for `awaitFontList`, then the system's configuration, which it makes current and
// whose list it keeps for the next start.
void loadFontConfigs(const std::filesystem::path& keptIn);

// Waits until a configuration that lists the system's fonts is current. While the system's is
// being read, that is the configuration of the kept list when it holds, made current at once;
// when nothing reads the system's, reads it.
void awaitFontList();

// Waits until the system's configuration is current, which matching a font needs; when nothing
// is reading it, reads it.
void useSystemFontConfig();

}  // namespace qmv::engine
