#pragma once

namespace qmv::engine {

// Channels run from 0 to 1, as the screens' colour tables are written.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  static constexpr Color rgb255(int r, int g, int b, double a = 1) {
    return Color{r / 255.0, g / 255.0, b / 255.0, a};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color transparent{0, 0, 0, 0};
// The phone's tint for what can be tapped, and its red for what failed or cannot be undone.
inline constexpr Color systemBlue = Color::rgb255(10, 73, 255);
inline constexpr Color warningRed = Color::rgb255(200, 40, 40);
}  // namespace colors

}  // namespace qmv::engine
