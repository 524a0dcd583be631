#include "scenes/messages/list_rows.h"

#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"

namespace qmv::scenes {
namespace {

constexpr double kRowHeight = 58;
constexpr double kDividerHeight = kRowHeight / 2;
constexpr double kSignatureRowHeight = 68;
constexpr double kSideMargin = 20;
constexpr double kBadgeSize = 30;
constexpr double kIdZeroAlpha = 0.25;
// A row with a note under its name: both lines move off the middle by this much.
constexpr double kNoteShift = 10;
constexpr engine::Color kNoteInk = engine::Color::rgb255(120, 120, 128);
// The answers a row waits for: apart from the badge's green, and readable on white.
constexpr engine::Color kToAnswerInk = engine::Color::rgb255(196, 96, 0);
constexpr double kSubLineGap = 8;

bool contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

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

void drawBadge(engine::Group& row, double width, double height, int count) {
  engine::ImageOptions options;
  options.file = "badge.png";
  options.width = kBadgeSize;
  options.height = kBadgeSize;
  auto* badge = row.newImage(options);
  badge->setTint(kPracticeGreen);
  const double x = width - kSideMargin - kBadgeSize / 2;
  badge->setPosition(x, height / 2);
  engine::TextOptions number;
  number.text = std::to_string(count);
  number.style = {14, true, engine::TextAlign::Center};
  number.color = engine::colors::white;
  row.newText(number)->setPosition(x, height / 2);
}

}  // namespace

double rowHeight(const ListEntry& entry) {
  switch (entry.type) {
    case ListEntry::Type::Divider:
      return kDividerHeight;
    case ListEntry::Type::Button:
      return kSignatureRowHeight;
    default:
      return kRowHeight;
  }
}

bool isBoldName(const ListEntry& entry, const std::string& staffName) {
  const bool practice = contains(entry.name, "Office") || contains(entry.name, "Developer");
  if (entry.type == ListEntry::Type::Therapist) return practice;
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
      break;
  }
  return signedToday ? "Therapy Today / Terapia Hoy - Signed / Firmada ✓"
                     : "Therapy Today / Terapia Hoy - Send Signature / Enviar Firma";
}

void drawSignatureRow(const engine::RowRenderEvent& event, core::Language language,
                      bool signedToday) {
  const auto title = signatureRowTitle(language, signedToday);
  auto* label = addText(event.row, title.empty() ? "?" : title, kSideMargin, event.height / 2,
                        event.width - 2 * kSideMargin, {15, true, engine::TextAlign::Center},
                        engine::colors::white);
  label->setAnchor(0, 0.5);
}

std::string toAnswerText(core::Language language, int count) {
  const std::string n = std::to_string(count);
  return core::localized(language, n + " to answer", n + " por responder", core::Joiner::Label);
}

std::string spokenListRow(const ListEntry& entry, const ListRowFacts& facts,
                          core::Language language) {
  std::string spoken = entry.name;
  for (const std::string& child : entry.children) spoken += ", " + child;
  if (!facts.note.empty()) spoken += ", " + facts.note;
  if (facts.counts.toAnswer > 0) spoken += ", " + toAnswerText(language, facts.counts.toAnswer);
  if (facts.counts.fresh > 0) {
    const std::string count = std::to_string(facts.counts.fresh);
    spoken += ", " + core::localized(language, count + " unread", count + " sin leer",
                                     core::Joiner::Label);
  }
  return spoken;
}

void drawListRow(const engine::RowRenderEvent& event, const ListEntry& entry,
                 const ListRowFacts& facts, const std::string& staffName, core::Language language) {
  auto& row = event.row;
  const double middle = event.height / 2;
  switch (entry.type) {
    case ListEntry::Type::Divider:
      addText(row, entry.name, kSideMargin, middle, 0, {14, false, engine::TextAlign::Left},
              engine::colors::black);
      return;
    case ListEntry::Type::Button:  // drawSignatureRow's
      return;
    case ListEntry::Type::Therapist:
    case ListEntry::Type::Parent: {
      const bool idZero = entry.type == ListEntry::Type::Parent && entry.id == 0;
      const RowCounts shown = idZero ? RowCounts{} : facts.counts;
      std::string under = facts.note;
      if (facts.showChildren) {
        for (const std::string& child : entry.children) {
          under += (under.empty() ? "" : ", ") + child;
        }
      }
      const std::string mark = shown.toAnswer > 0 ? toAnswerText(language, shown.toAnswer) : "";
      const bool twoLines = !under.empty() || !mark.empty();
      const double nameWidth = event.width - 3 * kSideMargin - kBadgeSize;
      const double nameMiddle = twoLines ? middle - kNoteShift : middle;
      auto* name = addText(row, entry.name, kSideMargin, nameMiddle, nameWidth,
                           {17, isBoldName(entry, staffName), engine::TextAlign::Left},
                           engine::Color::rgb255(34, 45, 50));
      if (idZero) name->setAlpha(kIdZeroAlpha);
      double subLineX = kSideMargin;
      if (!under.empty()) {
        auto* note = addText(row, under, kSideMargin, middle + kNoteShift, 0,
                             {12, false, engine::TextAlign::Left}, kNoteInk);
        subLineX += note->width() + kSubLineGap;
      }
      if (!mark.empty()) {
        addText(row, mark, subLineX, middle + kNoteShift, 0, {12, true, engine::TextAlign::Left},
                kToAnswerInk);
      }
      if (shown.fresh > 0) drawBadge(row, event.width, event.height, shown.fresh);
      row.accessible().name = spokenListRow(entry, {shown, facts.note, false}, language);
      return;
    }
  }
}

}  // namespace qmv::scenes
