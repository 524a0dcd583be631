/*
 * Checks contrastRatio, neededContrast and measureText against known colour pairs and a small
 * drawn picture. The two measuring tests share that picture and differ in the box they pass, so
 * the box alone decides which stroke counts as text.
 */
#include "support/text_contrast.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qmv::testing {
namespace {

TEST(TextContrastTest, RatiosFollowTheGuidelinesFormula) {
  struct Case {
    Rgb a;
    Rgb b;
    double ratio;
  };
  // Swapping the colours leaves the ratio at 21, and equal colours give 1.
  for (const Case& c : {
           Case{{0, 0, 0}, {255, 255, 255}, 21.0},
           Case{{255, 255, 255}, {0, 0, 0}, 21.0},
           Case{{119, 119, 119}, {119, 119, 119}, 1.0},
           Case{{118, 118, 118}, {255, 255, 255}, 4.54},
           Case{{255, 0, 0}, {255, 255, 255}, 4.0},
       }) {
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01);
  }
  EXPECT_EQ(neededContrast(17.5), 4.5);
  EXPECT_EQ(neededContrast(18), 3.0);
}

// A grey stroke with anti-aliased edges on a light background, beside a black mark outside the
// measured box.
QImage strokeOnBackground() {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(qRgb(240, 240, 240));
  for (int y = 2; y < 8; ++y) {
    image.setPixel(4, y, qRgb(200, 200, 200));
    image.setPixel(5, y, qRgb(150, 150, 150));
    image.setPixel(6, y, qRgb(200, 200, 200));
    image.setPixel(15, y, qRgb(0, 0, 0));
  }
  return image;
}

TEST(TextContrastTest, TheTextIsTheCoreOfItsStrokeAndTheBackgroundWhatMostOfTheBoxShows) {
  // Inside this box the stroke covers 18 of 100 pixels, so the 240 grey is the background.
  const MeasuredText measured = measureText(strokeOnBackground(), 0, 0, 10, 10);
  EXPECT_EQ(measured.background, (Rgb{240, 240, 240}));
  EXPECT_EQ(measured.text, (Rgb{150, 150, 150}));
  EXPECT_NEAR(measured.ratio, contrastRatio({150, 150, 150}, {240, 240, 240}), 1e-9);
  EXPECT_LT(measured.ratio, 4.5);
}

TEST(TextContrastTest, ABoxReachingPastThePictureIsMeasuredWhereItIsDrawn) {
  // Of x 12 to 31 only 12 to 19 lie on the picture, where the mark at x 15 remains.
  const MeasuredText measured = measureText(strokeOnBackground(), 12, -5, 20, 20);
  EXPECT_EQ(measured.text, (Rgb{0, 0, 0}));
  EXPECT_GT(measured.ratio, 15);
}

}  // namespace
}  // namespace qmv::testing
