/*
 * Parses a goal's leading comparison and number, leaving the unit and any note after it unread.
 */
#include "goal_check.h"

#include <cerrno>
#include <cstdlib>

namespace qmv::bench {

std::optional<Limit> readLimit(const std::string& goal) {
  Limit limit;
  std::size_t at = 0;
  // Tested before "<", which also matches "<=" and would leave strtod facing "= 30".
  if (goal.rfind("<=", 0) == 0) {
    limit.inclusive = true;
    at = 2;
  } else if (goal.rfind("<", 0) == 0) {
    at = 1;
  } else {
    return std::nullopt;
  }
  const char* start = goal.c_str() + at;
  char* end = nullptr;
  errno = 0;
  limit.value = std::strtod(start, &end);
  if (end == start || errno != 0) return std::nullopt;
  return limit;
}

}  // namespace qmv::bench
