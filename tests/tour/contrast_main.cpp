// qmv_tour_contrast DIR: every text beside the tour's screenshots in DIR (./qmv tour DIR) measured
// from the drawn pixels against what is behind it; lists each that falls short and fails then.
#include <cstdio>

#include "support/text_contrast.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qmv_tour_contrast DIR\n");
    return 2;
  }
  int checked = 0;
  const auto misses = qmv::testing::contrastMisses(argv[1], checked);
  for (const auto& miss : misses) {
    const auto& m = miss.measured;
    std::printf("%s: %.2f:1 (needs %.1f:1, %.1f pt) rgb(%d, %d, %d) on rgb(%d, %d, %d): %s\n",
                miss.screenshot.c_str(), m.ratio, qmv::testing::neededContrast(miss.points),
                miss.points, m.text.r, m.text.g, m.text.b, m.background.r, m.background.g,
                m.background.b, miss.text.substr(0, 60).c_str());
  }
  std::printf("%d screenshots, %zu texts short of their contrast\n", checked, misses.size());
  return checked > 0 && misses.empty() ? 0 : 1;
}
