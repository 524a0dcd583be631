#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace qmv::engine {

class DisplayObject;
class Group;

// The painting of a group that keeps its painting (Group::setKeepsPainting): its children painted
// once into an image of the painter's device, each frame painting only the children added since,
// then the image. A new device size or transform, or children taken away, paint it afresh.
class PaintedLayer {
 public:
  using PaintChild = std::function<void(QPainter&, const DisplayObject&)>;

  // Whether this layer holds the painting of `group` (and not of one gone before at its address).
  bool holds(const Group& group) const;
  bool expired() const { return group_.expired(); }
  void paint(QPainter& painter, const Group& group, const PaintChild& paintChild);

 private:
  void restart(const Group& group, QSize size, const QTransform& transform);
  void markInked(QRect reach);
  // Only the tiles that hold ink: most of a screenful stays clear, and a signature's strokes
  // leave most of its box clear too.
  void drawInked(QPainter& painter) const;

  // Device pixels. A stroke a few pixels wide leaves most of a larger tile clear, and every frame
  // blends all of each inked tile again.
  static constexpr int kTile = 16;

  std::weak_ptr<const DisplayObject> group_;
  QImage image_;
  QTransform transform_;
  std::size_t painted_ = 0;
  const DisplayObject* lastPainted_ = nullptr;
  std::vector<bool> inked_;  // by tile, row after row: what the painted children may cover
  int columns_ = 0;
};

}  // namespace qmv::engine
