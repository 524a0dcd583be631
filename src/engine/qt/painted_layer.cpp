#include "engine/qt/painted_layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/display_object.h"
#include "engine/shapes.h"

namespace qmv::engine {

namespace {

// Antialiasing reaches a pixel beyond an edge; a whole one more keeps rounding out of the way.
constexpr int kEdgePixels = 2;

// Half a stroke lies outside the points a line or an outlined rect is measured on.
double strokeReach(const DisplayObject& object) {
  switch (object.kind()) {
    case DisplayKind::Line:
      return static_cast<const Line&>(object).strokeWidth() / 2;
    case DisplayKind::Rect:
      return static_cast<const Rect&>(object).strokeWidth() / 2;
    default:
      return 0;
  }
}

// The device pixels a child may paint.
QRect reachOf(const DisplayObject& child, const QTransform& transform) {
  const Bounds box = child.bounds();
  const double reach = strokeReach(child);
  const QRectF area(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach);
  return transform.mapRect(area).toAlignedRect().adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels,
                                                          kEdgePixels);
}

// Fully transparent from memory the system hands out cleared: only the pages that ink reaches
// are ever touched, so the first stroke does not pay for clearing a whole screenful.
QImage clearImage(QSize size) {
  const auto bytesPerLine = static_cast<qsizetype>(size.width()) * 4;
  void* data = std::calloc(static_cast<std::size_t>(bytesPerLine * size.height()), 1);
  if (!data) return QImage();
  return QImage(
      static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine,
      QImage::Format_ARGB32_Premultiplied, [](void* memory) { std::free(memory); }, data);
}

}  // namespace

bool PaintedLayer::holds(const Group& group) const { return group_.lock().get() == &group; }

void PaintedLayer::restart(const Group& group, QSize size, const QTransform& transform) {
  group_ = group.weak_from_this();
  image_ = clearImage(size);
  transform_ = transform;
  painted_ = 0;
  lastPainted_ = nullptr;
  columns_ = (size.width() + kTile - 1) / kTile;
  inked_.assign(static_cast<std::size_t>(columns_ * ((size.height() + kTile - 1) / kTile)), false);
}

void PaintedLayer::markInked(QRect reach) {
  reach &= image_.rect();
  if (reach.isEmpty()) return;
  for (int row = reach.top() / kTile; row <= reach.bottom() / kTile; ++row) {
    for (int column = reach.left() / kTile; column <= reach.right() / kTile; ++column) {
      inked_[static_cast<std::size_t>(row * columns_ + column)] = true;
    }
  }
}

void PaintedLayer::drawInked(QPainter& painter) const {
  const int rows = static_cast<int>(inked_.size()) / std::max(columns_, 1);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns_;) {
      if (!inked_[static_cast<std::size_t>(row * columns_ + column)]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns_ && inked_[static_cast<std::size_t>(row * columns_ + column)]) {
        ++column;
      }
      const QRect run =
          QRect(first * kTile, row * kTile, (column - first) * kTile, kTile) & image_.rect();
      painter.drawImage(run.topLeft(), image_, run);
    }
  }
}

void PaintedLayer::paint(QPainter& painter, const Group& group, const PaintChild& paintChild) {
  const QPaintDevice& device = *painter.device();
  const qreal ratio = device.devicePixelRatioF();
  const QSize size(static_cast<int>(std::lround(device.width() * ratio)),
                   static_cast<int>(std::lround(device.height() * ratio)));
  const QTransform transform = painter.deviceTransform();
  const auto& children = group.children();
  if (children.empty() && !holds(group)) return;  // nothing yet to keep
  const bool unchangedBefore = painted_ <= children.size() &&
                               (painted_ == 0 || children[painted_ - 1].get() == lastPainted_);
  if (!holds(group) || image_.size() != size || transform_ != transform || !unchangedBefore) {
    restart(group, size, transform);
  }
  if (image_.isNull()) {  // no memory for the layer: painted as any group is
    for (const auto& child : children) paintChild(painter, *child);
    return;
  }
  if (painted_ < children.size()) {
    QPainter layer(&image_);
    layer.setRenderHints(painter.renderHints());
    layer.setTransform(transform_);
    for (; painted_ < children.size(); ++painted_) {
      const DisplayObject& child = *children[painted_];
      paintChild(layer, child);
      markInked(reachOf(child, transform_));
    }
    lastPainted_ = children.back().get();
  }
  painter.save();
  painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  drawInked(painter);
  painter.restore();
}

}  // namespace qmv::engine
