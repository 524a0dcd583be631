#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "engine/display_object.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_graphics.h"
#include "engine/shapes.h"
#include "engine/stage.h"

namespace qmv::engine {
namespace {

struct Placing {
  const char* name;
  QSize window;
  double scale;
  QPointF offset;
};

// A window frame is the phone's stage on black bars: whatever the window held before, each
// pixel ends as it would with the whole window filled black and the stage painted over it.
TEST(WindowFrame, PaintsTheBarsAndTheStageAsAWholeBlackWindowUnderTheStage) {
  HeadlessPlatform phone(std::string(QMV_SOURCE_DIR) + "/assets", "iphone");
  Stage& stage = phone.stage();
  stage.setBackground(Color::rgb255(240, 240, 240));
  // Edges at fractions of a pixel, where the stage's own edge is blended with the bars.
  Rect* edge = stage.root().newRect(0, 0, stage.contentWidth(), 7.3);
  edge->setAnchor(0, 0);
  edge->setFillColor(Color::rgb255(20, 120, 200));

  const double width = stage.contentWidth();
  const double height = stage.contentHeight();
  const Placing placings[] = {
      {"exactly the stage", QSize(static_cast<int>(width), static_cast<int>(height)), 1, {0, 0}},
      {"bars left and right", QSize(700, 600), 600 / height, {(700 - width * 600 / height) / 2, 0}},
      {"bars above and below", QSize(300, 900), 300 / width, {0, (900 - height * 300 / width) / 2}},
      {"fractional placing", QSize(333, 701), 0.77, {10.4, 3.6}},
  };
  for (const Placing& placing : placings) {
    QImage expected(placing.window, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter painter(&expected);
      painter.fillRect(expected.rect(), Qt::black);
      QtGraphics::setRenderHints(painter);
      painter.translate(placing.offset);
      painter.scale(placing.scale, placing.scale);
      painter.setClipRect(QRectF(0, 0, width, height));
      phone.graphics().paintStage(painter, stage);
    }
    QImage frame(placing.window, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::magenta);  // the window's last frame, which must not show through
    {
      QPainter painter(&frame);
      phone.graphics().paintWindow(painter, frame.rect(), stage, placing.scale, placing.offset);
    }
    EXPECT_TRUE(frame == expected) << placing.name;
  }
}

}  // namespace
}  // namespace qmv::engine
