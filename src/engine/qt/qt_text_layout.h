#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/text.h"

class QPainter;

namespace qmv::engine {

class GlyphCache;

// The system font at a pixel size, unhinted: metrics that stay the same at every scale, so text
// measured in logical units fits the same way when drawn at the phone's pixel ratio. Characters
// the font lacks (emoji) come from the fonts the system offers for them.
QFont systemFont(double size, bool bold);

// Builds Qt's font database once a configuration that lists the system's fonts is current (see
// `awaitFontList`): on a thread while start-up goes on, the first text measured then waits only
// for what is left of the system's configuration. Once the Qt application exists.
void buildFontDatabase();

// A text laid out as every screen sees it: "\n" breaks a line; with a wrap width, lines break
// between words, and inside a word only where the word alone is wider than the line, so no part
// of a text is ever cut off. Measuring, drawing, the caret and hit-testing all use this one
// layout, so what is measured is what is drawn. Positions are UTF-8 byte offsets.
class QtTextLayout final : public TextLayout {
 public:
  // wrapWidth 0: each line as long as its text.
  QtTextLayout(const std::string& utf8, const TextStyle& style, double wrapWidth);

  // The widest line and the height of all lines; an empty text is one line high.
  Size size() const override { return size_; }
  // Draws the text with its top-left at `origin`, aligned within the width it was laid out to,
  // in the pen's colour; glyphs too large for Qt's own cache come from `glyphs`.
  void draw(QPainter& painter, Point origin, GlyphCache& glyphs) const;
  // The caret before the byte `index`: its top-left and the height of its line (width 0).
  Bounds caret(std::size_t index) const;
  // The caret place nearest to a point of the text's own coordinates.
  std::size_t indexAt(Point point) const;
  // What the bytes from `start` to `end` cover, one box per line they reach.
  std::vector<Bounds> rangeBoxes(std::size_t start, std::size_t end) const;

 private:
  int toUtf16(std::size_t byteIndex) const;
  std::size_t toUtf8(int utf16Index) const;

  std::string utf8_;
  QString text_;
  QTextLayout layout_;
  Size size_;
  double emptyLineHeight_ = 0;
  // utf8Offsets_[i]: the byte offset of UTF-16 unit i (one entry past the end).
  std::vector<std::size_t> utf8Offsets_;
};

}  // namespace qmv::engine
