#pragma once

#include <string>
#include <vector>

class QImage;

namespace qmv::testing {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The contrast ratio of two colours as the accessibility guidelines define it: (L1 + 0.05) /
// (L2 + 0.05) of their relative luminances, the lighter first; 1 to 21.
double contrastRatio(const Rgb& a, const Rgb& b);

// What the pixels of one text's box say: the background is the colour most of the box shows,
// the text's colour the pixel that stands out from it the most (a glyph's core, which anti-aliasing
// leaves at the full colour).
struct MeasuredText {
  Rgb text;
  Rgb background;
  double ratio = 1;
};
MeasuredText measureText(const QImage& image, int x, int y, int width, int height);

// The least contrast a text of this size needs: 3:1 from 18 points, 4.5:1 below.
double neededContrast(double points);

// One text of a tour screenshot that falls short, with what was measured.
struct ContrastMiss {
  std::string screenshot;
  std::string text;
  double points = 0;
  MeasuredText measured;
};
// Every text listed beside the tour's screenshots in the folder (NN-name.texts.json beside
// NN-name.png) measured against its need.
struct ContrastReport {
  int screenshots = 0;
  int texts = 0;
  std::vector<ContrastMiss> misses;
};
ContrastReport contrastReport(const std::string& folder);

}  // namespace qmv::testing
