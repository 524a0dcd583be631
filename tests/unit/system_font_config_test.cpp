#include "engine/qt/system_font_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmv::engine {
namespace {

struct ConfigRelease {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

// Every font the configuration offers for the pattern, best first, each with everything the
// configuration's rules set on it for drawing (hinting, antialiasing, subpixel order...).
std::vector<std::string> fontsFor(FcConfig* config, const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  std::vector<std::string> fonts;
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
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
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(fontsFor(loaded.get(), name), expected);
  }
}

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value, 1);
  }
  ~ScopedVariable() { was_ ? setenv(name_, was_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(SystemFontConfigTest, LeavesAConfigurationThatDoesNotLoadToFontconfigsFallbacks) {
  const ScopedVariable missing("FONTCONFIG_FILE", "/nonexistent/fonts.conf");
  EXPECT_EQ(Config(loadSystemFontConfig()), nullptr);
}

}  // namespace
}  // namespace qmv::engine
