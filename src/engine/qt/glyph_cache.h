#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <cstddef>
#include <list>
#include <unordered_map>

class QGlyphRun;
class QPainter;

namespace qmv::engine {

// Glyphs too large for Qt's own glyph cache, drawn once and kept. Qt's raster engine keeps glyphs
// only below 64 device pixels and fills every larger one from its outline each time it is drawn:
// at a phone's three pixels a unit, the largest text size draws every row's glyphs from their
// outlines and a screen of text costs four times what it costs a size smaller. Here each glyph is
// filled from the same outline by the same rasterizer, once per font, scale, quarter pixel of
// position and colour, and blitted from then on. The least recently drawn glyphs go once the
// kept pixels pass the cap. One painting thread uses one cache.
class GlyphCache {
 public:
  explicit GlyphCache(std::size_t byteCap) : byteCap_(byteCap) {}

  // Whether a text of this pixel size, drawn by this painter, is better drawn here than by Qt:
  // a raster painter, a transform that only scales and moves, a solid pen, and glyphs at least as
  // large as Qt's cache keeps.
  static bool takesOver(const QPainter& painter, int pixelSize);
  // Draws the run, its positions relative to `origin` in the painter's coordinates, in the pen's
  // colour. A colour font's glyphs (emoji) go to Qt, which keeps them at any size.
  void draw(QPainter& painter, const QGlyphRun& run, QPointF origin);

  std::size_t bytes() const { return bytes_; }
  std::size_t glyphs() const { return order_.size(); }

 private:
  struct Key {
    QRawFont font;
    quint32 glyph;
    double scaleX;
    double scaleY;
    int quarterX;  // the position's fraction of a pixel, in quarters
    int quarterY;
    QRgb colour;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Drawn {
    Key key;
    QImage image;   // premultiplied, in the colour; null for a glyph without ink
    QPoint offset;  // of the image's top left from the glyph's whole-pixel position
  };

  const Drawn& drawn(const Key& key);
  static Drawn render(const Key& key);
  bool isColourFont(const QRawFont& font);

  std::size_t byteCap_;
  std::size_t bytes_ = 0;
  std::list<Drawn> order_;  // most recently drawn first
  std::unordered_map<Key, std::list<Drawn>::iterator, KeyHash> index_;
  struct FontHash {
    std::size_t operator()(const QRawFont& font) const { return qHash(font); }
  };
  std::unordered_map<QRawFont, bool, FontHash> colourFonts_;
};

}  // namespace qmv::engine
