/*
 * Turns the screen's content size into font size, bubble positions and row heights. Measuring text
 * is the costly step, so a row's text height and answer room are worked out once and kept in its
 * message, where the estimate finds them too. The picture's share is added afresh at each
 * measurement.
 */
#include "scenes/conversation_view/conversation_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/device_profile.h"
#include "engine/graphics.h"
#include "scenes/conversation_view/answer_stack.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/shown_text.h"

namespace qmv::scenes {

ConversationLayout ConversationLayout::forScreen(const engine::DeviceProfile& profile,
                                                 bool broadcastView, double textScale) {
  ConversationLayout layout;
  layout.width = profile.contentWidth;
  layout.height = profile.contentHeight;
  layout.statusBarHeight = profile.safeTop;
  // A content size of 390 by 844 passes, as 844 is at least 780; 375 by 667 does not.
  const bool tallPhone = profile.platform == "ios" && layout.height >= 2 * layout.width;
  layout.bottomInset = tallPhone ? 50 : 0;
  layout.textScale = textScale;
  layout.fontSize = (broadcastView ? 0.04375 : 0.0375) * layout.width * textScale;
  return layout;
}

double ConversationLayout::bubbleCentreInRow(bool own) const {
  constexpr double kMargin = 2;
  const double onScreen = own ? ownBubbleX() : partnerBubbleX();
  const double half = bubbleWidth() / 2;
  // At a width of 400 the bubble is 300 and the table 390 wide, so centres range from 152 to 238:
  // an own bubble moves from 239 to 238, a partner's from 147 to 152.
  return std::clamp(onScreen - tableLeft(), half + kMargin, tableWidth() - half - kMargin);
}

ImageSize shownImageSize(const ConversationLayout& layout, double width, double height) {
  if (width <= layout.bubbleWidth() || width <= 0) return {width, height};
  // In a bubble 300 wide, a picture of 600 by 400 gets the scale 0.4 and shows as 240 by 160.
  const double scale = 0.8 * layout.bubbleWidth() / width;
  return {width * scale, height * scale};
}

std::string rowMeasureText(const LoadedMessage& message) {
  const std::string_view stamp = std::string_view(message.record.dateTime);
  const std::string_view body = std::string_view(message.record.text);
  std::string text(stamp);
  text.append("\r\n");
  appendShownText(text, body);
  return text;
}

namespace {

engine::TextStyle rowTextStyle(const ConversationLayout& layout) {
  engine::TextStyle style;
  style.fontSize = layout.fontSize;
  return style;
}

// The row's header, its time stamp, is drawn in bold over the body: where larger letters make the
// bold stamp wrap onto a line more than the measured one, the row holds that line too.
double boldStampOverrun(const ConversationLayout& layout, engine::Graphics& graphics,
                        const std::string& stamp) {
  engine::TextStyle bold = rowTextStyle(layout);
  bold.bold = true;
  // A bold stamp that fits the text width needs no extra room, which spares the two wrapped
  // measurements below.
  if (graphics.measureText(stamp, bold, 0).width <= layout.textWidth()) return 0;
  const double regular =
      graphics.measureText(stamp, rowTextStyle(layout), layout.textWidth()).height;
  return std::max(0.0, graphics.measureText(stamp, bold, layout.textWidth()).height - regular);
}

}  // namespace

double rowHeight(const ConversationLayout& layout, engine::Graphics& graphics,
                 LoadedMessage& message) {
  // Text height and answer room are set together and then reused, so a message measured under
  // another width or font size keeps its old values until `textHeight` is emptied.
  if (!message.textHeight) {
    message.textHeight =
        graphics.measureText(rowMeasureText(message), rowTextStyle(layout), layout.textWidth())
            .height +
        boldStampOverrun(layout, graphics, message.record.dateTime);
    message.answerRoom = stackedAnswerRoom(graphics, layout, message.record);
  }
  // Noted at each call, because a picture may arrive after the text was measured; the flag tells
  // whether the height returned last includes it.
  message.rowHoldsImage = message.hasDownloadedImage();
  const double image = message.rowHoldsImage
                           ? shownImageSize(layout, message.imageWidth, message.imageHeight).height
                           : 0;
  return 2 * layout.verticalPadding() + *message.textHeight + message.answerRoom + image;
}

double estimatedRowHeight(const ConversationLayout& layout, const LoadedMessage& message) {
  if (message.textHeight) {
    return 2 * layout.verticalPadding() + *message.textHeight + message.answerRoom;
  }
  // Near the row font's own line height and mean letter width.
  const double lineHeight = 1.2 * layout.fontSize;
  const double letterWidth = 0.5 * layout.fontSize;
  const std::string_view body = message.record.text;
  const double shown = static_cast<double>(std::min(body.size(), kMostShownCharacters));
  // With a font size of 15 and a text width of 260, 100 characters take 750, hence 3 lines; an
  // empty text still counts as one.
  const double wrapped = std::max(1.0, std::ceil(shown * letterWidth / layout.textWidth()));
  const auto breaks = static_cast<double>(std::count(body.begin(), body.end(), '\n'));
  return 2 * layout.verticalPadding() + (1 + wrapped + breaks) * lineHeight;
}

}  // namespace qmv::scenes
