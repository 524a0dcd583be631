#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/qt/headless_platform.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "engine_test_assets.h"
#include "picture_ink.h"

namespace qmv::engine {
namespace {

using qmv::testing::Ink;
using qmv::testing::inkIn;

constexpr double kRatio = 3;  // both phones draw three pixels per unit

QRect pixels(const Bounds& box) {
  return QRect(static_cast<int>(std::floor(box.x * kRatio)),
               static_cast<int>(std::floor(box.y * kRatio)),
               static_cast<int>(std::ceil(box.width * kRatio)),
               static_cast<int>(std::ceil(box.height * kRatio)));
}

class TextLayoutTest : public ::testing::Test {
 protected:
  QImage shot() {
    EXPECT_TRUE(phone.stage().saveScreenshot(assets.output("shot.png")));
    return testing::loadPicture(assets.output("shot.png"));
  }
  Text* text(const std::string& content, double width, double x = 10, double y = 10) {
    Text* shown = phone.stage().root().newText({content, x, y, width, {12, false}, colors::black});
    shown->setAnchor(0, 0);
    return shown;
  }

  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
};

// A pasted link is one word far wider than a bubble: it breaks where the line ends, and all of
// it shows, inside the width.
TEST_F(TextLayoutTest, AWordWiderThanTheLineBreaksInsideItAndShowsToItsEnd) {
  std::string link = "https://portal.example.org/visits/confirm?";
  while (link.size() < 270) link += "token=" + std::to_string(link.size()) + "&";
  Text* wrapped = text(link, 200);
  // The same characters broken by hand into lines shorter than the width: the ink to expect.
  std::string byHand;
  for (std::size_t i = 0; i < link.size(); i += 20) byHand += link.substr(i, 20) + "\n";
  Text* reference = text(byHand, 0, 10, 400);

  const double natural = phone.graphics().measureText(link, {12, false}, 0).width;
  const double lineHeight = phone.graphics().measureText("x", {12, false}, 200).height;
  EXPECT_GE(wrapped->height(), std::floor(natural / 200) * lineHeight);

  const QImage picture = shot();
  const Ink ink = inkIn(picture, pixels(wrapped->contentBounds()), Qt::white);
  const Ink expected = inkIn(picture, pixels(reference->contentBounds()), Qt::white);
  EXPECT_LE(ink.right, std::ceil((10 + 200) * kRatio)) << "no letter beyond the width";
  EXPECT_NEAR(ink.count, expected.count, expected.count * 0.1) << "every letter is drawn";
  EXPECT_EQ(inkIn(picture, QRect(std::ceil(212 * kRatio), 0, 300, 400 * kRatio), Qt::white).count,
            0);
}

// A shown text keeps its layout for every frame; each change lays it out anew, so a frame after
// the change shows the text as one made that way shows it.
TEST_F(TextLayoutTest, AChangedTextIsDrawnAsItNowReads) {
  const std::string sentence = "Sofía practised her words today, see you on Thursday";
  const struct {
    const char* change;
    std::string before;
    std::string after;
    double width;
    TextStyle style;
    std::function<void(Text&)> apply;
  } cases[] = {
      {"other words", "Hola", sentence, 150, {12, false}, [&](Text& t) { t.setText(sentence); }},
      {"larger, bold",
       "Hola",
       "Hola",
       150,
       {18, true},
       [](Text& t) {
         t.setStyle({18, true});
       }},
      {"a narrower wrap", sentence, sentence, 60, {12, false}, [](Text& t) { t.setSize(60, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    Text* changed = text(c.before, 150);
    shot();  // drawn once as it was
    c.apply(*changed);
    Text* made = phone.stage().root().newText({c.after, 10, 250, c.width, c.style, colors::black});
    made->setAnchor(0, 0);
    EXPECT_EQ(changed->width(), made->width());
    EXPECT_EQ(changed->height(), made->height());

    const QImage picture = shot();
    const Ink now = inkIn(picture, pixels(changed->contentBounds()), Qt::white);
    const Ink expected = inkIn(picture, pixels(made->contentBounds()), Qt::white);
    EXPECT_GT(expected.count, 0);
    EXPECT_EQ(now.count, expected.count);
    EXPECT_EQ(now.width(), expected.width());
    EXPECT_EQ(now.height(), expected.height());
    changed->removeSelf();
    made->removeSelf();
  }
}

TEST_F(TextLayoutTest, WordsThatFitBreakOnlyBetweenWords) {
  Graphics& graphics = phone.graphics();
  const TextStyle style{12, false};
  const double width = graphics.measureText("appointment", style, 0).width + 4;
  const std::string sentence = "appointment tomorrow";
  const Bounds second = graphics.caretBox(sentence, style, width, sentence.find("tomorrow"));
  EXPECT_EQ(second.x, 0) << "tomorrow starts the second line whole";
  EXPECT_GT(second.y, 0);
  EXPECT_EQ(graphics.caretIndexAt(sentence, style, width, {0, second.y + 1}),
            sentence.find("tomorrow"));
}

TEST_F(TextLayoutTest, EmojiAreDrawnInColourAndMeasuredWithTheirFont) {
  Text* plain = text("Gracias!", 0, 10, 10);
  // The face and the heart are in the text font too, in black and white only.
  Text* withEmoji = text("Gracias! \U0001F600\u2764\uFE0F", 0, 10, 40);
  EXPECT_GT(withEmoji->width(), plain->width() + 2 * 10) << "each emoji takes a letter's room";
  const QImage picture = shot();
  const Bounds box = withEmoji->contentBounds();
  const Ink emoji =
      inkIn(picture, pixels({box.x + plain->width() + 2, box.y, box.width, box.height}), Qt::white);
  EXPECT_GT(emoji.colourful, emoji.count / 3) << "a colour face, not an empty box";
  EXPECT_LE(emoji.right, std::ceil((box.x + box.width) * kRatio)) << "measured as drawn";
}

// On the Android phone the composer's field is 16.7 units high for 13.5-unit letters: the line
// is centred on the whole field, so neither the typed text nor the placeholder loses a part.
TEST_F(TextLayoutTest, AShortFieldShowsItsWholeLine) {
  HeadlessPlatform android{assets.dir(), "android"};
  Group& root = android.stage().root();
  TextInputOptions options;
  options.width = 300;
  options.height = 640.0 / 24 - 10;
  options.fontSize = 0.0375 * 360;
  options.placeholder = "Text message gjpq";
  const std::string typed = "Hola, ¿qué tal? Ágil gjpqy";
  double y = 10;
  const auto field = [&](const std::string& text) {
    TextInput* input = root.newTextInput(options);
    input->setAnchor(0, 0);
    input->setPosition(10, y);
    input->setText(text);
    // The letters as large as the field takes them, on a line of their own.
    EXPECT_GE(input->textStyle().fontSize, 0.9 * options.fontSize);
    TextOptions alone;
    alone.text = text.empty() ? options.placeholder : text;
    alone.x = 10 + 6;
    alone.y = y + 40;
    alone.style = input->textStyle();
    alone.color = text.empty() ? Color::rgb255(117, 117, 117) : colors::black;  // placeholder grey
    Text* free = root.newText(alone);
    free->setAnchor(0, 0);
    y += 100;
    return std::make_pair(input, free);
  };
  const auto [withText, textAlone] = field(typed);
  const auto [empty, placeholderAlone] = field("");
  ASSERT_TRUE(android.stage().saveScreenshot(assets.output("android.png")));
  const QImage picture = testing::loadPicture(assets.output("android.png"));

  for (const auto& [input, free] : {std::pair{withText, textAlone}, {empty, placeholderAlone}}) {
    SCOPED_TRACE(free->text());
    const Bounds box = input->contentBounds();
    // Inside the border and clear of its rounded corners: their stroke is not text.
    const Ink shown = inkIn(
        picture, pixels({box.x + 5, box.y + 0.75, box.width - 10, box.height - 1.5}), Qt::white);
    const Ink whole = inkIn(picture, pixels(free->contentBounds()), Qt::white);
    EXPECT_GE(shown.height(), whole.height() - 1) << "from the accents to the descenders";
    EXPECT_NEAR(shown.count, whole.count, whole.count * 0.15);
  }
}

}  // namespace
}  // namespace qmv::engine
