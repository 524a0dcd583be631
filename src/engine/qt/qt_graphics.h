#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/graphics.h"
#include "engine/qt/decoded_image_cache.h"
#include "engine/qt/glyph_cache.h"
#include "engine/qt/painted_layer.h"

class QPainter;

namespace qmv::engine {

class Stage;
class Image;
class TexturedQuad;
class TextInput;

// The display tree drawn with QPainter. Images come from the asset folder and are kept once
// loaded; a missing one is reported once and drawn as a placeholder. An image prepared is decoded
// on Qt's thread pool meanwhile, so that the images of a new screen decode side by side.
class QtGraphics : public Graphics {
 public:
  explicit QtGraphics(std::filesystem::path assetDir);
  ~QtGraphics() override;
  // From now on the asset folder's images are kept decoded in `folder` and read from there.
  void keepDecodedImagesIn(std::filesystem::path folder);
  // The asset folder's images as the build decoded them into `folder` (tools/prepare_images),
  // read before any kept in the cache, so that a start with an empty cache maps them as well.
  void readPreparedImagesFrom(std::filesystem::path folder);

  Size measureText(const std::string& text, const TextStyle& style, double wrapWidth) override;
  std::unique_ptr<TextLayout> layoutText(const std::string& text, const TextStyle& style,
                                         double wrapWidth) override;
  Bounds caretBox(const std::string& text, const TextStyle& style, double wrapWidth,
                  std::size_t index) override;
  std::size_t caretIndexAt(const std::string& text, const TextStyle& style, double wrapWidth,
                           Point point) override;
  std::vector<Bounds> rangeBoxes(const std::string& text, const TextStyle& style, double wrapWidth,
                                 std::size_t start, std::size_t end) override;
  std::optional<Size> imageSize(const std::string& file) override;
  void prepareImage(const std::string& file) override;
  bool writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                double pixelRatio, std::optional<Color> background,
                const std::filesystem::path& path) override;
  PngJob pngJob(std::shared_ptr<const DisplayObject> object, Point origin, Size contentSize,
                double pixelRatio) override;

  // Draws the whole stage in content coordinates: the painter's transform does the scaling.
  void paintStage(QPainter& painter, const Stage& stage);
  // One frame of a window (`window` in the painter's pixels) that shows the stage `scale` times
  // its content size with its top left corner at `offset`: black bars where the stage leaves the
  // window uncovered, then the stage with the render hints.
  void paintWindow(QPainter& painter, const QRect& window, const Stage& stage, double scale,
                   QPointF offset);
  // The hints of every window frame and picture, so that both show the same pixels.
  static void setRenderHints(QPainter& painter);

 private:
  const QImage* image(const std::string& file);
  bool keepsDecoded(const std::string& file) const;
  // The asset's pixels as the build prepared them or as an earlier run kept them, or a null image.
  QImage keptImage(const std::string& file) const;
  // The file decoded as it stands (and kept, for an asset), on whatever thread calls it.
  std::function<QImage()> decoding(const std::string& file) const;
  // The asset multiplied by a tint, made once per file and tint: a signature repaints thousands
  // of quads of one pen texture in one colour.
  const QImage& tintedImage(const std::string& file, const QImage& source, const Color& tint);
  // The image's part, tinted, as drawn over `size` device pixels: made once per size, or mapped
  // from an earlier run's.
  const QImage& drawnImage(const Image& image, const QImage& tinted, const QRectF& part,
                           QSize size);
  struct Placed {
    const DisplayObject* object;
    Point origin;  // of the object's parent space, in content coordinates
  };
  QImage picture(const std::vector<Placed>& objects, Size contentSize, double pixelRatio,
                 std::optional<Color> background);
  void paintChildren(QPainter& painter, const Group& group);
  void paint(QPainter& painter, const DisplayObject& object);
  void paintImage(QPainter& painter, const Image& image);
  void paintQuad(QPainter& painter, const TexturedQuad& quad);
  void paintTextInput(QPainter& painter, const TextInput& input);

  std::filesystem::path assetDir_;
  std::optional<DecodedImageCache> decodedImages_;
  std::optional<DecodedImageCache> preparedImages_;
  std::map<std::string, QImage> images_;
  std::map<std::string, std::future<QImage>> decoding_;
  std::set<std::string> missing_;
  std::map<std::tuple<std::string, double, double, double>, QImage> tinted_;
  // By file, tint and part, at the last size drawn.
  std::map<std::tuple<std::string, double, double, double, double, double, double, double>, QImage>
      drawn_;
  std::map<const Group*, PaintedLayer> layers_;
  GlyphCache glyphs_;
};

}  // namespace qmv::engine
