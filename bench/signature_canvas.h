#pragma once

#include <memory>

#include "drawing/drawing_canvas.h"
#include "engine/qt/headless_platform.h"
#include "signature_trace.h"

namespace qmv::bench {

// The signature screen's canvas on the tall iOS profile, which the trace's samples reach scaled
// into it.
class SignatureCanvas {
 public:
  SignatureCanvas();

  void touch(engine::TouchPhase phase, double traceX, double traceY);
  engine::HeadlessPlatform& phone() { return phone_; }
  drawing::DrawingCanvas& canvas() { return *canvas_; }

 private:
  struct NoHost : drawing::DrawingHost {
    void drawingBegan() override {}
    void setSaveButton() override {}
    nlohmann::json returnLoc() const override { return nlohmann::json::object(); }
  };

  NoHost host_;
  engine::HeadlessPlatform phone_;
  TracePlacement placement_;
  std::unique_ptr<drawing::DrawingCanvas> canvas_;
};

}  // namespace qmv::bench
