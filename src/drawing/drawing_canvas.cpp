#include "drawing/drawing_canvas.h"

#include <cmath>

#include "engine/shapes.h"
#include "engine/stage.h"

namespace qmv::drawing {

namespace {

constexpr double kSignatureLineInset = 25;
constexpr double kSignatureLineWidth = 5;

// Twice the area of the quad F, H, I, G (shoelace), to leave out ink that would cover nothing.
double doubledArea(const StrokeQuad& q) {
  const Vector2D corners[] = {q.f, q.h, q.i, q.g};
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    const Vector2D& a = corners[k];
    const Vector2D& b = corners[(k + 1) % 4];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::abs(sum);
}

engine::Point toPoint(Vector2D v) { return {v.x, v.y}; }

}  // namespace

DrawingCanvas::DrawingCanvas(engine::Group& parent, const DrawingOptions& options,
                             DrawingHost& host)
    : host_(host), color_(options.color), group_(parent.newGroup()), geometry_(*this) {
  engine::Stage& stage = parent.stage();
  const double width = options.width.value_or(stage.contentWidth());
  const double height = options.height.value_or(stage.contentHeight());

  engine::Rect* area = group_->newRect(0, 0, width, height);
  area->setFillColor(engine::colors::white);
  area->setTouchListener([this](const engine::TouchEvent& event) { return handleTouch(event); });
  touchArea_ = area;
  touchAreaAlive_ = area->weak_from_this();

  engine::Line* line =
      group_->newLine(-width / 2 + kSignatureLineInset, 0, width / 2 - kSignatureLineInset, 0);
  line->setStroke(engine::colors::black, kSignatureLineWidth);

  newStrokeLayer(stage);
}

DrawingCanvas::~DrawingCanvas() {
  if (const auto area = touchAreaAlive_.lock()) area->setTouchListener(nullptr);
  if (const auto layer = strokeLayerAlive_.lock()) layer->removeSelf();
}

void DrawingCanvas::cleanDraw() {
  engine::Stage& stage = strokeLayer_->stage();
  strokeLayer_->removeSelf();
  newStrokeLayer(stage);
}

void DrawingCanvas::newStrokeLayer(engine::Stage& stage) {
  strokeLayer_ = stage.root().newGroup();
  strokeLayer_->setTouchesPassThrough(true);
  // Ink is only ever added, so a frame paints only the newest shapes over what it kept.
  strokeLayer_->setKeepsPainting(true);
  strokeLayerAlive_ = strokeLayer_->weak_from_this();
}

engine::PngJob DrawingCanvas::takeStrokesAsPng() {
  // An invisible frame around everything drawn, so that the picture spans the whole signature.
  if (const auto& box = geometry_.bounds()) {
    engine::Line* frame = strokeLayer_->newLine(box->dMinX, box->dMaxY, box->dMaxX, box->dMaxY);
    frame->append(box->dMaxX, box->dMinY);
    frame->append(box->dMinX, box->dMinY);
    frame->append(box->dMinX, box->dMaxY);
    frame->setStroke(engine::colors::transparent, 1);
  }
  engine::Stage& stage = strokeLayer_->stage();
  engine::PngJob job = stage.takeToPng(*strokeLayer_);
  newStrokeLayer(stage);
  return job;
}

bool DrawingCanvas::handleTouch(const engine::TouchEvent& event) {
  engine::Stage& stage = touchArea_->stage();
  const Vector2D at{event.x, event.y};
  // A finger that leaves the touch area stops inking there, and inks again when it comes back,
  // so no ink lands on the rest of the screen or in the signature image.
  if (!insideTouchArea(event)) {
    if (stage.touchFocus(event.id) == touchArea_) stage.setTouchFocus(nullptr, event.id);
    return false;
  }
  keepStrokeLayerOnTop();
  switch (event.phase) {
    case engine::TouchPhase::Began:
      geometry_.touchBegan(at);
      break;
    case engine::TouchPhase::Moved:
      if (stage.touchFocus(event.id) != touchArea_) stage.setTouchFocus(touchArea_, event.id);
      geometry_.touchMoved(at);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      geometry_.touchEnded(at);
      break;
  }
  return true;
}

bool DrawingCanvas::insideTouchArea(const engine::TouchEvent& event) const {
  return touchArea_->contentBounds().contains({event.x, event.y});
}

void DrawingCanvas::keepStrokeLayerOnTop() {
  // Screens come to the front when they are shown again; the ink must stay above its screen.
  const auto& layers = strokeLayer_->stage().root().children();
  if (layers.empty() || layers.back().get() != strokeLayer_) strokeLayer_->toFront();
}

void DrawingCanvas::batchBegins() {
  host_.drawingBegan();
  host_.setSaveButton();
}

void DrawingCanvas::circle(Vector2D centre, double radius) {
  strokeLayer_->newCircle(centre.x, centre.y, radius)->setFillColor(color_);
}

void DrawingCanvas::quad(const StrokeQuad& quad) {
  if (doubledArea(quad) == 0) return;
  engine::TexturedQuad* ink = strokeLayer_->newTexturedQuad(
      {toPoint(quad.f), toPoint(quad.h), toPoint(quad.i), toPoint(quad.g)}, kPenTexture);
  ink->setTextureRotation(quad.angle);
  ink->setTint(color_);
}

}  // namespace qmv::drawing
