#include "engine/qt/qt_graphics.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>
#include <cmath>

#include "engine/files.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/qt/qt_application.h"
#include "engine/qt/qt_text_layout.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

QColor toQColor(const Color& color) {
  return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a));
}

QRectF toQRect(const Bounds& box) { return {box.x, box.y, box.width, box.height}; }

QImage tinted(const QImage& source, const Color& tint) {
  if (tint.r == 1 && tint.g == 1 && tint.b == 1) return source;
  QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  painter.fillRect(out.rect(), toQColor({tint.r, tint.g, tint.b, 1}));
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, source);
  return out;
}

// Qt's painter shares a blend of more than 96 rows out among the threads of its pool. For a
// picture of a phone screen's size the sharing costs more than the blend: a 369x755 picture at
// 0.8 opacity blends in 0.2 ms on the painting thread, in 0.56 ms shared among threads already
// running, and in 1.9 ms on a first frame, which has to start them. Such a picture goes in bands
// too short to be shared.
constexpr int kBandRows = 64;
constexpr qint64 kMostPixelsBlendedHere = qint64{1} << 20;

void blit(QPainter& painter, QPoint at, const QImage& picture) {
  if (qint64{picture.width()} * picture.height() > kMostPixelsBlendedHere) {
    painter.drawImage(at, picture);
    return;
  }
  for (int top = 0; top < picture.height(); top += kBandRows) {
    const int rows = std::min(kBandRows, picture.height() - top);
    const QImage band(picture.constScanLine(top), picture.width(), rows, picture.bytesPerLine(),
                      picture.format());
    painter.drawImage(at + QPoint(0, top), band);
  }
}

// The large glyphs kept for drawing again: a conversation's screen at the largest text size, at a
// phone's three pixels a unit, keeps some 200 of them in 1.4 MB; the cap holds several screens.
constexpr std::size_t kGlyphCacheBytes = std::size_t{8} << 20;

void paintPlaceholder(QPainter& painter, const QRectF& area) {
  painter.setPen(QPen(QColor(150, 150, 150), 1));
  painter.setBrush(QColor(220, 220, 220));
  painter.drawRect(area);
  painter.drawLine(area.topLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomLeft());
}

QImage readImage(const std::filesystem::path& path) {
  QImage image(QString::fromStdString(path.string()));
  // Drawn scaled, an opaque image in the painter's own format takes its fast path: the same
  // pixels, in a fraction of the time a full-screen background otherwise costs each frame.
  if (image.format() == QImage::Format_RGB32) {
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return image;
}

std::optional<std::string> writeAsPng(const QImage& picture, const std::filesystem::path& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  std::optional<std::string> written;
  if (picture.save(&buffer, "PNG")) written.emplace(bytes.constData(), bytes.size());
  if (!written || !writeFileAtomically(path, *written)) {
    log::warn("could not write picture " + path.string());
    return std::nullopt;
  }
  return written;
}

}  // namespace

QtGraphics::QtGraphics(std::filesystem::path assetDir)
    : assetDir_(std::move(assetDir)), glyphs_(kGlyphCacheBytes) {
  ensureQtApplication();
}

QtGraphics::~QtGraphics() {
  // No decoding outlives the graphics that asked for it: at the end of a process it would run on
  // into the tearing down of Qt's image readers.
  for (auto& [file, decoded] : decoding_) decoded.wait();
}

void QtGraphics::keepDecodedImagesIn(std::filesystem::path folder) {
  decodedImages_.emplace(std::move(folder));
}

void QtGraphics::readPreparedImagesFrom(std::filesystem::path folder) {
  preparedImages_.emplace(std::move(folder));
}

Size QtGraphics::measureText(const std::string& text, const TextStyle& style, double wrapWidth) {
  return QtTextLayout(text, style, wrapWidth).size();
}

std::unique_ptr<TextLayout> QtGraphics::layoutText(const std::string& text, const TextStyle& style,
                                                   double wrapWidth) {
  return std::make_unique<QtTextLayout>(text, style, wrapWidth);
}

Bounds QtGraphics::caretBox(const std::string& text, const TextStyle& style, double wrapWidth,
                            std::size_t index) {
  return QtTextLayout(text, style, wrapWidth).caret(index);
}

std::size_t QtGraphics::caretIndexAt(const std::string& text, const TextStyle& style,
                                     double wrapWidth, Point point) {
  return QtTextLayout(text, style, wrapWidth).indexAt(point);
}

std::vector<Bounds> QtGraphics::rangeBoxes(const std::string& text, const TextStyle& style,
                                           double wrapWidth, std::size_t start, std::size_t end) {
  return QtTextLayout(text, style, wrapWidth).rangeBoxes(start, end);
}

const QImage* QtGraphics::image(const std::string& file) {
  if (const auto it = images_.find(file); it != images_.end()) return &it->second;
  if (missing_.count(file)) return nullptr;
  QImage loaded;
  if (auto decoded = decoding_.extract(file)) {
    loaded = decoded.mapped().get();
  } else if (loaded = keptImage(file); loaded.isNull()) {
    loaded = decoding(file)();
  }
  if (loaded.isNull()) {
    missing_.insert(file);
    log::warn("image not found in the asset folder: " + file);
    return nullptr;
  }
  return &images_.emplace(file, std::move(loaded)).first->second;
}

// Downloaded pictures (named by their whole path) are seen once; only assets come back.
bool QtGraphics::keepsDecoded(const std::string& file) const {
  return decodedImages_ && std::filesystem::path(file).is_relative();
}

QImage QtGraphics::keptImage(const std::string& file) const {
  if (!std::filesystem::path(file).is_relative()) return {};
  QImage kept = preparedImages_ ? preparedImages_->kept(assetDir_ / file) : QImage();
  if (kept.isNull() && keepsDecoded(file)) kept = decodedImages_->kept(assetDir_ / file);
  return kept;
}

std::function<QImage()> QtGraphics::decoding(const std::string& file) const {
  std::optional<DecodedImageCache> cache;
  if (keepsDecoded(file)) cache = decodedImages_;
  return [cache = std::move(cache), path = assetDir_ / file] {
    QImage image = readImage(path);
    // Written for the next start on a pool thread of its own: whoever waits for the pixels (the
    // first frame, with an empty cache) need not wait for megabytes to reach the disk as well.
    if (cache && !image.isNull()) {
      QThreadPool::globalInstance()->start(
          [cache = *cache, path, image] { cache.keep(path, image); });
    }
    return image;
  };
}

void QtGraphics::prepareImage(const std::string& file) {
  if (file.empty() || images_.count(file) || missing_.count(file) || decoding_.count(file)) return;
  // Kept pixels are mapped at once: waking a thread for them would cost more than it saves.
  if (QImage kept = keptImage(file); !kept.isNull()) {
    images_.emplace(file, std::move(kept));
    return;
  }
  auto task = std::make_shared<std::packaged_task<QImage()>>(decoding(file));
  decoding_.emplace(file, task->get_future());
  QThreadPool::globalInstance()->start([task] { (*task)(); });
}

std::optional<Size> QtGraphics::imageSize(const std::string& file) {
  const QImage* loaded = image(file);
  if (!loaded) return std::nullopt;
  return Size{static_cast<double>(loaded->width()), static_cast<double>(loaded->height())};
}

bool QtGraphics::writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                          double pixelRatio, std::optional<Color> background,
                          const std::filesystem::path& path) {
  std::vector<Placed> placed;
  for (const DisplayObject* object : objects) placed.push_back({object, object->parentOrigin()});
  return writeAsPng(picture(placed, contentSize, pixelRatio, background), path).has_value();
}

PngJob QtGraphics::pngJob(std::shared_ptr<const DisplayObject> object, Point origin,
                          Size contentSize, double pixelRatio) {
  // The job draws with caches of its own, as this one's go on changing on the loop. It starts
  // from copies (images share their pixels until written to), among them the painting the
  // object's kept ink has on the loop, which then needs no painting again.
  auto own = std::make_shared<QtGraphics>(assetDir_);
  own->decodedImages_ = decodedImages_;
  own->preparedImages_ = preparedImages_;
  own->images_ = images_;
  own->missing_ = missing_;
  own->tinted_ = tinted_;
  if (object->kind() == DisplayKind::Group) {
    const auto* group = static_cast<const Group*>(object.get());
    const auto kept = layers_.find(group);
    if (kept != layers_.end() && kept->second.holds(*group)) own->layers_.emplace(*kept);
  }
  return [own, object = std::move(object), origin, contentSize,
          pixelRatio](const std::filesystem::path& path) {
    return writeAsPng(own->picture({{object.get(), origin}}, contentSize, pixelRatio, std::nullopt),
                      path);
  };
}

QImage QtGraphics::picture(const std::vector<Placed>& objects, Size contentSize, double pixelRatio,
                           std::optional<Color> background) {
  QImage picture(static_cast<int>(std::lround(contentSize.width * pixelRatio)),
                 static_cast<int>(std::lround(contentSize.height * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(background ? toQColor(*background) : QColor(Qt::transparent));
  {
    QPainter painter(&picture);
    setRenderHints(painter);
    painter.scale(pixelRatio, pixelRatio);
    for (const Placed& placed : objects) {
      painter.save();
      painter.translate(placed.origin.x, placed.origin.y);
      paint(painter, *placed.object);
      painter.restore();
    }
  }
  return picture;
}

void QtGraphics::paintStage(QPainter& painter, const Stage& stage) {
  painter.fillRect(QRectF(0, 0, stage.contentWidth(), stage.contentHeight()),
                   toQColor(stage.background()));
  paint(painter, stage.root());
  paint(painter, stage.overlay());
}

void QtGraphics::paintWindow(QPainter& painter, const QRect& window, const Stage& stage,
                             double scale, QPointF offset) {
  // Bars only around the pixels the stage covers whole: at a phone's full pixels a fill of the
  // whole window costs as much as painting a screen of text, and the stage paints over it.
  // A pixel the stage's edge covers in part stays in the bars, so that its edge is blended on
  // black as before.
  const QRectF shown(offset, QSizeF(stage.contentWidth() * scale, stage.contentHeight() * scale));
  const int left = static_cast<int>(std::ceil(shown.left()));
  const int top = static_cast<int>(std::ceil(shown.top()));
  const int right = static_cast<int>(std::floor(shown.right()));
  const int bottom = static_cast<int>(std::floor(shown.bottom()));
  const QRegion bars = QRegion(window).subtracted(QRect(left, top, right - left, bottom - top));
  for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
  setRenderHints(painter);
  painter.translate(offset);
  painter.scale(scale, scale);
  painter.setClipRect(QRectF(0, 0, stage.contentWidth(), stage.contentHeight()));
  paintStage(painter, stage);
}

void QtGraphics::setRenderHints(QPainter& painter) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
}

void QtGraphics::paint(QPainter& painter, const DisplayObject& object) {
  if (!object.isVisible() || object.alpha() <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * object.alpha());
  // A group's bounds walk all its children: thousands for ink, and a group needs none.
  const QRectF box = object.kind() == DisplayKind::Group ? QRectF() : toQRect(object.bounds());
  switch (object.kind()) {
    case DisplayKind::Group: {
      const auto& group = static_cast<const Group&>(object);
      painter.translate(group.x(), group.y());
      if (group.clip()) painter.setClipRect(toQRect(*group.clip()), Qt::IntersectClip);
      paintChildren(painter, group);
      break;
    }
    case DisplayKind::Rect: {
      const auto& rect = static_cast<const Rect&>(object);
      painter.setBrush(toQColor(rect.fillColor()));
      painter.setPen(rect.strokeWidth() > 0 ? QPen(toQColor(rect.strokeColor()), rect.strokeWidth())
                                            : QPen(Qt::NoPen));
      painter.drawRoundedRect(box, rect.cornerRadius(), rect.cornerRadius());
      break;
    }
    case DisplayKind::Circle: {
      const auto& circle = static_cast<const Circle&>(object);
      painter.setBrush(toQColor(circle.fillColor()));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(box);
      break;
    }
    case DisplayKind::Line: {
      const auto& line = static_cast<const Line&>(object);
      QPolygonF points;
      for (const Point& p : line.points()) points << QPointF(line.x() + p.x, line.y() + p.y);
      painter.setPen(QPen(toQColor(line.strokeColor()), line.strokeWidth(), Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
      painter.drawPolyline(points);
      break;
    }
    case DisplayKind::Text: {
      const auto& text = static_cast<const Text&>(object);
      painter.setPen(toQColor(text.color()));
      // Every text on the stage was laid out by this drawing system.
      static_cast<const QtTextLayout&>(text.layout()).draw(painter, {box.x(), box.y()}, glyphs_);
      break;
    }
    case DisplayKind::Image:
      paintImage(painter, static_cast<const Image&>(object));
      break;
    case DisplayKind::TexturedQuad:
      paintQuad(painter, static_cast<const TexturedQuad&>(object));
      break;
    case DisplayKind::TextInput:
      paintTextInput(painter, static_cast<const TextInput&>(object));
      break;
  }
  painter.restore();
}

void QtGraphics::paintChildren(QPainter& painter, const Group& group) {
  if (!group.keepsPainting()) {
    for (const auto& child : group.children()) paint(painter, *child);
    return;
  }
  auto found = layers_.find(&group);
  if (found == layers_.end() || !found->second.holds(group)) {
    // A layer outlives its group only until the next one is made: each holds a screenful.
    std::erase_if(layers_, [](const auto& entry) { return entry.second.expired(); });
    found = layers_.insert_or_assign(&group, PaintedLayer()).first;
  }
  found->second.paint(painter, group,
                      [this](QPainter& layer, const DisplayObject& child) { paint(layer, child); });
}

void QtGraphics::paintImage(QPainter& painter, const Image& image) {
  const QRectF box = toQRect(image.bounds());
  const QImage* source = this->image(image.file());
  if (!source) {
    paintPlaceholder(painter, box);
    return;
  }
  const QRectF part = image.frame() ? toQRect(*image.frame()) : QRectF(source->rect());
  painter.setOpacity(painter.opacity() * image.tint().a);
  const QImage& tinted = tintedImage(image.file(), *source, image.tint());
  // Scaled only by the painter, the picture is drawn once at the pixels it covers and blitted
  // from then on: scaling a full-screen picture down costs a frame milliseconds.
  const QTransform& transform = painter.deviceTransform();
  const QRectF covered = transform.mapRect(box);
  const QRect pixels(static_cast<int>(std::lround(covered.x())),
                     static_cast<int>(std::lround(covered.y())),
                     static_cast<int>(std::lround(covered.width())),
                     static_cast<int>(std::lround(covered.height())));
  if (transform.type() > QTransform::TxScale || pixels.isEmpty() || pixels.size() == part.size()) {
    painter.drawImage(box, tinted, part);
    return;
  }
  const QImage& drawn = drawnImage(image, tinted, part, pixels.size());
  painter.save();
  painter.resetTransform();
  blit(painter, pixels.topLeft(), drawn);
  painter.restore();
}

const QImage& QtGraphics::drawnImage(const Image& image, const QImage& tinted, const QRectF& part,
                                     QSize size) {
  const Color& tint = image.tint();
  const auto key = std::make_tuple(image.file(), tint.r, tint.g, tint.b, part.x(), part.y(),
                                   part.width(), part.height());
  auto found = drawn_.find(key);
  if (found != drawn_.end() && found->second.size() == size) return found->second;
  // Only the plain asset is kept for the next start: a tint or a part is cheap to draw again.
  const bool keeps =
      keepsDecoded(image.file()) && !image.frame() && tint.r == 1 && tint.g == 1 && tint.b == 1;
  QImage drawn = keeps ? decodedImages_->keptDrawn(assetDir_ / image.file(), size) : QImage();
  if (drawn.isNull()) {
    drawn = QImage(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter scaling(&drawn);
    setRenderHints(scaling);
    scaling.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), tinted, part);
    scaling.end();
    if (keeps) {
      QThreadPool::globalInstance()->start([cache = *decodedImages_,
                                            path = assetDir_ / image.file(),
                                            drawn] { cache.keepDrawn(path, drawn); });
    }
  }
  return drawn_.insert_or_assign(key, std::move(drawn)).first->second;
}

const QImage& QtGraphics::tintedImage(const std::string& file, const QImage& source,
                                      const Color& tint) {
  if (tint.r == 1 && tint.g == 1 && tint.b == 1) return source;
  const auto key = std::make_tuple(file, tint.r, tint.g, tint.b);
  auto it = tinted_.find(key);
  if (it == tinted_.end()) it = tinted_.emplace(key, tinted(source, tint)).first;
  return it->second;
}

void QtGraphics::paintQuad(QPainter& painter, const TexturedQuad& quad) {
  const QuadCorners& c = quad.corners();
  QPainterPath outline;
  outline.moveTo(c.topLeft.x, c.topLeft.y);
  outline.lineTo(c.bottomLeft.x, c.bottomLeft.y);
  outline.lineTo(c.bottomRight.x, c.bottomRight.y);
  outline.lineTo(c.topRight.x, c.topRight.y);
  outline.closeSubpath();
  painter.translate(quad.x(), quad.y());
  painter.setPen(Qt::NoPen);
  painter.setOpacity(painter.opacity() * quad.tint().a);
  const QImage* texture = image(quad.textureFile());
  if (!texture) {
    painter.setBrush(toQColor({quad.tint().r, quad.tint().g, quad.tint().b, 1}));
  } else {
    QBrush brush(tintedImage(quad.textureFile(), *texture, quad.tint()));
    brush.setTransform(QTransform().rotate(quad.textureRotation()));
    painter.setBrush(brush);
  }
  painter.drawPath(outline);
}

void QtGraphics::paintTextInput(QPainter& painter, const TextInput& input) {
  const QRectF box = toQRect(input.bounds());
  painter.setPen(QPen(input.hasFocus() ? QColor(0, 122, 255) : QColor(180, 180, 180), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(box, 4, 4);

  painter.translate(box.topLeft());
  painter.setClipRect(toQRect(input.textArea()), Qt::IntersectClip);
  const bool empty = input.text().empty();
  const Point origin = input.textOrigin();
  const QtTextLayout layout(empty ? input.placeholder() : input.displayText(), input.textStyle(),
                            input.wrapWidth());
  // The hint is grey, and still dark enough to read (4.5:1 on white).
  painter.setPen(empty ? QColor(117, 117, 117) : toQColor(input.textColor()));
  layout.draw(painter, origin, glyphs_);
  if (!input.hasFocus()) return;

  const Bounds caret = empty ? layout.caret(0) : layout.caret(input.displayCursor());
  const QPointF top(origin.x + caret.x + 1, origin.y + caret.y);
  painter.setPen(QPen(QColor(0, 122, 255), 1.5));
  painter.drawLine(top, top + QPointF(0, caret.height));
}

}  // namespace qmv::engine
