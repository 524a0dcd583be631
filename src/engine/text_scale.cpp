/*
 * Checks percentages against kTextSizeSteps and reads them from text, giving nothing for a number
 * outside that list.
 */
#include "engine/text_scale.h"

#include <algorithm>
#include <charconv>

namespace qmv::engine {

bool isTextSizeStep(int percent) {
  return std::find(kTextSizeSteps.begin(), kTextSizeSteps.end(), percent) != kTextSizeSteps.end();
}

std::optional<int> parseTextSizeStep(std::string_view text) {
  int percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  // from_chars stops at the first non-digit, so "100%" parses as 100 and only the end check
  // refuses it.
  if (error != std::errc() || end != text.data() + text.size() || !isTextSizeStep(percent)) {
    return std::nullopt;
  }
  return percent;
}

}  // namespace qmv::engine
