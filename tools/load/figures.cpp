/*
 * Formats a run's figures for standard output and folds their goals into one verdict: a whole
 * value prints without decimals and others with one, so 12.0 shows as 12 and 12.34 as 12.3.
 */
#include "figures.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace qmv::load {

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << value;
  return text.str();
}

bool printFigures(const std::vector<Figure>& figures) {
  bool met = true;
  for (const Figure& f : figures) {
    std::cout << f.name << ": " << fixed(f.value, f.value == std::floor(f.value) ? 0 : 1)
              << (f.unit.empty() ? "" : " " + f.unit) << " (goal " << f.goal << ")"
              << (f.met ? "" : "  MISSED") << "\n";
    met = met && f.met;
  }
  std::cout << std::flush;
  return met;
}

}  // namespace qmv::load
