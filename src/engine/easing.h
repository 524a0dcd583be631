#pragma once

namespace qmv::engine {

enum class Easing { Linear, OutBack, OutCubic };

// Progress along the curve for t from 0 to 1; every curve starts at 0 and ends exactly at 1.
double ease(Easing easing, double t);

}  // namespace qmv::engine
