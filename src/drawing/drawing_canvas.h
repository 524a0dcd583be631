#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "drawing/stroke_geometry.h"
#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/graphics.h"

namespace qmv::drawing {

struct DrawingOptions {
  engine::Color color;  // the pen, fixed for the canvas's life
  // The touch area; the screen's content size when not given.
  std::optional<double> width;
  std::optional<double> height;
};

// The screen that hosts the canvas, the signature screen.
class DrawingHost {
 public:
  virtual ~DrawingHost() = default;
  // Both run, in this order, for every batch the pen draws.
  virtual void drawingBegan() = 0;
  virtual void setSaveButton() = 0;
  // The position the host last learnt (`latitude`, `longitude`), for the signature's record.
  virtual nlohmann::json returnLoc() const = 0;
};

// The signing surface `drawing`: a white touch area with a signature line, and the ink. The ink
// lies in a layer of its own on top of the screen, in screen coordinates, so it stays exactly under
// the finger wherever the host puts the canvas, and it can be rendered alone into the signature
// image. The host clears it before it leaves the screen.
class DrawingCanvas : private StrokeSink {
 public:
  static constexpr const char* kPenTexture = "pen_pattern.png";

  DrawingCanvas(engine::Group& parent, const DrawingOptions& options, DrawingHost& host);
  ~DrawingCanvas() override;
  DrawingCanvas(const DrawingCanvas&) = delete;
  DrawingCanvas& operator=(const DrawingCanvas&) = delete;

  // The host places the canvas by its centre.
  engine::Group& group() const { return *group_; }
  const engine::Group& strokeLayer() const { return *strokeLayer_; }
  // Everything ever drawn on this canvas, also what cleanDraw() took away.
  const std::optional<DrawingBounds>& drawingBounds() const { return geometry_.bounds(); }

  // Takes the ink away; the pen's state and the bounds stay.
  void cleanDraw();
  // The ink alone, spanning at least the drawing bounds, at the phone's full pixel resolution, as
  // a job that draws and writes it away from the loop. The ink leaves the canvas for the job, as
  // with cleanDraw().
  engine::PngJob takeStrokesAsPng();

 private:
  bool handleTouch(const engine::TouchEvent& event);
  bool insideTouchArea(const engine::TouchEvent& event) const;
  void newStrokeLayer(engine::Stage& stage);
  void keepStrokeLayerOnTop();
  void batchBegins() override;
  void circle(Vector2D centre, double radius) override;
  void quad(const StrokeQuad& quad) override;

  DrawingHost& host_;
  engine::Color color_;
  engine::Group* group_;
  engine::DisplayObject* touchArea_;
  engine::Group* strokeLayer_;
  // The host's screen may take the canvas's objects away before the canvas goes.
  std::weak_ptr<engine::DisplayObject> touchAreaAlive_;
  std::weak_ptr<engine::DisplayObject> strokeLayerAlive_;
  StrokeGeometry geometry_;
};

}  // namespace qmv::drawing
