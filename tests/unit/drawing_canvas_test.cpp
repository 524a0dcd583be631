/*
 * Draws signatures by sending touches to a canvas on a headless phone, and checks the ink both as
 * shapes and as pixels. Touches inside the area add shapes to a stroke layer that lies directly on
 * the stage's root, not within the canvas's group. Taking the strokes hands that layer to a job,
 * which writes it as a picture, and the canvas goes on with a new layer. Positions are in points;
 * the pictures have three pixels to the point. Painting the current ink afresh for comparison must
 * therefore come before the strokes are taken.
 */
#include "drawing/drawing_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "engine/shapes.h"
#include "support/temp_dir.h"

namespace qmv::drawing {
namespace {

using engine::TouchPhase;

// Keeps the calls in order, so a test can check that the beginning is told before the button is
// set.
struct FakeHost : DrawingHost {
  std::vector<std::string> calls;
  void drawingBegan() override { calls.push_back("drawingBegan"); }
  void setSaveButton() override { calls.push_back("setSaveButton"); }
  nlohmann::json returnLoc() const override { return nlohmann::json::object(); }
};

constexpr engine::Color kPen{0.2, 0.3, 0.4, 1};

// The cast is not checked, so T must be the class that goes with `kind`. Looks at direct children
// alone.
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

  // The first point begins the touch and the last ends it, so two points send no move at all, and
  // the list must not be empty.
  void stroke(const std::vector<engine::Point>& points) {
    engine::Stage& stage = phone.stage();
    stage.touch(TouchPhase::Began, points.front().x, points.front().y);
    for (std::size_t k = 1; k + 1 < points.size(); ++k) {
      stage.touch(TouchPhase::Moved, points[k].x, points[k].y);
    }
    stage.touch(TouchPhase::Ended, points.back().x, points.back().y);
  }

  std::size_t inkCount() const { return canvas->strokeLayer().numChildren(); }
  // The ink's picture, drawn and written where the screen's worker would.
  bool takeStrokesTo(const std::filesystem::path& path) {
    // Runs the job at once. The ink has left the canvas before the job starts to write.
    return canvas->takeStrokesAsPng()(path).has_value();
  }

  void signLoops(const std::function<void(int part)>& frame);
  void renderInkAfresh(const std::filesystem::path& path);

  qmv::testing::TempDir dir;
  engine::HeadlessPlatform phone{std::string(QMV_SOURCE_DIR) + "/assets", "iphone"};
  FakeHost host;
  engine::Group* screen = nullptr;
  // Declared last, so it goes first, while the host and the stage it uses are still there.
  std::unique_ptr<DrawingCanvas> canvas;
};

TEST_F(DrawingCanvasTest, IsAWhiteTouchAreaWithASignatureLineAndInkInALayerOfItsOwn) {
  const engine::Group& group = canvas->group();
  ASSERT_EQ(group.numChildren(), 2u);
  const auto& area = static_cast<const engine::Rect&>(group.child(0));
  EXPECT_EQ(area.fillColor(), engine::colors::white);
  // Centre less half the size: 160 - 138 = 22 and 400 - 79.75 = 320.25. The line below keeps 25
  // from either side, from 47 to 273.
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
  // A circle of radius 3 around the touch: 100 - 3 here and 380 - 3 below.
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
    // The limit is 1 beyond 110, which is halfway between the last two touches: the quads do not
    // reach 120.
    EXPECT_LE(quad->contentBounds().x + quad->contentBounds().width, 111);
  }
}

TEST_F(DrawingCanvasTest, AFingerOutsideTheTouchAreaLeavesNoInkThereAndInksAgainOnReturn) {
  engine::Stage& stage = phone.stage();
  stage.touch(TouchPhase::Began, 100, 400);
  stage.touch(TouchPhase::Moved, 120, 400);
  const std::size_t inside = inkCount();
  // The canvas covers y 320.25 to 479.75, so the moves to 200 and 190 lie outside.
  stage.touch(TouchPhase::Moved, 120, 200);  // above the canvas
  stage.touch(TouchPhase::Moved, 130, 190);
  EXPECT_EQ(inkCount(), inside);

  stage.touch(TouchPhase::Moved, 140, 420);
  stage.touch(TouchPhase::Ended, 160, 420);
  EXPECT_GT(inkCount(), inside);
  // Guards against a stroke joined from the last point outside, (130, 190), to the first one
  // inside.
  for (const auto& ink : canvas->strokeLayer().children()) {
    EXPECT_GE(ink->contentBounds().y, 320) << "ink above the canvas";
  }
}

TEST_F(DrawingCanvasTest, InkStaysAboveItsScreenWhenTheScreenComesToTheFront) {
  screen->toFront();  // what the scene manager does when the screen is shown again
  stroke({{100, 400}, {140, 410}});
  // The last child of the root is painted on top, so the stroke has to bring its layer forward
  // again.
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

  // The reference stays usable after the layer leaves the stage because the job keeps the ink;
  // `picture` must live as long as `taken` is read.
  const engine::Group& taken = canvas->strokeLayer();
  const engine::PngJob picture = canvas->takeStrokesAsPng();  // keeps the ink it draws
  EXPECT_FALSE(taken.isOnStage());
  EXPECT_EQ(inkCount(), 0u) << "a new layer takes the next ink";
  ASSERT_TRUE(picture(dir.path() / "saveBtn.png"));
  const auto frames = shapesOf<engine::Line>(taken, engine::DisplayKind::Line);
  // An invisible line around the bounds of both strokes: it widens the layer although the ink
  // itself was cleaned.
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
  ASSERT_TRUE(takeStrokesTo(path));

  const QImage image(QString::fromStdString(path.string()));
  ASSERT_EQ(image.width(), 960);
  ASSERT_EQ(image.height(), 2079);
  // Point (120, 400) lies on the stroke. Below, (60, 360) is inside the white area, and (250, 400)
  // is on the signature line but past the ink's end near 180, so both must be transparent.
  const QColor ink = image.pixelColor(120 * 3, 400 * 3);
  EXPECT_EQ(ink.alpha(), 255);
  EXPECT_LT(ink.lightness(), 128);
  // Neither the canvas's white nor the signature line is in the picture.
  EXPECT_EQ(image.pixelColor(60 * 3, 360 * 3).alpha(), 0);
  EXPECT_EQ(image.pixelColor(250 * 3, 400 * 3).alpha(), 0);
}

// The pixels of a picture written to `path`, as 32-bit words.
std::vector<QRgb> pixelsOf(const std::filesystem::path& path) {
  const QImage image =
      QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
  std::vector<QRgb> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    pixels.insert(pixels.end(), line, line + image.width());
  }
  return pixels;
}

// A long signature of loops, with a frame painted after each part, so that the kept ink grows
// frame by frame.
void DrawingCanvasTest::signLoops(const std::function<void(int part)>& frame) {
  // The points stay on the canvas: y runs within 340 and 460, and x from about 25 to 288, inside
  // 22 to 298.
  for (int part = 0; part < 6; ++part) {
    std::vector<engine::Point> points;
    for (int k = 0; k < 300; ++k) {
      const double t = k * 0.05;
      points.push_back(
          {40 + part * 40 + t * 2 + 18 * std::cos(t * 1.7), 400 + 60 * std::sin(t * 0.9 + part)});
    }
    stroke(points);
    frame(part);
  }
  // Guards the comparisons that follow: with little ink they would prove nothing.
  ASSERT_GT(inkCount(), 1000u);
}

// The signature image of the ink as it is now, painted shape by shape as before ink was kept.
void DrawingCanvasTest::renderInkAfresh(const std::filesystem::path& path) {
  // strokeLayer() gives read-only access, hence the cast. With keeping off, the shapes are painted
  // one by one; it is turned on again for whatever is painted next.
  auto& layer = const_cast<engine::Group&>(canvas->strokeLayer());
  layer.setKeepsPainting(false);
  ASSERT_TRUE(phone.stage().renderToPng(layer, path));
  layer.setKeepsPainting(true);
}

TEST_F(DrawingCanvasTest, KeptInkPaintsTheSamePicturesAsInkPaintedAfreshEachTime) {
  engine::Stage& stage = phone.stage();
  signLoops([&](int part) {
    ASSERT_TRUE(stage.saveScreenshot(dir.path() / ("frame" + std::to_string(part) + ".png")));
  });
  const auto keptScreen = dir.path() / "keptScreen.png";
  // No ink was added since the last frame, so this one can be painted wholly from what was kept.
  ASSERT_TRUE(stage.saveScreenshot(keptScreen));
  auto& layer = const_cast<engine::Group&>(canvas->strokeLayer());
  layer.setKeepsPainting(false);
  const auto freshScreen = dir.path() / "freshScreen.png";
  ASSERT_TRUE(stage.saveScreenshot(freshScreen));
  layer.setKeepsPainting(true);
  const auto fresh = dir.path() / "fresh.png";
  renderInkAfresh(fresh);
  // The screenshots painted the ink at the picture's own pixels: the picture takes it from there.
  const auto kept = dir.path() / "kept.png";
  ASSERT_TRUE(takeStrokesTo(kept));

  const auto keptPixels = pixelsOf(kept);
  // 320 x 693 points at 3 pixels each. The check also stops two unreadable files, which give no
  // pixels, from counting as equal.
  ASSERT_EQ(keptPixels.size(), 960u * 2079u);
  EXPECT_TRUE(keptPixels == pixelsOf(fresh)) << "the signature image";
  const auto screenKept = pixelsOf(keptScreen);
  const auto screenFresh = pixelsOf(freshScreen);
  ASSERT_EQ(screenKept.size(), screenFresh.size());
  int apart = 0;
  for (std::size_t i = 0; i < screenKept.size(); ++i) {
    // Steps through blue, green, red and alpha. The casts to int come before the subtraction, as
    // an unsigned difference would wrap: 3 - 5 has to count as 2.
    for (int shift : {0, 8, 16, 24}) {
      apart = std::max(apart, std::abs(static_cast<int>((screenKept[i] >> shift) & 0xff) -
                                       static_cast<int>((screenFresh[i] >> shift) & 0xff)));
    }
  }
  // Kept ink is blended onto the canvas once, not shape by shape: edges round a little apart.
  EXPECT_LE(apart, 4) << "the screen, up to the rounding of antialiased edges";

  // The ink went with its picture: the next one shows only what was drawn since.
  stroke({{60, 400}, {100, 400}});
  const auto after = dir.path() / "after.png";
  ASSERT_TRUE(takeStrokesTo(after));
  const auto inked = [](const std::vector<QRgb>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](QRgb p) { return qAlpha(p) > 0; });
  };
  const auto cleaned = pixelsOf(after);
  EXPECT_GT(inked(cleaned), 0);
  // Compares painted area: 40 points of stroke against six parts of loops must come to less than a
  // tenth.
  EXPECT_LT(inked(cleaned) * 10, inked(keptPixels)) << "the old ink is gone";
}

TEST_F(DrawingCanvasTest, InkKeptAtTheWindowsScaleIsDrawnAgainForTheSamePicture) {
  // The simulator's window is smaller than the phone's pixels: what it kept is of no use to the
  // picture, which the job draws anew.
  QImage window(480, 1040, QImage::Format_ARGB32_Premultiplied);
  signLoops([&](int) {
    QPainter painter(&window);
    engine::QtGraphics::setRenderHints(painter);
    // 320 x 693 points at 1.5 make about 480 x 1040 pixels, half the scale of the picture.
    painter.scale(1.5, 1.5);
    phone.graphics().paintStage(painter, phone.stage());
  });
  const auto fresh = dir.path() / "fresh.png";
  renderInkAfresh(fresh);
  const auto kept = dir.path() / "kept.png";
  ASSERT_TRUE(takeStrokesTo(kept));
  EXPECT_TRUE(pixelsOf(kept) == pixelsOf(fresh)) << "the signature image";
}

TEST_F(DrawingCanvasTest, GoingAwayTakesTheInkLayerOffTheStage) {
  stroke({{100, 400}, {140, 410}});
  const std::size_t layers = phone.stage().root().numChildren();
  canvas.reset();
  // The ink layer is a direct child of the root, so removing the screen's content would not take
  // it along; the canvas has to remove it itself.
  EXPECT_EQ(phone.stage().root().numChildren(), layers - 1);
  phone.stage().touch(TouchPhase::Began, 100, 400);  // the touch area no longer answers
}

}  // namespace
}  // namespace qmv::drawing
