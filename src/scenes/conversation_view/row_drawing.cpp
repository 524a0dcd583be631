#include "scenes/conversation_view/row_drawing.h"

#include <algorithm>

#include "core/language.h"
#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_layout.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/row_content.h"
#include "scenes/conversation_view/spoken_names.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kOwnBubble = engine::colors::systemBlue;
constexpr engine::Color kPartnerBubble = engine::Color::rgb255(240, 240, 240);
constexpr engine::Color kNotDelivered = engine::colors::warningRed;
constexpr double kIconSize = 22;

engine::Text* newRowText(engine::Group& row, const std::string& text, double left, double top,
                         double width, double fontSize, bool bold, const engine::Color& color) {
  engine::TextOptions options;
  options.text = text;
  options.width = width;
  options.style.fontSize = fontSize;
  options.style.bold = bold;
  options.color = color;
  engine::Text* shown = row.newText(options);
  shown->setAnchor(0, 0);
  shown->setPosition(left, top);
  return shown;
}

// The practice's texts leave blank lines under a kind's label for the bold header to stand in.
// With larger letters the label may wrap onto more lines than they leave: the body then moves
// down by what the header overruns. The row was measured with the label inline in the text,
// which holds a line more than the header and body drawn so need.
double labelOverrun(const engine::Text& header, const std::string& body,
                    const ConversationLayout& layout) {
  std::size_t blankLines = 0;
  for (std::size_t at = 0; at < body.size() && (body[at] == '\r' || body[at] == '\n'); ++at) {
    if (body[at] == '\n') ++blankLines;
  }
  engine::TextStyle style;
  style.fontSize = layout.fontSize;
  const double line = header.stage().graphics().measureText("A", style, 0).height;
  return std::max(0.0, header.height() - static_cast<double>(blankLines) * line);
}

}  // namespace

DrawnRow drawMessageRow(engine::Group& row, double rowHeight, const ConversationLayout& layout,
                        const Conversation& conversation, const LoadedMessage& message,
                        core::Language language) {
  const RowContent content = rowContent(message.record);
  const bool own = conversation.isOwn(message.record);
  const double padding = layout.verticalPadding();
  const double centreX = layout.bubbleCentreInRow(own);
  const double bubbleTop = padding / 2;
  const double bubbleWidth = layout.bubbleWidth();

  engine::Rect* bubble =
      row.newRect(centreX, rowHeight / 2, bubbleWidth, rowHeight - padding, layout.cornerRadius());
  bubble->setFillColor(own ? kOwnBubble : kPartnerBubble);

  const engine::Color ink = own ? engine::colors::white : engine::colors::black;
  const double textLeft = centreX - layout.textWidth() / 2;
  engine::Text* body = newRowText(row, content.body, textLeft, padding, layout.textWidth(),
                                  layout.fontSize, false, ink);
  engine::Text* header = newRowText(row, content.header, textLeft, padding, layout.textWidth(),
                                    layout.fontSize, true, ink);
  const double textTop = padding + labelOverrun(*header, content.body, layout);
  body->setY(textTop);
  // A reader hears who wrote the row and when before what it says, the header and body as one.
  body->accessible().role = engine::AccessibleRole::None;
  header->accessible().name = spokenMessage(spokenSender(own, conversation.partnerName, language),
                                            content.header, content.body);

  if (message.rowHoldsImage && message.hasDownloadedImage()) {
    const ImageSize shown = shownImageSize(layout, message.imageWidth, message.imageHeight);
    engine::ImageOptions image;
    image.file = message.imageFile;
    image.width = shown.width;
    image.height = shown.height;
    // Below the text that was measured with it, so the picture never covers the words.
    image.x = centreX;
    image.y = padding + message.textHeight.value_or(0) + shown.height / 2;
    row.newImage(image);
  }

  double iconX = centreX + bubbleWidth / 2 - layout.cornerRadius() / 2 - kIconSize / 2;
  for (const std::string& icon : content.icons) {
    engine::ImageOptions options;
    options.file = icon;
    options.width = kIconSize;
    options.height = kIconSize;
    options.x = iconX;
    options.y = bubbleTop + layout.cornerRadius() / 2 + kIconSize / 2 - 4;
    row.newImage(options);
    iconX -= kIconSize + 4;
  }

  if (message.notDelivered()) {
    // Left of the viewer's own bubble, where a row has room, so the row keeps its height.
    const double left = 4;
    const double width = centreX - bubbleWidth / 2 - 2 * left;
    newRowText(
        row, core::localized(language, "Not delivered", "No entregado", core::Joiner::Message),
        left, rowHeight / 2 - layout.fontSize, width, layout.fontSize * 0.8, true, kNotDelivered);
  }
  return {content,
          {bubble, centreX, bubbleTop, rowHeight - padding / 2, bubbleWidth, textTop,
           layout.textWidth()}};
}

}  // namespace qmv::scenes
