/*
 * Turns progress into a point on the chosen curve; both cubic cases use u = t - 1, which reaches 0
 * at the end.
 */
#include "engine/easing.h"

namespace qmv::engine {

double ease(Easing easing, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const double u = t - 1;
  switch (easing) {
    case Easing::Linear:
      return t;
    case Easing::OutBack: {
      constexpr double s = 1.70158;  // the customary overshoot of about 10%
      // At t = 0.5, u is -0.5 and this gives about 1.088, already past the goal.
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Easing::OutCubic:
      return 1 + u * u * u;
  }
  return t;
}

}  // namespace qmv::engine
