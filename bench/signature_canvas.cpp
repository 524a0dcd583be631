/*
 * Builds a drawing canvas on a headless phone's stage and feeds it trace samples as stage touches,
 * mapped by a placement made from the same bounds the canvas gets.
 */
#include "signature_canvas.h"

#include "goals.h"

namespace qmv::bench {
namespace {

// The signature screen's canvas: 0.8625 of the screen's width, 26/45 of that high, centred.
constexpr double kCanvasShare = 0.8625;
constexpr double kCanvasAspect = 26.0 / 45.0;

engine::Bounds centredCanvas(const engine::Stage& stage) {
  const double width = stage.contentWidth() * kCanvasShare;
  const double height = width * kCanvasAspect;
  return {(stage.contentWidth() - width) / 2, (stage.contentHeight() - height) / 2, width, height};
}

}  // namespace

SignatureCanvas::SignatureCanvas()
    : phone_(sourceDir() + "/assets", "iphone"), placement_(centredCanvas(phone_.stage())) {
  engine::Stage& stage = phone_.stage();
  const engine::Bounds area = centredCanvas(stage);
  canvas_ = std::make_unique<drawing::DrawingCanvas>(
      stage.root(), drawing::DrawingOptions{engine::colors::black, area.width, area.height}, host_);
  // The bounds give a corner, so half the size is added to reach the middle: on a stage 400 wide,
  // 27.5 + 345 / 2 = 200.
  canvas_->group().setPosition(area.x + area.width / 2, area.y + area.height / 2);
}

void SignatureCanvas::touch(engine::TouchPhase phase, double traceX, double traceY) {
  const engine::Point at = placement_.at(traceX, traceY);
  phone_.stage().touch(phase, at.x, at.y);
}

}  // namespace qmv::bench
