/*
 * Checks that links, numbers and addresses inside message bubbles can be tapped, open through the
 * platform and are drawn within the bubble. The fixture loads one conversation of three rows, taps
 * go through the stage as real touches, and the URLs are read from the list the platform keeps.
 * The long link is also checked in a screenshot, by counting the ink inside and beside its bubble.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bubble_test_phone.h"
#include "engine/shapes.h"
#include "engine/system.h"
#include "picture_ink.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::outgoingText;

// It has no spaces and is far wider than a bubble, so it has to be broken inside the link itself.
const std::string kLink =
    "https://portal.tamsorn.example/visits/confirm?family=501&child=1001&token="
    "f3a9c2e17b5d48a6b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f60718293a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1"
    "a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f90a1b2c3d4e5f6a7b8c9d0e1f2";

// What a row shows a finger: the transparent areas that open a link.
std::vector<engine::Rect*> linkAreas(engine::Group& row) {
  std::vector<engine::Rect*> areas;
  for (const auto& child : row.children()) {
    auto* rect = dynamic_cast<engine::Rect*>(child.get());
    // Zero alpha together with a tap listener sets these areas apart from the bubble, which has a
    // visible fill. The pointers belong to the row and are good only while it lives.
    if (rect && rect->tapListener() && rect->fillColor().a == 0) areas.push_back(rect);
  }
  return areas;
}

class BubbleLinks : public ::testing::TestWithParam<const char*> {
 protected:
  BubbleLinks() : phone(GetParam()) {
    phone.signInAsParent();
    phone.openAsParent();
    // Incoming and outgoing messages are merged by minute, so the outgoing one is row 1 and the
    // number to call is row 2.
    phone.answerConversation(
        json::array({incomingText("in", 1, "Read this first: " + kLink + " \U0001F600\U0001F44D"),
                     incomingText("tel", 3, "Call the office at tel:!!!(555) 010-4242!!! today.")}),
        json::array({outgoingText("out", 2, "Or www.tamsorn.example, thanks \u2764\uFE0F")}));
  }
  // Share is how far across the area the finger lands. Both touches are at the same point, so they
  // make a tap and not a drag.
  void tap(const engine::DisplayObject& area, double share = 0.5) {
    const auto at = area.contentBounds();
    auto& stage = phone.platform->stage();
    stage.touch(engine::TouchPhase::Began, at.x + at.width * share, at.y + at.height / 2);
    stage.touch(engine::TouchPhase::Ended, at.x + at.width * share, at.y + at.height / 2);
  }

  BubbleTestPhone phone;
};

TEST_P(BubbleLinks, ALongLinkWrapsInsideItsBubbleAndOpensFromEveryLine) {
  engine::Group* row = phone.messageRow(0);
  ASSERT_NE(row, nullptr);
  const auto areas = linkAreas(*row);
  ASSERT_GE(areas.size(), 3u) << "the link runs over several lines";
  const auto& opened = phone.platform->system().openedUrls();
  // Near the end of the first line and near the start of the last. Both must open the whole link,
  // not the piece on that line.
  tap(*areas.front(), 0.9);
  tap(*areas.back(), 0.1);
  EXPECT_EQ(opened, (std::vector<std::string>{kLink, kLink}));

  // In the picture: the words end inside the bubble, none beyond it, and the emoji are in colour.
  engine::Rect* bubble = nullptr;
  for (const auto& child : row->children()) {
    if (auto* rect = dynamic_cast<engine::Rect*>(child.get()); rect && rect->cornerRadius() > 0) {
      bubble = rect;
      break;
    }
  }
  ASSERT_NE(bubble, nullptr);
  // The picture has to be taken before it is loaded, and both names must agree.
  ASSERT_TRUE(phone.shoot(std::string("conversation-long-link-") + GetParam()));
  const QImage shot(QString::fromStdString(std::string("/tmp/qmv-shots/conversation-long-link-") +
                                           GetParam() + ".png"));
  const double ratio = phone.platform->profile().pixelRatio;
  const auto b = bubble->contentBounds();
  // Layout is in points and the screenshot in pixels, so each side is scaled by the pixel ratio.
  const auto pixels = [ratio](double x, double y, double w, double h) {
    return QRect(static_cast<int>(x * ratio), static_cast<int>(y * ratio),
                 static_cast<int>(w * ratio), static_cast<int>(h * ratio));
  };
  const QColor grey(240, 240, 240);
  // Drawn in by 4 points on each side to keep the rounded corners and the edge out of the count.
  const auto inBubble =
      qmv::testing::inkIn(shot, pixels(b.x + 4, b.y + 4, b.width - 8, b.height - 8), grey);
  EXPECT_GT(inBubble.count, 5000) << "the link's characters are drawn";
  EXPECT_GT(inBubble.colourful, 50) << "the emoji are colour pictures";
  const auto table = phone.table().view().contentBounds();
  const double right = b.x + b.width;
  // The strip starts 1 point right of the bubble and ends 1 point before the table's edge, hence
  // the 2 taken off the width.
  const auto beyond = qmv::testing::inkIn(
      shot, pixels(right + 1, b.y, table.x + table.width - right - 2, b.height), Qt::white);
  EXPECT_EQ(beyond.count, 0) << "nothing of the text beyond the bubble";
  EXPECT_LT(inBubble.bottom, (b.y + b.height) * ratio) << "its last line inside";
}

TEST_P(BubbleLinks, NumbersAndAddressesInEitherBubbleOpenThroughThePlatform) {
  const auto& opened = phone.platform->system().openedUrls();
  for (std::size_t index : {1u, 2u}) {
    engine::Group* row = phone.messageRow(index);
    ASSERT_NE(row, nullptr);
    const auto areas = linkAreas(*row);
    ASSERT_EQ(areas.size(), 1u) << "row " << index;
    tap(*areas.front());
  }
  // An address without a scheme gains https, and a number loses its brackets, space, dash and
  // exclamation marks.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.tamsorn.example", "tel:5550104242"}));
}

INSTANTIATE_TEST_SUITE_P(BothPhones, BubbleLinks, ::testing::Values("iphone", "android"));

}  // namespace
}  // namespace qmv::scenes
