#include "engine/qt/glyph_cache.h"

#include <QGlyphRun>
#include <QHashFunctions>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qmv::engine {

namespace {

// Qt's raster engine keeps a glyph in its cache while its pixel size, times the transform's
// scale, stays below this; a larger one it fills from its outline at every drawing.
constexpr double kQtCachedGlyphLimit = 64;

// A device coordinate as its whole pixel and the quarter of a pixel nearest to its fraction.
struct Snapped {
  int whole;
  int quarter;
};

Snapped snap(double coordinate) {
  const double quarters = std::floor(coordinate * 4 + 0.5);
  const double whole = std::floor(quarters / 4);
  return {static_cast<int>(whole), static_cast<int>(quarters - whole * 4)};
}

}  // namespace

std::size_t GlyphCache::KeyHash::operator()(const Key& key) const {
  return qHashMulti(0, key.font, key.glyph, key.scaleX, key.scaleY, key.quarterX, key.quarterY,
                    key.colour);
}

bool GlyphCache::takesOver(const QPainter& painter, int pixelSize) {
  const QTransform& transform = painter.transform();
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster &&
         transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0 &&
         painter.pen().style() != Qt::NoPen && painter.pen().brush().style() == Qt::SolidPattern &&
         painter.testRenderHint(QPainter::TextAntialiasing) &&
         pixelSize * std::sqrt(std::abs(transform.determinant())) >= kQtCachedGlyphLimit;
}

void GlyphCache::draw(QPainter& painter, const QGlyphRun& run, QPointF origin) {
  const QRawFont font = run.rawFont();
  const auto decorations = QGlyphRun::Overline | QGlyphRun::Underline | QGlyphRun::StrikeOut;
  if ((run.flags() & decorations) || isColourFont(font)) {
    painter.drawGlyphRun(origin, run);
    return;
  }
  const QTransform transform = painter.transform();
  const QRgb colour = painter.pen().color().rgba();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  painter.save();
  // Blitted at whole device pixels: the quarter pixel each glyph was drawn at is in its image.
  painter.resetTransform();
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPointF at = transform.map(origin + positions[i]);
    const Snapped x = snap(at.x());
    const Snapped y = snap(at.y());
    const Drawn& glyph =
        drawn({font, glyphs[i], transform.m11(), transform.m22(), x.quarter, y.quarter, colour});
    if (!glyph.image.isNull())
      painter.drawImage(QPoint(x.whole, y.whole) + glyph.offset, glyph.image);
  }
  painter.restore();
}

const GlyphCache::Drawn& GlyphCache::drawn(const Key& key) {
  const auto found = index_.find(key);
  if (found != index_.end()) {
    order_.splice(order_.begin(), order_, found->second);
    return *found->second;
  }
  order_.push_front(render(key));
  index_.emplace(key, order_.begin());
  bytes_ += sizeof(Drawn) + static_cast<std::size_t>(order_.front().image.sizeInBytes());
  // The glyph just drawn stays, even alone above the cap: it is about to be blitted.
  while (bytes_ > byteCap_ && order_.size() > 1) {
    const Drawn& oldest = order_.back();
    bytes_ -= sizeof(Drawn) + static_cast<std::size_t>(oldest.image.sizeInBytes());
    index_.erase(oldest.key);
    order_.pop_back();
  }
  return order_.front();
}

GlyphCache::Drawn GlyphCache::render(const Key& key) {
  QPainterPath outline = key.font.pathForGlyph(key.glyph);
  if (outline.isEmpty()) return {key, QImage(), QPoint()};
  outline.setFillRule(Qt::WindingFill);
  // As Qt fills a large glyph: its outline at the device's scale, antialiased, in the pen's
  // colour; here at the quarter pixel it is placed at, and once.
  const QTransform placed(key.scaleX, 0, 0, key.scaleY, key.quarterX / 4.0, key.quarterY / 4.0);
  const QRectF box = placed.mapRect(outline.boundingRect());
  const int left = static_cast<int>(std::floor(box.left())) - 1;
  const int top = static_cast<int>(std::floor(box.top())) - 1;
  const int right = static_cast<int>(std::ceil(box.right())) + 1;
  const int bottom = static_cast<int>(std::ceil(box.bottom())) + 1;
  QImage image(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(placed * QTransform::fromTranslate(-left, -top));
  painter.fillPath(outline, QColor::fromRgba(key.colour));
  painter.end();
  return {key, std::move(image), QPoint(left, top)};
}

bool GlyphCache::isColourFont(const QRawFont& font) {
  auto found = colourFonts_.find(font);
  if (found == colourFonts_.end()) {
    // The tables of colour bitmaps and colour layers; the bitmaps' index table is the small one.
    const bool colour = !font.fontTable("CBLC").isEmpty() || !font.fontTable("COLR").isEmpty() ||
                        !font.fontTable("sbix").isEmpty();
    found = colourFonts_.emplace(font, colour).first;
  }
  return found->second;
}

}  // namespace qmv::engine
