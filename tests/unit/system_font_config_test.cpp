#include "engine/qt/system_font_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// What the phone's text is drawn with, best match first, as fontconfig hands it to Qt: the
// file and what its rules set for drawing.
struct Drawn {
  std::string file;
  bool antialias = false;
  int hintStyle = -1;
  int lcdFilter = -1;
};

Drawn drawnFor(FcConfig* config, const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  Drawn drawn;
  FcChar8* file = nullptr;
  FcBool antialias = FcFalse;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    drawn.file = std::filesystem::path(reinterpret_cast<const char*>(file)).filename().string();
  }
  if (match && FcPatternGetBool(match, FC_ANTIALIAS, 0, &antialias) == FcResultMatch) {
    drawn.antialias = antialias;
  }
  if (match) FcPatternGetInteger(match, FC_HINT_STYLE, 0, &drawn.hintStyle);
  if (match) FcPatternGetInteger(match, FC_LCD_FILTER, 0, &drawn.lcdFilter);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return drawn;
}

// The families the app asks for (Qt's name of the system font among them), whatever the
// desktop's own configuration says: a desktop whose sans-serif is another font draws the
// phone's text as every other does.
TEST(SystemFontConfigTest, DrawsThePhonesFamiliesWhateverTheDesktopConfigures) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("qmv_desktop_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "fonts.conf")
      << "<fontconfig><dir>/usr/share/fonts</dir><cachedir>/var/cache/fontconfig</cachedir>"
         "<alias binding=\"strong\"><family>sans-serif</family><prefer><family>DejaVu Serif"
         "</family></prefer></alias></fontconfig>";
  const ScopedVariable desktop("FONTCONFIG_FILE", (folder / "fonts.conf").c_str());
  const Config phone(loadPhoneFontConfig());
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(phone);
  const struct {
    const char* asked;
    const char* file;
    bool antialias;  // colour emoji are pictures, drawn as they are
  } cases[] = {
      {"Sans Serif", "DejaVuSans.ttf", true},
      {"sans-serif:pixelsize=16", "DejaVuSans.ttf", true},
      {"Sans Serif:bold", "DejaVuSans-Bold.ttf", true},
      {"sans-serif:lang=es", "DejaVuSans.ttf", true},
      {"a family nobody has", "DejaVuSans.ttf", true},
      {"Noto Color Emoji", "NotoColorEmoji.ttf", false},
      {"emoji", "NotoColorEmoji.ttf", false},
      {"serif", "DejaVuSerif.ttf", true},
      {"monospace", "DejaVuSansMono.ttf", true},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.asked);
    const Drawn drawn = drawnFor(phone.get(), expected.asked);
    EXPECT_EQ(drawn.file, expected.file);
    EXPECT_EQ(drawn.antialias, expected.antialias);
    EXPECT_EQ(drawn.hintStyle, FC_HINT_SLIGHT);
    EXPECT_EQ(drawn.lcdFilter, FC_LCD_DEFAULT);
  }
}

// The phone has the fonts the system offers, no fewer.
TEST(SystemFontConfigTest, ListsTheFontsOfTheSystemsFolders) {
  const Config system(FcInitLoadConfigAndFonts());
  const Config phone(loadPhoneFontConfig());
  ASSERT_TRUE(system);
  ASSERT_TRUE(phone);
  const auto phoneFonts = fontsOf(phone.get());
  for (const std::string& font : fontsOf(system.get())) {
    if (font.rfind("/usr/", 0) != 0) continue;  // a desktop user's own
    EXPECT_TRUE(std::binary_search(phoneFonts.begin(), phoneFonts.end(), font)) << font;
  }
}

TEST(KeptFontListTest, ListsTheSystemsFontsFromJustTheFoldersItNamed) {
  const Config system(loadPhoneFontConfig());
  ASSERT_TRUE(system);
  const KeptFontList kept = KeptFontList::of(system.get());
  ASSERT_TRUE(kept.text());
  const auto read = KeptFontList::read(*kept.text());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text(), kept.text());
  const Config listing(configListingKept(*read));
  ASSERT_TRUE(listing);
  EXPECT_FALSE(fontsOf(listing.get()).empty());
  EXPECT_EQ(fontsOf(listing.get()), fontsOf(system.get()));
}

TEST(KeptFontListTest, IsNotUsedOnceItNoLongerHolds) {
  const Config system(loadPhoneFontConfig());
  ASSERT_TRUE(system);
  const KeptFontList kept = KeptFontList::of(system.get());
  const auto folder =
      std::filesystem::temp_directory_path() / ("qmv_kept_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto source = folder / "local.conf";
  std::ofstream(source) << "<fontconfig/>";

  KeptFontList withSource = kept;
  withSource.sources.push_back(source.string());
  withSource.stamp = stampOf(withSource.sources);
  EXPECT_TRUE(Config(configListingKept(withSource))) << "a list that holds was refused";

  std::ofstream(source, std::ios::app) << "<!-- changed -->";
  EXPECT_FALSE(Config(configListingKept(withSource))) << "a changed source went unnoticed";

  KeptFontList fontGone = kept;
  fontGone.fonts.pop_back();
  EXPECT_FALSE(Config(configListingKept(fontGone))) << "a font the folders hold went unnoticed";

  // A folder whose name XML would take apart lists as any other.
  KeptFontList oddFolder = kept;
  const auto odd = folder / "fonts & <more> \"here\"";
  std::filesystem::create_directories(odd);
  oddFolder.fontDirs.push_back(odd.string());
  EXPECT_TRUE(Config(configListingKept(oddFolder)));
  std::filesystem::remove_all(folder);

  for (const char* text : {"", "font /a.ttf#0", "qmv kept font list 1\nfont /a.ttf#0",
                           "qmv kept font list 1\nstamp 1\nsomething else"}) {
    EXPECT_FALSE(KeptFontList::read(text)) << text;
  }
}

}  // namespace
}  // namespace qmv::engine
