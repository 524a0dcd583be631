#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace qmv::fuzz {

// Two texts from one input: what comes before the first line break and what follows it.
inline std::pair<std::string_view, std::string_view> splitAtLine(std::string_view input) {
  const auto newline = input.find('\n');
  if (newline == std::string_view::npos) return {input, {}};
  return {input.substr(0, newline), input.substr(newline + 1)};
}

// The input as JSON, or a discarded value when it is none.
inline nlohmann::json asJson(std::string_view input) {
  return nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
}

}  // namespace qmv::fuzz
