#pragma once

#include <QImage>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/graphics.h"
#include "engine/qt/painted_layer.h"

class QPainter;

namespace qmv::engine {

class Stage;
class Image;
class TexturedQuad;
class TextInput;

// The display tree drawn with QPainter. Images come from the asset folder and are kept once
// loaded; a missing one is reported once and drawn as a placeholder.
class QtGraphics : public Graphics {
 public:
  explicit QtGraphics(std::filesystem::path assetDir);

  Size measureText(const std::string& text, const TextStyle& style, double wrapWidth) override;
  Bounds caretBox(const std::string& text, const TextStyle& style, double wrapWidth,
                  std::size_t index) override;
  std::size_t caretIndexAt(const std::string& text, const TextStyle& style, double wrapWidth,
                           Point point) override;
  std::vector<Bounds> rangeBoxes(const std::string& text, const TextStyle& style, double wrapWidth,
                                 std::size_t start, std::size_t end) override;
  std::optional<Size> imageSize(const std::string& file) override;
  bool writePng(const std::vector<const DisplayObject*>& objects, Size contentSize,
                double pixelRatio, std::optional<Color> background,
                const std::filesystem::path& path) override;

  // Draws the whole stage in content coordinates: the painter's transform does the scaling.
  void paintStage(QPainter& painter, const Stage& stage);
  // The hints of every window frame and picture, so that both show the same pixels.
  static void setRenderHints(QPainter& painter);

 private:
  const QImage* image(const std::string& file);
  // The asset multiplied by a tint, made once per file and tint: a signature repaints thousands
  // of quads of one pen texture in one colour.
  const QImage& tintedImage(const std::string& file, const QImage& source, const Color& tint);
  void paintAt(QPainter& painter, const DisplayObject& object);
  void paintChildren(QPainter& painter, const Group& group);
  void paint(QPainter& painter, const DisplayObject& object);
  void paintImage(QPainter& painter, const Image& image);
  void paintQuad(QPainter& painter, const TexturedQuad& quad);
  void paintTextInput(QPainter& painter, const TextInput& input);

  std::filesystem::path assetDir_;
  std::map<std::string, QImage> images_;
  std::set<std::string> missing_;
  std::map<std::tuple<std::string, double, double, double>, QImage> tinted_;
  std::map<const Group*, PaintedLayer> layers_;
};

}  // namespace qmv::engine
