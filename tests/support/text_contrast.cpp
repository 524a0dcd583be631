/*
 * Measures how well texts stand out in screenshots. contrastReport() pairs each list of texts with
 * its image, has measureText() estimate text and background colour from the pixels of each box,
 * and records a miss where the ratio is below neededContrast(). The estimate rests on the
 * background filling more pixels of the box than any other single colour.
 */
#include "support/text_contrast.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace qmv::testing {
namespace {

constexpr double kLargeTextPoints = 18;

// Undoes the sRGB curve, as luminance is a sum of linear light: 0 gives 0 and 255 gives 1.
double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& colour) {
  return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b);
}

}  // namespace

// The order of the arguments does not matter. Black and white give 1.05 / 0.05 = 21, equal colours
// 1.
double contrastRatio(const Rgb& a, const Rgb& b) {
  const double first = luminance(a);
  const double second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

MeasuredText measureText(const QImage& image, int x, int y, int width, int height) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  // The box is clipped to the image; one wholly outside leaves no counts and returns the default
  // ratio of 1.
  const int left = std::max(0, x);
  const int top = std::max(0, y);
  const int right = std::min(pixels.width(), x + width);
  const int bottom = std::min(pixels.height(), y + height);
  std::map<QRgb, int> counts;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column)
      ++counts[pixels.pixel(column, row) | 0xff000000u];
  }
  MeasuredText measured;
  if (counts.empty()) return measured;
  // On a tie the first key wins, which is the lowest colour value, so black comes before white.
  const QRgb mostSeen =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  measured.background = {qRed(mostSeen), qGreen(mostSeen), qBlue(mostSeen)};
  measured.text = measured.background;
  for (const auto& [pixel, count] : counts) {
    const Rgb colour{qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const double ratio = contrastRatio(colour, measured.background);
    // The ratio starts at 1, so a box of a single colour keeps its text equal to its background
    // and later counts as a miss.
    if (ratio > measured.ratio) {
      measured.ratio = ratio;
      measured.text = colour;
    }
  }
  return measured;
}

double neededContrast(double points) { return points >= kLargeTextPoints ? 3.0 : 4.5; }

ContrastReport contrastReport(const std::string& folder) {
  ContrastReport report;
  std::vector<std::filesystem::path> lists;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".texts.json")) lists.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the misses come in the same order on each run.
  std::sort(lists.begin(), lists.end());
  for (const auto& list : lists) {
    const std::string stem = list.filename().string();
    // "03-home.texts.json" loses its 11 last characters and becomes "03-home.png".
    const std::string screenshot =
        stem.substr(0, stem.size() - std::string(".texts.json").size()) + ".png";
    const QImage image(QString::fromStdString((list.parent_path() / screenshot).string()));
    // A list without a readable image is left out of the screenshot count as well.
    if (image.isNull()) continue;
    ++report.screenshots;
    const auto texts = nlohmann::json::parse(std::ifstream(list)).at("texts");
    for (const auto& text : texts) {
      if (text.value("disabled", false)) continue;
      const auto& box = text.at("box");
      const QRect drawn =
          QRect(box[0].get<int>(), box[1].get<int>(), box[2].get<int>(), box[3].get<int>())
              .intersected(image.rect());
      if (drawn.isEmpty()) continue;
      ++report.texts;
      const double points = text.at("points").get<double>();
      const MeasuredText measured =
          measureText(image, drawn.x(), drawn.y(), drawn.width(), drawn.height());
      // A ratio of 3.2 is enough at 20 points but a miss at 12.
      if (measured.ratio < neededContrast(points)) {
        report.misses.push_back({screenshot, text.at("text").get<std::string>(), points, measured});
      }
    }
  }
  return report;
}

}  // namespace qmv::testing
