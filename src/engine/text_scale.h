#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qmv::engine {

// The sizes a reader may choose for every text of the app, in percent of the size a screen
// designs its texts at. Five steps, not a free number: each step is one the screens are laid out
// and tested at.
inline constexpr std::array<int, 5> kTextSizeSteps{100, 125, 150, 175, 200};
inline constexpr int kPlainTextSize = 100;

bool isTextSizeStep(int percent);
// A step written as its whole number ("150"), or nothing.
std::optional<int> parseTextSizeStep(std::string_view text);
// The factor a screen multiplies its font sizes and the room around them by.
inline double textScaleOf(int percent) { return percent / 100.0; }

}  // namespace qmv::engine
