#include "signature_canvas.h"

#include "goals.h"

namespace qmv::bench {
namespace {

// The signature screen's canvas: 0.8625 of the screen's width, 26/45 of that high, centred.
constexpr double kCanvasShare = 0.8625;
constexpr double kCanvasAspect = 26.0 / 45.0;

}  // namespace

SignatureCanvas::SignatureCanvas() : phone_(sourceDir() + "/assets", "iphone") {
  engine::Stage& stage = phone_.stage();
  const double width = stage.contentWidth() * kCanvasShare;
  const double height = width * kCanvasAspect;
  const double centreX = stage.contentWidth() / 2;
  const double centreY = stage.contentHeight() / 2;
  canvas_ = std::make_unique<drawing::DrawingCanvas>(
      stage.root(), drawing::DrawingOptions{engine::colors::black, width, height}, host_);
  canvas_->group().setPosition(centreX, centreY);
  scale_ = width / kTraceWidth;
  left_ = centreX - width / 2;
  top_ = centreY - kTraceHeight * scale_ / 2;
}

void SignatureCanvas::touch(engine::TouchPhase phase, double traceX, double traceY) {
  phone_.stage().touch(phase, left_ + traceX * scale_, top_ + traceY * scale_);
}

}  // namespace qmv::bench
