#include "engine/qt/glyph_cache.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/qt/qt_application.h"
#include "engine/qt/qt_graphics.h"
#include "engine/qt/qt_text_layout.h"
#include "picture_ink.h"

namespace qmv::engine {
namespace {

constexpr double kRatio = 3;         // a phone's pixels a unit
constexpr double kLargestSize = 24;  // a row's text at 200 %: 72 pixels, above Qt's cache
constexpr QSize kPicture(1200, 260);

QImage blankPicture() {
  QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  return picture;
}

void prepare(QPainter& painter, QColor colour) {
  QtGraphics::setRenderHints(painter);
  painter.scale(kRatio, kRatio);
  painter.setPen(colour);
}

// A line of text as Qt draws it on its own, laid out with the same font.
void drawLineByQt(QPainter& painter, const std::string& text, bool bold, QPointF origin) {
  QTextLayout layout(QString::fromStdString(text), systemFont(kLargestSize, bold));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  layout.draw(&painter, origin);
}

QImage drawnByQt(const std::string& text, bool bold, QColor colour, QPointF origin) {
  QImage picture = blankPicture();
  QPainter painter(&picture);
  prepare(painter, colour);
  drawLineByQt(painter, text, bold, origin);
  return picture;
}

QImage drawnFromCache(const std::string& text, bool bold, QColor colour, QPointF origin,
                      GlyphCache& glyphs) {
  QImage picture = blankPicture();
  QPainter painter(&picture);
  prepare(painter, colour);
  QtTextLayout(text, {kLargestSize, bold}, 0).draw(painter, {origin.x(), origin.y()}, glyphs);
  return picture;
}

// The largest difference of a channel between two pictures.
int difference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int away = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      largest = std::max(largest, away);
    }
  }
  return largest;
}

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureQtApplication(); }
};

// A glyph kept at the quarter pixel nearest to its place has its edges at most an eighth of a
// pixel from Qt's: an edge pixel's coverage differs by a quarter at the most, as two edges may
// share a pixel. A missing glyph, one half a pixel off, or one of another colour or opacity
// differs by far more.
constexpr int kQuarterPixelApart = 64;

TEST_F(GlyphCacheTest, DrawsLargeTextWithTheSamePixelsAsQt) {
  struct Case {
    const char* name;
    std::string text;
    bool bold;
    QColor colour;
    QPointF origin;
    bool emoji;  // then the text is grey, the emoji its only colour
  };
  const Case cases[] = {
      {"plain, at whole pixels",
       "Sofía practised her words today",
       false,
       Qt::black,
       {4, 2},
       false},
      {"bold, coloured, between pixels",
       "Thursday at four; thank you!",
       true,
       QColor(0, 122, 255),
       {3.41, 5.17},
       false},
      {"translucent, between pixels",
       "we will see you (Qj)",
       false,
       QColor(200, 30, 30, 140),
       {7.93, 1.62},
       false},
      {"with an emoji", "See you 🦋 soon", false, QColor(40, 40, 40), {2.5, 3.3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphCache glyphs(std::size_t{8} << 20);
    const QImage expected = drawnByQt(c.text, c.bold, c.colour, c.origin);
    const QImage drawn = drawnFromCache(c.text, c.bold, c.colour, c.origin, glyphs);
    EXPECT_GT(glyphs.glyphs(), 0u);  // the cache drew, not Qt
    EXPECT_LE(difference(expected, drawn), kQuarterPixelApart);
    const qmv::testing::Ink ink = qmv::testing::inkIn(drawn, drawn.rect(), Qt::white);
    EXPECT_GT(ink.count, 5000);
    if (c.emoji) {
      EXPECT_GT(ink.colourful, 500);  // in colour, on grey text
    }
  }
}

// Each line where the layout put it: the second below the first, both centred in the width.
TEST_F(GlyphCacheTest, PlacesEveryLineOfACentredTextOfTwoLines) {
  const std::string lines[] = {"Sofía practised", "her words"};
  const QtTextLayout layout(lines[0] + "\n" + lines[1], {kLargestSize, false, TextAlign::Center},
                            300);
  const QPointF origin(5.3, 2.7);
  QImage expected = blankPicture();
  {
    QPainter painter(&expected);
    prepare(painter, Qt::black);
    std::size_t start = 0;
    for (const std::string& line : lines) {
      const Bounds caret = layout.caret(start);
      drawLineByQt(painter, line, false, origin + QPointF(caret.x, caret.y));
      start += line.size() + 1;
    }
  }
  GlyphCache glyphs(std::size_t{8} << 20);
  QImage drawn = blankPicture();
  {
    QPainter painter(&drawn);
    prepare(painter, Qt::black);
    layout.draw(painter, {origin.x(), origin.y()}, glyphs);
  }
  EXPECT_LE(difference(expected, drawn), kQuarterPixelApart);
}

TEST_F(GlyphCacheTest, KeepsNoMoreThanItsCapAndDrawsTheSameAfterDroppingGlyphs) {
  const std::string text = "Sofía practised her words";
  GlyphCache roomy(std::size_t{8} << 20);
  const QImage expected = drawnFromCache(text, false, Qt::black, {4.2, 2.6}, roomy);

  GlyphCache tight(std::size_t{40} << 10);
  EXPECT_EQ(drawnFromCache(text, false, Qt::black, {4.2, 2.6}, tight), expected);
  EXPECT_LE(tight.bytes(), std::size_t{40} << 10);
  EXPECT_LT(tight.glyphs(), roomy.glyphs());
  // Drawn again, the dropped glyphs are drawn anew and the kept ones from the cache.
  EXPECT_EQ(drawnFromCache(text, false, Qt::black, {4.2, 2.6}, tight), expected);
  EXPECT_LE(tight.bytes(), std::size_t{40} << 10);
}

TEST_F(GlyphCacheTest, LeavesTextBelowQtsLimitToQt) {
  GlyphCache glyphs(std::size_t{8} << 20);
  QImage picture = blankPicture();
  QPainter painter(&picture);
  prepare(painter, Qt::black);
  QtTextLayout("Thursday at four", {20, false}, 0).draw(painter, {4, 2}, glyphs);  // 60 pixels
  EXPECT_EQ(glyphs.glyphs(), 0u);
}

}  // namespace
}  // namespace qmv::engine
