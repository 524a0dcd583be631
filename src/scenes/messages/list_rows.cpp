/*
 * Measures and draws the rows of the conversation list and puts the same content into words for a
 * screen reader. A row's height comes from measuring its texts with the styles and widths that the
 * drawing uses, so a change to a style or to nameWidth moves both together. Sizes are written for
 * text scale 1 and multiplied by the stage's text scale where they are used. drawListRow handles
 * headers and people, while the signature row has its own drawing function because its title
 * depends on whether today's visit is signed. Nothing is kept between calls.
 */
#include "scenes/messages/list_rows.h"

#include <algorithm>

#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/table_view.h"
#include "engine/text.h"

namespace qmv::scenes {
namespace {

// The three heights are minimums at text scale 1: rowHeight multiplies them by the scale and
// exceeds them when the texts need more.
constexpr double kRowHeight = 58;
constexpr double kDividerHeight = kRowHeight / 2;
constexpr double kSignatureRowHeight = 68;
// Stays the same at larger text sizes, unlike the badge, the fonts and the padding.
constexpr double kSideMargin = 20;
constexpr double kBadgeSize = 30;
// Faded, yet still readable on the white row (4.5:1).
constexpr double kIdZeroAlpha = 0.65;
// Above and below a row's texts, at the plain text size.
constexpr double kRowPadding = 6;
constexpr engine::Color kNoteInk = engine::Color::rgb255(100, 100, 108);
constexpr double kNameFont = 17, kNoteFont = 12, kDividerFont = 14, kSignatureFont = 15;
constexpr double kBadgeFont = 14;

// Used for measuring and for drawing alike. Boldness is part of it because bold letters are wider
// and can wrap a name onto another line.
engine::TextStyle nameStyle(const ListEntry& entry, const std::string& staffName, double scale) {
  return {kNameFont * scale, isBoldName(entry, staffName), engine::TextAlign::Left};
}
engine::TextStyle noteStyle(double scale) {
  return {kNoteFont * scale, false, engine::TextAlign::Left};
}
engine::TextStyle dividerStyle(double scale) {
  return {kDividerFont * scale, false, engine::TextAlign::Left};
}
engine::TextStyle signatureStyle(double scale) {
  return {kSignatureFont * scale, true, engine::TextAlign::Center};
}
// Leaves room for three margins and the badge: left of the name, between name and badge, and right
// of the badge. A 400 wide row at scale 1 gives 400 - 60 - 30 = 310; at scale 1.5 the badge takes
// 45 and the name gets 295. The room is kept even when no badge shows, so a changing count does
// not rewrap the name.
double nameWidth(double rowWidth, double scale) {
  return rowWidth - 3 * kSideMargin - kBadgeSize * scale;
}
// An empty text counts as 0, so a row without a note gets no extra line in its height.
double textHeight(const engine::Stage& stage, const std::string& text,
                  const engine::TextStyle& style, double width) {
  return text.empty() ? 0 : stage.graphics().measureText(text, style, width).height;
}

// An empty `part` counts as not contained. std::string::find would report it at position 0 of any
// text, and an empty staff name would then make all parent rows bold.
bool contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// `x` is the left edge and `y` the vertical middle of the text, so a name that wraps grows evenly
// up and down from `y`. drawListRow relies on this when it stacks a name and a note.
engine::Text* addText(engine::Group& row, const std::string& text, double x, double y, double width,
                      engine::TextStyle style, engine::Color color) {
  engine::TextOptions options;
  options.text = text;
  options.width = width;
  options.style = style;
  options.color = color;
  auto* label = row.newText(options);
  label->setAnchor(0, 0.5);
  label->setPosition(x, y);
  return label;
}

// The caller passes a count above zero; there is no check here. Badge and number share one centre.
void drawBadge(engine::Group& row, double width, double height, int count, double scale) {
  engine::ImageOptions options;
  options.file = "badge.png";
  options.width = kBadgeSize * scale;
  options.height = kBadgeSize * scale;
  auto* badge = row.newImage(options);
  badge->setTint(kPracticeGreen);
  // The centre lies half a badge inside the right margin: in a 400 wide row at scale 1 it is 400 -
  // 20 - 15 = 365, so the badge covers 350 to 380 and stays 20 clear of a name that ends at 330.
  const double x = width - kSideMargin - options.width / 2;
  badge->setPosition(x, height / 2);
  engine::TextOptions number;
  number.text = std::to_string(count);
  number.style = {kBadgeFont * scale, true, engine::TextAlign::Center};
  number.color = engine::colors::white;
  row.newText(number)->setPosition(x, height / 2);
}

}  // namespace

// Takes the larger of the scaled minimum and the measured texts plus padding above and below.
// `width` must be the width the row is drawn with, or the wrapping measured here differs from the
// wrapping shown.
double rowHeight(const ListEntry& entry, const engine::Stage& stage, double width,
                 const std::string& staffName, core::Language language, const std::string& note) {
  const double scale = stage.textScale();
  const double padding = 2 * kRowPadding * scale;
  switch (entry.type) {
    case ListEntry::Type::Divider:
      // At scale 1 a header 17 high needs 17 + 12 = 29, just the minimum; one that wraps to 34
      // makes the row 46.
      return std::max(
          kDividerHeight * scale,
          textHeight(stage, entry.name, dividerStyle(scale), width - 2 * kSideMargin) + padding);
    case ListEntry::Type::Button: {
      // As high as the longer of its two titles needs, so that signing changes no height.
      double title = 0;
      // Both titles are measured whatever the present state is, which is why this function needs
      // no signed flag.
      for (const bool signedToday : {false, true}) {
        title = std::max(title, textHeight(stage, signatureRowTitle(language, signedToday),
                                           signatureStyle(scale), width - 2 * kSideMargin));
      }
      return std::max(kSignatureRowHeight * scale, title + padding);
    }
    default: {
      // Therapist and parent rows: name and note are stacked, so their heights add up. At scale 1
      // a name of 40 and a note of 15 give 40 + 15 + 12 = 67, which replaces the minimum of 58.
      const double texts = textHeight(stage, entry.name, nameStyle(entry, staffName, scale),
                                      nameWidth(width, scale)) +
                           textHeight(stage, note, noteStyle(scale), nameWidth(width, scale));
      return std::max(kRowHeight * scale, texts + padding);
    }
  }
}

double estimatedRowHeight(const engine::Stage& stage) { return kRowHeight * stage.textScale(); }

bool isBoldName(const ListEntry& entry, const std::string& staffName) {
  // A case-sensitive search anywhere in the name, so "Front Office" counts and "office" does not.
  const bool practice = contains(entry.name, "Office") || contains(entry.name, "Developer");
  if (entry.type == ListEntry::Type::Therapist) return practice;
  // The staff name is looked for on parent rows only; a therapist row with the same name stays
  // plain.
  if (entry.type == ListEntry::Type::Parent) return practice || contains(entry.name, staffName);
  return false;
}

// Both languages interleave here, each half of the title followed by its translation.
std::string signatureRowTitle(core::Language language, bool signedToday) {
  switch (language) {
    case core::Language::Spanish:
      return signedToday ? "Terapia Hoy / Firmada ✓" : "Terapia Hoy / Enviar Firma";
    case core::Language::English:
      return signedToday ? "Therapy Today / Signed ✓" : "Therapy Today / Send Signature";
    case core::Language::Both:
      // Leaves the switch for the title in both languages below it.
      break;
  }
  return signedToday ? "Therapy Today / Terapia Hoy - Signed / Firmada ✓"
                     : "Therapy Today / Terapia Hoy - Send Signature / Enviar Firma";
}

void drawSignatureRow(const engine::RowRenderEvent& event, core::Language language,
                      bool signedToday) {
  const auto title = signatureRowTitle(language, signedToday);
  auto* label = addText(event.row, title.empty() ? "?" : title, kSideMargin, event.height / 2,
                        event.width - 2 * kSideMargin,
                        signatureStyle(event.row.stage().textScale()), engine::colors::white);
  label->setAnchor(0, 0.5);
}

// Joins the parts with commas and leaves out what is empty: no note adds nothing, and a count of 0
// is not spoken. The caller decides which count is heard, so it can pass 0 for a row whose badge
// is hidden.
std::string spokenListRow(const ListEntry& entry, int unreadCount, core::Language language,
                          const std::string& note) {
  std::string spoken = entry.name;
  for (const std::string& child : entry.children) spoken += ", " + child;
  if (!note.empty()) spoken += ", " + note;
  if (unreadCount > 0) {
    const std::string count = std::to_string(unreadCount);
    spoken += ", " + core::localized(language, count + " unread", count + " sin leer",
                                     core::Joiner::Label);
  }
  return spoken;
}

void drawListRow(const engine::RowRenderEvent& event, const ListEntry& entry, int unreadCount,
                 const std::string& staffName, core::Language language, const std::string& note) {
  auto& row = event.row;
  const double middle = event.height / 2;
  const double scale = row.stage().textScale();
  switch (entry.type) {
    case ListEntry::Type::Divider:
      addText(row, entry.name, kSideMargin, middle, event.width - 2 * kSideMargin,
              dividerStyle(scale), engine::colors::black);
      return;
    case ListEntry::Type::Button:  // drawSignatureRow's
      return;
    case ListEntry::Type::Therapist:
    case ListEntry::Type::Parent: {
      // A parent row with id 0 is drawn faded, shows no badge, and is read out without a count.
      const bool idZero = entry.type == ListEntry::Type::Parent && entry.id == 0;
      const double width = nameWidth(event.width, scale);
      auto* name = addText(row, entry.name, kSideMargin, middle, width,
                           nameStyle(entry, staffName, scale), engine::Color::rgb255(34, 45, 50));
      if (idZero) name->setAlpha(kIdZeroAlpha);
      if (!note.empty()) {
        // The name and the note under it, together in the middle of the row.
        auto* under = addText(row, note, kSideMargin, middle, width, noteStyle(scale), kNoteInk);
        // Centres the two texts as one block. In a row 58 high with a name of 20 and a note of 14,
        // the block starts at 29 - 17 = 12, the name's middle is at 22 and the note's at 39, which
        // leaves 12 free below as well. The name was placed at the middle first because its height
        // is known only after it is created.
        const double top = middle - (name->height() + under->height()) / 2;
        name->setY(top + name->height() / 2);
        under->setY(top + name->height() + under->height() / 2);
      }
      const int shownUnread = idZero ? 0 : unreadCount;
      if (shownUnread > 0) drawBadge(row, event.width, event.height, shownUnread, scale);
      // Uses the count that is shown, not the one passed in, so the reader hears the same as the
      // badge says.
      row.accessible().name = spokenListRow(entry, shownUnread, language, note);
      return;
    }
  }
}

}  // namespace qmv::scenes
