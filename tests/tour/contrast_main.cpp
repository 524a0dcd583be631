// qmv_tour_contrast DIR: every text beside the tour's screenshots in DIR (./qmv tour DIR) measured
// from the drawn pixels against what is behind it; lists each that falls short and fails then.
#include <cstdio>

#include "support/text_contrast.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qmv_tour_contrast DIR\n");
    return 2;
  }
  const auto report = qmv::testing::contrastReport(argv[1]);
  for (const auto& miss : report.misses) {
    const auto& m = miss.measured;
    std::printf("%s: %.2f:1 (needs %.1f:1, %.1f pt) rgb(%d, %d, %d) on rgb(%d, %d, %d): %s\n",
                miss.screenshot.c_str(), m.ratio, qmv::testing::neededContrast(miss.points),
                miss.points, m.text.r, m.text.g, m.text.b, m.background.r, m.background.g,
                m.background.b, miss.text.substr(0, 60).c_str());
  }
  std::printf("%d screenshots, %d texts measured, %zu short of their contrast\n",
              report.screenshots, report.texts, report.misses.size());
  // A folder without texts to measure proves nothing.
  return report.texts > 0 && report.misses.empty() ? 0 : 1;
}
