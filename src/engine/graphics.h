#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/text.h"

namespace qmv::engine {

class DisplayObject;

// What the display tree needs from a drawing system: measuring text and images at once, and
// drawing objects into picture files.
class Graphics {
 public:
  virtual ~Graphics() = default;

  virtual Size measureText(const std::string& text, const TextStyle& style, double wrapWidth) = 0;
  // In a text laid out as measureText lays it out: the caret before the byte `index` (its
  // top-left and the height of its line), and the caret place nearest to a point.
  virtual Bounds caretBox(const std::string& text, const TextStyle& style, double wrapWidth,
                          std::size_t index) = 0;
  virtual std::size_t caretIndexAt(const std::string& text, const TextStyle& style,
                                   double wrapWidth, Point point) = 0;
  // The boxes that the bytes from `start` to `end` cover in the same layout, one per line.
  virtual std::vector<Bounds> rangeBoxes(const std::string& text, const TextStyle& style,
                                         double wrapWidth, std::size_t start, std::size_t end) = 0;
  // The pixel size of an asset, or nothing when the file is missing or unreadable.
  virtual std::optional<Size> imageSize(const std::string& file) = 0;
  // Draws the objects, in order and where they stand on the stage, into a PNG of
  // contentSize * pixelRatio pixels; without a background the picture is transparent elsewhere.
  virtual bool writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                        double pixelRatio, std::optional<Color> background,
                        const std::filesystem::path& path) = 0;
};

}  // namespace qmv::engine
