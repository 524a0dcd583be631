#include "engine/qt/qt_text_layout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "engine/qt/glyph_cache.h"
#include "engine/qt/system_font_config.h"

namespace qmv::engine {

namespace {

// Wide enough that a line without a wrap width never breaks.
constexpr double kUnbounded = 1e7;

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// "\r" is no line of its own ("\r\n" is one break), as when text is drawn in a rectangle.
QString shownText(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  for (QChar& c : text) {
    if (c == u'\r') {
      c = u' ';
    } else if (c == u'\n') {
      c = QChar::LineSeparator;
    }
  }
  return text;
}

double alignmentShare(TextAlign align) {
  switch (align) {
    case TextAlign::Center:
      return 0.5;
    case TextAlign::Right:
      return 1;
    case TextAlign::Left:
      break;
  }
  return 0;
}

// The colour emoji font the phone installs. Some emoji (the faces among them) are also in the
// text font, in black and white; a phone draws them in colour.
constexpr const char* kEmojiFamily = "Noto Color Emoji";

bool isPictograph(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0x2B50 ||
         c == 0x2B55 || c == 0x231A || c == 0x231B || (c >= 0x23E9 && c <= 0x23FA);
}

// What joins onto an emoji: the emoji presentation selector, the zero-width joiner, the keycap.
bool joinsEmoji(char32_t c) { return c == 0xFE0F || c == 0x200D || c == 0x20E3; }

// The runs of the text that are emoji, in UTF-16 units, to be drawn in the emoji font.
QList<QTextLayout::FormatRange> emojiRuns(const QString& text) {
  QList<QTextLayout::FormatRange> runs;
  QTextCharFormat emoji;
  emoji.setFontFamilies({QString::fromLatin1(kEmojiFamily)});
  bool inRun = false;
  for (qsizetype i = 0; i < text.size();) {
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
    const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    const qsizetype width = pair ? 2 : 1;
    // A keycap's digit, or a text symbol asked to show as an emoji, joins the run too.
    const bool selected = i + width < text.size() &&
                          (text[i + width] == QChar(0xFE0F) || text[i + width] == QChar(0x20E3));
    const bool member = isPictograph(c) || (inRun && joinsEmoji(c)) || selected;
    if (member && inRun) {
      runs.back().length += static_cast<int>(width);
    } else if (member) {
      runs.append({static_cast<int>(i), static_cast<int>(width), emoji});
    }
    inRun = member;
    i += width;
  }
  return runs;
}

}  // namespace

QFont systemFont(double size, bool bold) {
  useSystemFontConfig();
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void buildFontDatabase() {
  awaitFontList();
  QFontDatabase::families();
}

QtTextLayout::QtTextLayout(const std::string& utf8, const TextStyle& style, double wrapWidth)
    : utf8_(utf8), text_(shownText(utf8)) {
  const QFont font = systemFont(style.fontSize, style.bold);
  emptyLineHeight_ = QFontMetricsF(font).height();
  // Each UTF-16 unit's byte offset: a character of four UTF-8 bytes is two UTF-16 units.
  for (std::size_t i = 0; i < utf8_.size();) {
    std::size_t length = 1;
    while (i + length < utf8_.size() && isContinuationByte(utf8_[i + length])) ++length;
    utf8Offsets_.push_back(i);
    if (length == 4) utf8Offsets_.push_back(i);
    i += length;
  }
  utf8Offsets_.push_back(utf8_.size());

  const bool wraps = wrapWidth > 0;
  QTextOption option;
  option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout_.setText(text_);
  layout_.setFont(font);
  layout_.setTextOption(option);
  layout_.setFormats(emojiRuns(text_));
  layout_.setCacheEnabled(true);
  const double leading = std::max(0.0, QFontMetricsF(font).leading());
  double y = 0;
  double widest = 0;
  layout_.beginLayout();
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(wraps ? wrapWidth : kUnbounded);
    if (line.lineNumber() > 0) y += leading;
    line.setPosition(QPointF(0, y));
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout_.endLayout();

  const double areaWidth = wraps ? wrapWidth : widest;
  const double share = alignmentShare(style.align);
  for (int i = 0; share > 0 && i < layout_.lineCount(); ++i) {
    QTextLine line = layout_.lineAt(i);
    line.setPosition(QPointF((areaWidth - line.naturalTextWidth()) * share, line.y()));
  }
  size_ = {widest, std::max(y, emptyLineHeight_)};
}

void QtTextLayout::draw(QPainter& painter, Point origin, GlyphCache& glyphs) const {
  const QPointF at(origin.x, origin.y);
  if (!GlyphCache::takesOver(painter, layout_.font().pixelSize())) {
    layout_.draw(&painter, at);
    return;
  }
  for (const QGlyphRun& run : layout_.glyphRuns()) glyphs.draw(painter, run, at);
}

Bounds QtTextLayout::caret(std::size_t index) const {
  if (layout_.lineCount() == 0) return {0, 0, 0, emptyLineHeight_};
  const int position = toUtf16(index);
  int lineNumber = layout_.lineCount() - 1;
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QTextLine line = layout_.lineAt(i);
    if (position < line.textStart() + line.textLength()) {
      lineNumber = i;
      break;
    }
  }
  const QTextLine line = layout_.lineAt(lineNumber);
  return {line.cursorToX(position), line.y(), 0, line.height()};
}

std::size_t QtTextLayout::indexAt(Point point) const {
  if (layout_.lineCount() == 0) return 0;
  int lineNumber = layout_.lineCount() - 1;
  for (int i = 0; i < layout_.lineCount(); ++i) {
    if (point.y < layout_.lineAt(i).y() + layout_.lineAt(i).height()) {
      lineNumber = i;
      break;
    }
  }
  const QTextLine line = layout_.lineAt(lineNumber);
  int position = line.xToCursor(point.x, QTextLine::CursorBetweenCharacters);
  // A wrapped line ends before its break: the caret goes before the next line's first character.
  const int end = line.textStart() + line.textLength();
  if (lineNumber + 1 < layout_.lineCount() && position >= end) position = end - 1;
  return toUtf8(std::max(position, line.textStart()));
}

std::vector<Bounds> QtTextLayout::rangeBoxes(std::size_t start, std::size_t end) const {
  std::vector<Bounds> boxes;
  const int from = toUtf16(start);
  const int to = toUtf16(end);
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QTextLine line = layout_.lineAt(i);
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    if (to <= lineStart || from >= lineEnd) continue;
    const double left = line.cursorToX(std::max(from, lineStart));
    const double right = line.cursorToX(std::min(to, lineEnd));
    boxes.push_back({left, line.y(), right - left, line.height()});
  }
  return boxes;
}

int QtTextLayout::toUtf16(std::size_t byteIndex) const {
  const auto found = std::lower_bound(utf8Offsets_.begin(), utf8Offsets_.end(), byteIndex);
  return static_cast<int>(found - utf8Offsets_.begin());
}

std::size_t QtTextLayout::toUtf8(int utf16Index) const {
  const auto at = static_cast<std::size_t>(std::clamp(utf16Index, 0, int(utf8Offsets_.size()) - 1));
  return utf8Offsets_[at];
}

}  // namespace qmv::engine
