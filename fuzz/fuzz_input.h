#pragma once

#include <cmath>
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

// The same values of the same types, which nlohmann's == does not ask: it takes 1, 1u and 1.0 for
// one value, -0.0 for 0.0, and no discarded value for another.
inline bool identicalJson(const nlohmann::json& a, const nlohmann::json& b) {
  using Type = nlohmann::json::value_t;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::object:
    case Type::array: {
      if (a.size() != b.size()) return false;
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (a.is_object() && x.key() != y.key()) return false;
        if (!identicalJson(*x, *y)) return false;
      }
      return true;
    }
    case Type::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Type::discarded:
      return true;
    default:
      return a == b;
  }
}

}  // namespace qmv::fuzz
