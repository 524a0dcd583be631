// Pictures of the answer rows before and after their answers, in each language form and on
// both phones, for a person to look at in /tmp/qmv-shots; and the geometry that the pictures
// must keep: every button inside its bubble, every label inside its button.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AnswerPhone;
using testing::everyAnswerKind;
using testing::incomingText;

void expectInsideBubbles(AnswerPhone& ana, const std::string& shot) {
  for (std::size_t row = 0; row < ana.phone.scene().messages().size(); ++row) {
    const engine::Group* group = ana.phone.messageRow(row);
    if (!group) continue;
    engine::Bounds bubble{};
    for (const auto& child : group->children()) {
      const auto* rect = dynamic_cast<const engine::Rect*>(child.get());
      if (rect && rect->cornerRadius() == 20) bubble = rect->bounds();
    }
    const auto controls = ana.rows.controls(row);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto button = controls[i].button->bounds();
      const auto label = controls[i].label->bounds();
      SCOPED_TRACE(shot + " row " + std::to_string(row) + " " + controls[i].label->text());
      EXPECT_GE(button.x, bubble.x);
      EXPECT_LE(button.x + button.width, bubble.x + bubble.width);
      EXPECT_GE(button.y, bubble.y);
      EXPECT_LE(button.y + button.height, bubble.y + bubble.height);
      EXPECT_GE(label.x, button.x);
      EXPECT_LE(label.x + label.width, button.x + button.width);
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const auto other = controls[j].button->bounds();
        const bool apart =
            other.x >= button.x + button.width || button.x >= other.x + other.width ||
            other.y >= button.y + button.height || button.y >= other.y + other.height;
        EXPECT_TRUE(apart) << "overlaps " << controls[j].label->text();
      }
    }
  }
}

TEST(AnswerScreens, EveryAnswerRowBeforeAndAfterInEachFormOnBothPhones) {
  for (const std::string device : {"iphone", "android"}) {
    // The empty string selects both languages at once and is called "both" in the picture names.
    // Two devices, three forms and four pictures each make 24 files.
    for (const std::string lang : {"english", "spanish", ""}) {
      const std::string name = device + "-" + (lang.empty() ? "both" : lang);
      AnswerPhone ana(everyAnswerKind(), lang, device);
      ana.phone.table().scrollTo(0);
      expectInsideBubbles(ana, name + "-before");
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-before-top"));
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-before-end"));

      // Confirm the first reminder, decline the second of three and confirm the third, confirm
      // the visit, decline the lone Decline and answer the survey.
      ana.phone.table().scrollTo(0);
      // Reads the label from the screen, so the same presses work in every language. With too few
      // buttons shown, at() throws and the test fails.
      const auto firstButton = [&](std::size_t row, std::size_t nth) {
        return ana.rows.shownButtons(row).at(nth);
      };
      ASSERT_TRUE(ana.rows.press(0, firstButton(0, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(1, firstButton(1, 3)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(1, firstButton(1, 2)));
      ana.yes();
      // Only a drawn row can be pressed, so the table goes to its end before the lower rows are
      // answered.
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      ASSERT_TRUE(ana.rows.press(2, firstButton(2, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(3, firstButton(3, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(4, firstButton(4, 0)));
      // The survey answer asks no question, so there is no yes() here: its writes are served
      // straight after the press.
      ana.phone.backend.serve(testing::Match::writes());
      ana.phone.table().scrollTo(0);
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-after-top"));
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-after-end"));
    }
  }
}

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(QRgb pixel) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
         0.0722 * channel(qBlue(pixel));
}
double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb rgbOf(const engine::Color& c) {
  return qRgb(static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
              static_cast<int>(std::lround(c.b * 255)));
}

QRect pixelsOf(const engine::Bounds& b, double ratio) {
  return QRect(static_cast<int>(std::lround(b.x * ratio)),
               static_cast<int>(std::lround(b.y * ratio)),
               static_cast<int>(std::lround(b.width * ratio)),
               static_cast<int>(std::lround(b.height * ratio)));
}

// What a label looks like as drawn: the button's own colour around its letters (the colour most
// of the label's box shows), the drawn pixel nearest to the label's colour and its contrast
// against that ground, and the box that the letters' pixels fill, looked for beyond the button.
struct DrawnLabel {
  QRgb ground = 0;
  QRgb ink = 0;
  double contrast = 1;
  QRect letters;
};

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

DrawnLabel drawnLabel(const QImage& shot, const QRect& button, const QRect& label, QRgb colour) {
  DrawnLabel drawn;
  // The letters' pixels: those nearest to the label's colour inside its box.
  const QRect box = label & shot.rect();
  drawn.ink = shot.pixel(box.topLeft());
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (distance(shot.pixel(x, y), colour) < distance(drawn.ink, colour)) {
        drawn.ink = shot.pixel(x, y);
      }
    }
  }
  // The ground: what the button's straight part shows most, beside the letters.
  std::map<QRgb, int> seen;
  const int end = button.height() / 3;
  const QRect inner = button.adjusted(end, 0, -end, 0) & shot.rect();
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = inner.left(); x <= inner.right(); ++x) {
      if (distance(shot.pixel(x, y), drawn.ink) >= 60) ++seen[shot.pixel(x, y)];
    }
  }
  if (seen.empty()) return drawn;
  drawn.ground = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
  drawn.contrast = contrast(drawn.ink, drawn.ground);
  // Half a button's height beyond each end: less than the gap to the next button.
  const int beyond = button.height() / 2;
  const QRect band =
      QRect(button.left() - beyond, button.top(), button.width() + 2 * beyond, button.height()) &
      shot.rect();
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      if (distance(shot.pixel(x, y), drawn.ink) < 60) drawn.letters |= QRect(x, y, 1, 1);
    }
  }
  return drawn;
}

// Every answer label, as drawn, reads against its button at a contrast of at least 4.5:1 and
// stands inside the button's straight part, in each form and on both phones; confirm and
// decline still differ by their colour.
TEST(AnswerScreens, EveryLabelReadsAgainstItsButtonAndFitsInsideIt) {
  for (const std::string device : {"iphone", "android"}) {
    for (const std::string lang : {"english", "spanish", ""}) {
      const std::string name = device + "-" + (lang.empty() ? "both" : lang);
      AnswerPhone ana(everyAnswerKind(), lang, device);
      auto& table = ana.phone.table();
      const double ratio = ana.phone.platform->profile().pixelRatio;
      std::set<std::string> checked;
      std::map<std::string, QRgb> inks;
      // Step through the conversation, so that every row is drawn and in view once.
      for (double offset = 0;; offset += table.height() / 3) {
        table.scrollTo(std::min(offset, table.maxScrollOffset()));
        ASSERT_TRUE(ana.phone.shoot("answer-labels-" + name));
        const QImage shot(QString::fromStdString("/tmp/qmv-shots/answer-labels-" + name + ".png"));
        const auto view = table.view().contentBounds();
        for (std::size_t row = 0; row < ana.phone.scene().messages().size(); ++row) {
          if (!ana.phone.messageRow(row)) continue;
          const auto controls = ana.rows.controls(row);
          for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& control = controls[i];
            if (!control.button->isVisible()) continue;
            const auto button = control.button->contentBounds();
            if (button.y < view.y ||
                button.y + button.height > ana.phone.scene().inputPanel().group().y())
              continue;
            const std::string key = std::to_string(row) + "/" + std::to_string(i);
            if (!checked.insert(key).second) continue;
            SCOPED_TRACE(name + " row " + std::to_string(row) + " " + control.label->text());
            const QRect pixels = pixelsOf(button, ratio);
            const DrawnLabel drawn =
                drawnLabel(shot, pixels, pixelsOf(control.label->contentBounds(), ratio),
                           rgbOf(control.label->color()));
            EXPECT_GE(drawn.contrast, 4.5) << std::hex << drawn.ground << " " << drawn.ink << " "
                                           << rgbOf(control.label->color());
            const int end = static_cast<int>(std::ceil(0.3 * pixels.height()));
            EXPECT_TRUE(pixels.adjusted(end, 0, -end, 0).contains(drawn.letters))
                << "letters at " << drawn.letters.left() << ".." << drawn.letters.right()
                << " in a button at " << pixels.left() << ".." << pixels.right();
            inks[control.label->text()] = drawn.ink;
          }
        }
        if (offset >= table.maxScrollOffset()) break;
      }
      EXPECT_GE(checked.size(), 11u) << "every button of every row";
      // Red says decline; confirm and YES are not red.
      for (const auto& [label, ink] : inks) {
        const bool decline = label.find("Decline") != std::string::npos ||
                             label.find("Rechazar") != std::string::npos || label == "NO";
        const bool reddish = qRed(ink) > 2 * std::max(qGreen(ink), qBlue(ink));
        if (label == "N/A") continue;
        EXPECT_EQ(reddish, decline) << name << " " << label;
      }
    }
  }
}

// The newest row, answer buttons and all, stands clear of the composer at rest and while the
// parent types.
TEST(AnswerScreens, TheNewestRowScrollsClearOfTheComposer) {
  for (const std::string device : {"iphone", "android"}) {
    SCOPED_TRACE(device);
    AnswerPhone ana(everyAnswerKind(), "", device);
    // It opens at the oldest row waiting for an answer: the end is a scroll away.
    ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
    ana.phone.run();
    auto& input = ana.phone.scene().inputPanel();
    const auto expectClear = [&](const char* when) {
      auto& table = ana.phone.table();
      const engine::Group* last = table.rowGroup(table.numRows() - 1);
      ASSERT_NE(last, nullptr) << when;
      double bottom = 0;
      for (const auto& child : last->children()) {
        if (child->isVisible())
          bottom = std::max(bottom, child->contentBounds().y + child->contentBounds().height);
      }
      EXPECT_LE(bottom, input.group().y()) << when;
      const auto view = table.view().contentBounds();
      EXPECT_LE(view.y + table.height(), input.group().y() + 0.01) << when;
    };
    expectClear("at rest");
    const auto field = input.inputTextField().contentBounds();
    auto& stage = ana.phone.platform->stage();
    stage.touch(engine::TouchPhase::Began, field.x + 20, field.y + field.height / 2);
    stage.touch(engine::TouchPhase::Ended, field.x + 20, field.y + field.height / 2);
    ana.phone.advance(1000);
    input.inputTextBox().typeText("See you then");
    ana.phone.advance(1000);
    expectClear("typing");
  }
}

}  // namespace
}  // namespace qmv::scenes
