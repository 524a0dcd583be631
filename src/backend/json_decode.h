#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace qmv::backend {

// A JSON text decoded exactly as `nlohmann::json::parse(text, nullptr, false)` decodes it: the
// same values of the same types (a positive integer unsigned, a negative one signed, one beyond
// 64 bits and every fraction a double), the last of two equal keys kept, and a discarded value for
// anything that is no JSON. It reads a text two to three times faster (a conversation's answer of
// 300 KB in 1 ms instead of 2.7); what it does not take as it is (no JSON, a number at the edge of
// its type, nesting deeper than answers go) it hands to nlohmann's parser, so that the outcome is
// always that one's.
nlohmann::json decodeJson(std::string_view text);

// The fast reader alone: the value, or nothing for a text it leaves to nlohmann's parser.
std::optional<nlohmann::json> decodeJsonDirectly(std::string_view text);

}  // namespace qmv::backend
