#include "drawing/drawing_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "engine/shapes.h"
#include "support/temp_dir.h"

namespace qmv::drawing {
namespace {

using engine::TouchPhase;

struct FakeHost : DrawingHost {
  std::vector<std::string> calls;
  void drawingBegan() override { calls.push_back("drawingBegan"); }
  void setSaveButton() override { calls.push_back("setSaveButton"); }
  nlohmann::json returnLoc() const override { return nlohmann::json::object(); }
};

constexpr engine::Color kPen{0.2, 0.3, 0.4, 1};

template <typename T>
std::vector<const T*> shapesOf(const engine::Group& layer, engine::DisplayKind kind) {
  std::vector<const T*> shapes;
  for (const auto& child : layer.children()) {
    if (child->kind() == kind) shapes.push_back(static_cast<const T*>(child.get()));
  }
  return shapes;
}

// The canvas of the signature screen on an iPhone: 276 x 159.5 around the point (160, 400).
class DrawingCanvasTest : public ::testing::Test {
 protected:
  DrawingCanvasTest() {
    qmv::engine::ensureQtApplication();
    screen = phone.stage().root().newGroup();
    canvas = std::make_unique<DrawingCanvas>(*screen, DrawingOptions{kPen, 276, 159.5}, host);
    canvas->group().setPosition(160, 400);
  }

  void stroke(const std::vector<engine::Point>& points) {
    engine::Stage& stage = phone.stage();
    stage.touch(TouchPhase::Began, points.front().x, points.front().y);
    for (std::size_t k = 1; k + 1 < points.size(); ++k) {
      stage.touch(TouchPhase::Moved, points[k].x, points[k].y);
    }
    stage.touch(TouchPhase::Ended, points.back().x, points.back().y);
  }

  std::size_t inkCount() const { return canvas->strokeLayer().numChildren(); }

  qmv::testing::TempDir dir;
  engine::HeadlessPlatform phone{std::string(QMV_SOURCE_DIR) + "/assets", "iphone"};
  FakeHost host;
  engine::Group* screen = nullptr;
  std::unique_ptr<DrawingCanvas> canvas;
};

TEST_F(DrawingCanvasTest, IsAWhiteTouchAreaWithASignatureLineAndInkInALayerOfItsOwn) {
  const engine::Group& group = canvas->group();
  ASSERT_EQ(group.numChildren(), 2u);
  const auto& area = static_cast<const engine::Rect&>(group.child(0));
  EXPECT_EQ(area.fillColor(), engine::colors::white);
  EXPECT_EQ(area.contentBounds(), (engine::Bounds{22, 320.25, 276, 159.5}));
  const auto& line = static_cast<const engine::Line&>(group.child(1));
  EXPECT_EQ(line.strokeWidth(), 5);
  EXPECT_EQ(line.contentBounds(), (engine::Bounds{47, 400, 226, 0}));

  EXPECT_EQ(canvas->strokeLayer().parent(), &phone.stage().root());
  EXPECT_EQ(inkCount(), 0u);
}

TEST_F(DrawingCanvasTest, ATapDrawsADotUnderTheFingerInThePenColourAndTellsTheHost) {
  stroke({{100, 380}, {100, 380}});

  ASSERT_GE(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "drawingBegan");
  EXPECT_EQ(host.calls[1], "setSaveButton");
  const auto dots = shapesOf<engine::Circle>(canvas->strokeLayer(), engine::DisplayKind::Circle);
  ASSERT_FALSE(dots.empty());
  const engine::Bounds dot = dots.front()->contentBounds();
  EXPECT_NEAR(dot.x, 97, 1e-9);
  EXPECT_NEAR(dot.y, 377, 1e-9);
  EXPECT_DOUBLE_EQ(dot.width, 6);
  for (const auto* dot : dots) EXPECT_EQ(dot->fillColor(), kPen);
  // Quads without area are left out.
  EXPECT_TRUE(
      shapesOf<engine::TexturedQuad>(canvas->strokeLayer(), engine::DisplayKind::TexturedQuad)
          .empty());
}

TEST_F(DrawingCanvasTest, StrokesAreTexturedTurnedAndTintedQuads) {
  stroke({{60, 400}, {80, 400}, {100, 400}, {120, 400}});

  const auto quads =
      shapesOf<engine::TexturedQuad>(canvas->strokeLayer(), engine::DisplayKind::TexturedQuad);
  ASSERT_FALSE(quads.empty());
  for (const auto* quad : quads) {
    EXPECT_EQ(quad->textureFile(), "pen_pattern.png");
    EXPECT_EQ(quad->tint(), kPen);
    EXPECT_NEAR(std::abs(quad->textureRotation()), 180, 1e-6);  // pointing back, to the left
    EXPECT_GE(quad->contentBounds().x, 59);
    EXPECT_LE(quad->contentBounds().x + quad->contentBounds().width, 111);
  }
}

TEST_F(DrawingCanvasTest, AFingerOutsideTheTouchAreaLeavesNoInkThereAndInksAgainOnReturn) {
  engine::Stage& stage = phone.stage();
  stage.touch(TouchPhase::Began, 100, 400);
  stage.touch(TouchPhase::Moved, 120, 400);
  const std::size_t inside = inkCount();
  stage.touch(TouchPhase::Moved, 120, 200);  // above the canvas
  stage.touch(TouchPhase::Moved, 130, 190);
  EXPECT_EQ(inkCount(), inside);

  stage.touch(TouchPhase::Moved, 140, 420);
  stage.touch(TouchPhase::Ended, 160, 420);
  EXPECT_GT(inkCount(), inside);
  for (const auto& ink : canvas->strokeLayer().children()) {
    EXPECT_GE(ink->contentBounds().y, 320) << "ink above the canvas";
  }
}

TEST_F(DrawingCanvasTest, InkStaysAboveItsScreenWhenTheScreenComesToTheFront) {
  screen->toFront();  // what the scene manager does when the screen is shown again
  stroke({{100, 400}, {140, 410}});
  EXPECT_EQ(phone.stage().root().children().back().get(), &canvas->strokeLayer());
}

TEST_F(DrawingCanvasTest, CleanDrawTakesTheInkButTheNextImageStillSpansEverythingDrawn) {
  stroke({{40, 350}, {80, 360}, {120, 380}});
  stroke({{200, 420}, {240, 440}, {280, 450}});
  const DrawingBounds before = *canvas->drawingBounds();

  canvas->cleanDraw();
  EXPECT_EQ(inkCount(), 0u);
  ASSERT_TRUE(canvas->drawingBounds());
  EXPECT_EQ(canvas->drawingBounds()->dMinX, before.dMinX);
  EXPECT_EQ(canvas->drawingBounds()->dMaxY, before.dMaxY);

  ASSERT_TRUE(canvas->renderStrokesToPng(dir.path() / "saveBtn.png"));
  const auto frames = shapesOf<engine::Line>(canvas->strokeLayer(), engine::DisplayKind::Line);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->strokeColor().a, 0);
  const engine::Bounds framed = frames[0]->contentBounds();
  EXPECT_DOUBLE_EQ(framed.x, before.dMinX);
  EXPECT_DOUBLE_EQ(framed.y, before.dMinY);
  EXPECT_DOUBLE_EQ(framed.x + framed.width, before.dMaxX);
  EXPECT_DOUBLE_EQ(framed.y + framed.height, before.dMaxY);
}

TEST_F(DrawingCanvasTest, TheImageHoldsTheInkAloneAtTheFullPixelSize) {
  stroke({{60, 400}, {100, 400}, {140, 400}, {180, 400}});
  const auto path = dir.path() / "saveBtn.png";
  ASSERT_TRUE(canvas->renderStrokesToPng(path));

  const QImage image(QString::fromStdString(path.string()));
  ASSERT_EQ(image.width(), 960);
  ASSERT_EQ(image.height(), 2079);
  const QColor ink = image.pixelColor(120 * 3, 400 * 3);
  EXPECT_EQ(ink.alpha(), 255);
  EXPECT_LT(ink.lightness(), 128);
  // Neither the canvas's white nor the signature line is in the picture.
  EXPECT_EQ(image.pixelColor(60 * 3, 360 * 3).alpha(), 0);
  EXPECT_EQ(image.pixelColor(250 * 3, 400 * 3).alpha(), 0);
}

TEST_F(DrawingCanvasTest, GoingAwayTakesTheInkLayerOffTheStage) {
  stroke({{100, 400}, {140, 410}});
  const std::size_t layers = phone.stage().root().numChildren();
  canvas.reset();
  EXPECT_EQ(phone.stage().root().numChildren(), layers - 1);
  phone.stage().touch(TouchPhase::Began, 100, 400);  // the touch area no longer answers
}

}  // namespace
}  // namespace qmv::drawing
