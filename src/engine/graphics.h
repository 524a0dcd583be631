#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/text.h"

namespace qmv::engine {

class DisplayObject;

// Draws a picture and writes it as a PNG file, on whatever thread runs it: it owns everything it
// draws with. Gives the bytes written, or nothing when the file could not be written.
using PngJob = std::function<std::optional<std::string>(const std::filesystem::path& path)>;

// What the display tree needs from a drawing system: measuring text and images at once, and
// drawing objects into picture files.
class Graphics {
 public:
  virtual ~Graphics() = default;

  virtual Size measureText(const std::string& text, const TextStyle& style, double wrapWidth) = 0;
  // The same layout, kept: a shown text is laid out once and drawn from it in every frame.
  virtual std::unique_ptr<TextLayout> layoutText(const std::string& text, const TextStyle& style,
                                                 double wrapWidth) = 0;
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
  // An asset that is about to be drawn: the drawing system may start reading it away from the
  // loop, so that the frame that draws it need not wait for all of its decoding.
  virtual void prepareImage(const std::string& /*file*/) {}
  // Draws the objects, in order and where they stand on the stage, into a PNG of
  // contentSize * pixelRatio pixels; without a background the picture is transparent elsewhere.
  virtual bool writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                        double pixelRatio, std::optional<Color> background,
                        const std::filesystem::path& path) = 0;
  // What writePng would draw of one object whose parent space starts at `origin`, as a job that
  // may run away from the loop. The object must not change any more; the job keeps it alive.
  virtual PngJob pngJob(std::shared_ptr<const DisplayObject> object, Point origin, Size contentSize,
                        double pixelRatio) = 0;
};

}  // namespace qmv::engine
