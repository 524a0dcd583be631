/*
 * Compares the configuration built by loadSystemFontConfig with the one fontconfig loads by
 * itself, and checks the kept font list that can stand in for a full scan. For the first, both
 * configurations answer the same patterns and the prepared results are compared as text. For the
 * second, a list is taken from the system, written, read back and turned into a configuration,
 * which must be refused once its sources or fonts have changed. The tests work on the fonts of the
 * machine they run on, so they compare results and name no expected font.
 */
#include "engine/qt/system_font_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmv::engine {
namespace {

// Lets unique_ptr own a configuration. The deleter is not called for a null pointer, so a failed
// load can be wrapped as well.
struct ConfigRelease {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

// Every font the configuration offers for the pattern, best first, each with everything the
// configuration's rules set on it for drawing (hinting, antialiasing, subpixel order...).
std::vector<std::string> fontsFor(FcConfig* config, const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  // Fontconfig expects both substitutions, the configuration's rules first and the defaults
  // second, before a pattern is sorted or matched.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue trims the list: a font that adds no characters to those before it is left out. The
  // result may be null, which the loop and the cleanup below allow for.
  FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  std::vector<std::string> fonts;
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    // The prepared pattern is a new one that belongs to the caller, so it is destroyed in each
    // round, apart from the sorted set.
    FcPattern* prepared = FcFontRenderPrepare(config, pattern, sorted->fonts[i]);
    // Which characters and languages a font covers is the font's, not the configuration's.
    FcPatternDel(prepared, FC_CHARSET);
    FcPatternDel(prepared, FC_LANG);
    FcChar8* text = FcNameUnparse(prepared);
    fonts.emplace_back(reinterpret_cast<const char*>(text));
    FcStrFree(text);
    FcPatternDestroy(prepared);
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return fonts;
}

// Fonts, their order and their drawing settings must all agree, as a difference in any of them
// would change how text looks.
TEST(SystemFontConfigTest, MatchesEveryFontAsFontconfigsOwnStart) {
  const Config own(FcInitLoadConfigAndFonts());
  const Config loaded(loadSystemFontConfig());
  ASSERT_TRUE(own);
  ASSERT_TRUE(loaded);
  // The app's text and emoji, the generic families, a weight, a size and the texts' languages.
  for (const char* name :
       {"sans-serif", "serif", "monospace", "Noto Color Emoji", "emoji", "DejaVu Sans:bold",
        "sans-serif:pixelsize=16", "sans-serif:lang=es", "Helvetica", "a family nobody has"}) {
    SCOPED_TRACE(name);
    const auto expected = fontsFor(own.get(), name);
    // Without this check, two configurations that find nothing would count as equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(fontsFor(loaded.get(), name), expected);
  }
}

// Sets an environment variable for the length of a scope and then puts back the earlier value, or
// removes the variable if there was none, so later tests in the process are not affected.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer from getenv may no longer be valid after
    // setenv.
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value, 1);
  }
  ~ScopedVariable() { was_ ? setenv(name_, was_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> was_;
};

// A configuration file that cannot be read must give null, not an empty configuration that would
// offer no fonts.
TEST(SystemFontConfigTest, LeavesAConfigurationThatDoesNotLoadToFontconfigsFallbacks) {
  const ScopedVariable missing("FONTCONFIG_FILE", "/nonexistent/fonts.conf");
  EXPECT_EQ(Config(loadSystemFontConfig()), nullptr);
}

// Takes a list through its whole life: of collects it, text and read carry it through its written
// form, and configListingKept builds a configuration that must list the same fonts as the
// system's.
TEST(KeptFontListTest, ListsTheSystemsFontsFromJustTheFoldersItNamed) {
  const Config system(loadSystemFontConfig());
  ASSERT_TRUE(system);
  const KeptFontList kept = KeptFontList::of(system.get());
  EXPECT_FALSE(kept.sources.empty());
  ASSERT_TRUE(kept.text());
  const auto read = KeptFontList::read(*kept.text());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text(), kept.text());
  const Config listing(configListingKept(*read));
  ASSERT_TRUE(listing);
  EXPECT_FALSE(fontsOf(listing.get()).empty());
  EXPECT_EQ(fontsOf(listing.get()), fontsOf(system.get()));
}

// Every change starts from a copy of the same valid list and breaks one thing, so a refusal can be
// traced to that change.
TEST(KeptFontListTest, IsNotUsedOnceItNoLongerHolds) {
  const Config system(loadSystemFontConfig());
  ASSERT_TRUE(system);
  const KeptFontList kept = KeptFontList::of(system.get());
  // The process id keeps test runs at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("qmv_kept_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto source = folder / "local.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // stamp is taken.
  std::ofstream(source) << "<fontconfig/>";

  KeptFontList withSource = kept;
  withSource.sources.push_back(source.string());
  // The stamp has to be taken again after the source is added. The check below then proves that
  // the list is accepted before the file changes.
  withSource.stamp = stampOf(withSource.sources);
  EXPECT_TRUE(Config(configListingKept(withSource))) << "a list that holds was refused";

  std::ofstream(source, std::ios::app) << "<!-- changed -->";
  EXPECT_FALSE(Config(configListingKept(withSource))) << "a changed source went unnoticed";

  KeptFontList fontGone = kept;
  fontGone.fonts.pop_back();
  EXPECT_FALSE(Config(configListingKept(fontGone))) << "a font the folders hold went unnoticed";

  // A folder whose name XML would take apart lists as any other.
  KeptFontList oddFolder = kept;
  // The stamp is made from the sources alone and this folder is empty, so adding it leaves the
  // list valid; only the special characters in its name are put to the test.
  const auto odd = folder / "fonts & <more> \"here\"";
  std::filesystem::create_directories(odd);
  oddFolder.fontDirs.push_back(odd.string());
  EXPECT_TRUE(Config(configListingKept(oddFolder)));
  std::filesystem::remove_all(folder);

  // In turn: no text, no header line, no stamp, and a line of an unknown kind. Each must be
  // rejected as a whole.
  for (const char* text : {"", "font /a.ttf#0", "qmv kept font list 1\nfont /a.ttf#0",
                           "qmv kept font list 1\nstamp 1\nsomething else"}) {
    EXPECT_FALSE(KeptFontList::read(text)) << text;
  }
}

}  // namespace
}  // namespace qmv::engine
