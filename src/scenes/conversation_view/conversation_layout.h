#pragma once

#include <algorithm>
#include <string>

#include "core/language.h"
#include "engine/display_object.h"

namespace qmv::engine {
struct DeviceProfile;
class Graphics;
}  // namespace qmv::engine

namespace qmv::scenes {

struct LoadedMessage;

// Where everything of a conversation screen stands, from the screen's content size.
struct ConversationLayout {
  double width = 0;   // W
  double height = 0;  // H
  double statusBarHeight = 0;
  double bottomInset = 0;  // room for the home indicator on tall iPhones
  double fontSize = 0;     // the rows' letters, at the reader's text size
  double textScale = 1;    // the reader's text size as a factor
  // Who answers the rows, in which language: whether their answer buttons fit side by side.
  core::Language language = core::Language::Both;
  long long viewerId = 0;

  static ConversationLayout forScreen(const engine::DeviceProfile& profile,
                                      bool broadcastView = false, double textScale = 1);

  double verticalPadding() const { return 0.016420361247947456 * height; }
  double bubbleWidth() const { return 0.75 * width; }
  double textWidth() const { return bubbleWidth() - 40; }
  double cornerRadius() const { return 20; }
  // The top bar with the back button: a sixteenth of the screen, never less than a finger needs,
  // and higher as the back button's letters, which take two fifths of it, grow.
  double topBarHeight() const { return std::max(height / 16, engine::kFingerSize) * textScale; }
  // The composer's strip: a twenty-fourth of the screen, never less than a finger needs, and
  // never less than a line of the field's letters with room above and below.
  double stripHeight() const {
    return std::max({height / 24, engine::kFingerSize, 1.5 * fontSize + 10});
  }
  double tableTop() const { return statusBarHeight + topBarHeight() + 5; }
  double tableLeft() const { return 5; }
  double tableWidth() const { return width - 10; }
  // The table ends where the composer at rest begins, so that no row stands behind it.
  double tableHeight() const { return restingPanelTop() - tableTop(); }
  // Below the newest row when scrolled to the end: its answer buttons and the finger's room
  // around them stand clear of the composer.
  double tableEndInset() const { return 12; }
  double ownBubbleX() const { return 0.61 * width; }
  double partnerBubbleX() const { return 0.38 * width; }
  // The bubble's centre in its row, whose origin is the table's left edge: where the screen
  // places it, moved in just enough that the table's edge never cuts off a rounded corner.
  double bubbleCentreInRow(bool own) const;

  // The input panel.
  double fieldHeight() const { return stripHeight() - 10; }
  double sendButtonSize() const { return fieldHeight() - 5; }
  double fieldWidth() const { return width - 10 - 1.5 * sendButtonSize(); }
  double restingPanelTop() const { return height - bottomInset - fieldHeight() - 10; }
};

struct ImageSize {
  double width = 0;
  double height = 0;
};

// A picture as large as it is, unless it is wider than the bubble: then it takes 80 % of the
// bubble's width, so that it stays inside it whatever its size.
ImageSize shownImageSize(const ConversationLayout& layout, double width, double height);

// What a row is measured on: the time stamp, a line break and the shown text (appendShownText),
// markers and labels still in it, so that they reserve the room the answer buttons take.
std::string rowMeasureText(const LoadedMessage& message);

// Measures the row's text once and keeps its height with the message; the row is twice the
// padding higher, holds answer buttons that stack, and the image when it has arrived by now.
double rowHeight(const ConversationLayout& layout, engine::Graphics& graphics,
                 LoadedMessage& message);

// The row's height without laying its text out, for a row not measured yet: the time stamp's
// line and the text's length spread over lines of the bubble's width; the measured text height
// once there is one. The row is measured (rowHeight) before it is drawn.
double estimatedRowHeight(const ConversationLayout& layout, const LoadedMessage& message);

}  // namespace qmv::scenes
