#include "core/blank_text.h"

#include <algorithm>

namespace qmv::core {

bool isBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

}  // namespace qmv::core
