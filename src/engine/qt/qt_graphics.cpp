#include "engine/qt/qt_graphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/qt/qt_application.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

constexpr double kInputPadding = 6;

QColor toQColor(const Color& color) {
  return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a));
}

QRectF toQRect(const Bounds& box) { return {box.x, box.y, box.width, box.height}; }

QFont systemFont(double size, bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setBold(bold);
  // Unhinted metrics stay the same at every scale, so text measured in logical units fits the
  // same way when it is drawn at the phone's pixel ratio.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

int textFlags(const TextStyle& style, bool wraps) {
  int flags = Qt::AlignTop;
  switch (style.align) {
    case TextAlign::Left:
      flags |= Qt::AlignLeft;
      break;
    case TextAlign::Center:
      flags |= Qt::AlignHCenter;
      break;
    case TextAlign::Right:
      flags |= Qt::AlignRight;
      break;
  }
  return wraps ? flags | Qt::TextWordWrap : flags;
}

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

void paintPlaceholder(QPainter& painter, const QRectF& area) {
  painter.setPen(QPen(QColor(150, 150, 150), 1));
  painter.setBrush(QColor(220, 220, 220));
  painter.drawRect(area);
  painter.drawLine(area.topLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomLeft());
}

}  // namespace

QtGraphics::QtGraphics(std::filesystem::path assetDir) : assetDir_(std::move(assetDir)) {
  ensureQtApplication();
}

Size QtGraphics::measureText(const std::string& text, const TextStyle& style, double wrapWidth) {
  const QFontMetricsF metrics(systemFont(style.fontSize, style.bold));
  const bool wraps = wrapWidth > 0;
  const QRectF area(0, 0, wraps ? wrapWidth : 1e6, 1e6);
  const QRectF used =
      metrics.boundingRect(area, textFlags(style, wraps), QString::fromStdString(text));
  return {used.width(), std::max(used.height(), metrics.height())};
}

const QImage* QtGraphics::image(const std::string& file) {
  if (const auto it = images_.find(file); it != images_.end()) return &it->second;
  if (missing_.count(file)) return nullptr;
  QImage loaded(QString::fromStdString((assetDir_ / file).string()));
  if (loaded.isNull()) {
    missing_.insert(file);
    log::warn("image not found in the asset folder: " + file);
    return nullptr;
  }
  return &images_.emplace(file, std::move(loaded)).first->second;
}

std::optional<Size> QtGraphics::imageSize(const std::string& file) {
  const QImage* loaded = image(file);
  if (!loaded) return std::nullopt;
  return Size{static_cast<double>(loaded->width()), static_cast<double>(loaded->height())};
}

bool QtGraphics::writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                          double pixelRatio, std::optional<Color> background,
                          const std::filesystem::path& path) {
  QImage picture(static_cast<int>(std::lround(contentSize.width * pixelRatio)),
                 static_cast<int>(std::lround(contentSize.height * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(background ? toQColor(*background) : QColor(Qt::transparent));
  {
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.scale(pixelRatio, pixelRatio);
    for (const DisplayObject* object : objects) paintAt(painter, *object);
  }
  const bool saved = picture.save(QString::fromStdString(path.string()), "PNG");
  if (!saved) log::warn("could not write picture " + path.string());
  return saved;
}

void QtGraphics::paintStage(QPainter& painter, const Stage& stage) {
  painter.fillRect(QRectF(0, 0, stage.contentWidth(), stage.contentHeight()),
                   toQColor(stage.background()));
  paint(painter, stage.root());
  paint(painter, stage.overlay());
}

void QtGraphics::paintAt(QPainter& painter, const DisplayObject& object) {
  const Point origin = object.parentOrigin();
  painter.save();
  painter.translate(origin.x, origin.y);
  paint(painter, object);
  painter.restore();
}

void QtGraphics::paint(QPainter& painter, const DisplayObject& object) {
  if (!object.isVisible() || object.alpha() <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * object.alpha());
  const QRectF box = toQRect(object.bounds());
  switch (object.kind()) {
    case DisplayKind::Group: {
      const auto& group = static_cast<const Group&>(object);
      painter.translate(group.x(), group.y());
      if (group.clip()) painter.setClipRect(toQRect(*group.clip()), Qt::IntersectClip);
      for (const auto& child : group.children()) paint(painter, *child);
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
      painter.setFont(systemFont(text.style().fontSize, text.style().bold));
      painter.setPen(toQColor(text.color()));
      painter.drawText(box, textFlags(text.style(), text.wrapWidth() > 0),
                       QString::fromStdString(text.text()));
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

void QtGraphics::paintImage(QPainter& painter, const Image& image) {
  const QRectF box = toQRect(image.bounds());
  const QImage* source = this->image(image.file());
  if (!source) {
    paintPlaceholder(painter, box);
    return;
  }
  const QRectF part = image.frame() ? toQRect(*image.frame()) : QRectF(source->rect());
  painter.setOpacity(painter.opacity() * image.tint().a);
  painter.drawImage(box, tintedImage(image.file(), *source, image.tint()), part);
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

  const QRectF inner =
      box.adjusted(kInputPadding, kInputPadding / 2, -kInputPadding, -kInputPadding / 2);
  const bool empty = input.text().empty();
  const int flags = input.isMultiline() ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                                        : Qt::AlignLeft | Qt::AlignVCenter;
  const QFont font = systemFont(input.fontSize(), false);
  painter.setFont(font);
  painter.setClipRect(inner, Qt::IntersectClip);
  QRectF used(inner.topLeft(), QSizeF(0, 0));
  if (empty) {
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(inner, flags, QString::fromStdString(input.placeholder()));
  } else {
    painter.setPen(toQColor(input.textColor()));
    painter.drawText(inner, flags, QString::fromStdString(input.displayText()), &used);
  }
  if (!input.hasFocus()) return;

  // The caret follows the end of the text: editing happens only there.
  const QFontMetricsF metrics(font);
  const double caretX = empty ? inner.left() : used.right();
  const double caretBottom = empty ? inner.top() + metrics.height() : used.bottom();
  const double top = input.isMultiline() ? caretBottom - metrics.height()
                                         : inner.center().y() - metrics.height() / 2;
  painter.setPen(QPen(QColor(0, 122, 255), 1.5));
  painter.drawLine(QPointF(caretX + 1, top), QPointF(caretX + 1, top + metrics.height()));
}

}  // namespace qmv::engine
