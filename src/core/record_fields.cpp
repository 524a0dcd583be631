/*
 * Reads single fields out of JSON records whose types may vary. Lookups by name go through
 * fieldOf, which folds "not an object" and "no such field" into one null pointer, and each reader
 * then tests the value's type before taking it, since a mismatched get would throw.
 */
#include "core/record_fields.h"

#include <charconv>

namespace qmv::core {
namespace {

// The records' keys compare with a view, so a lookup builds no key string.
const nlohmann::json* fieldOf(const nlohmann::json& record, std::string_view field) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(field);
  return it == record.end() ? nullptr : &*it;
}

}  // namespace

long long readId(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    // The fraction is dropped, so 12.9 reads as 12; NaN fails both comparisons and gives 0.
    const double d = value.get<double>();
    // Beyond the range of long long the conversion is undefined; no id is that large.
    return d > -0x1p63 && d < 0x1p63 ? static_cast<long long>(d) : 0;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    long long id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be used up: "42" reads as 42, while "42a", " 42" and "" give 0.
    if (error == std::errc() && end == text.data() + text.size()) return id;
  }
  return 0;
}

long long readId(const nlohmann::json& record, std::string_view field) {
  const nlohmann::json* value = fieldOf(record, field);
  return value ? readId(*value) : 0;
}

std::string readText(const nlohmann::json& record, std::string_view field) {
  return std::string(readTextView(record, field));
}

std::string_view readTextView(const nlohmann::json& record, std::string_view field) {
  const nlohmann::json* value = fieldOf(record, field);
  return value && value->is_string() ? std::string_view(value->get_ref<const std::string&>())
                                     : std::string_view();
}

bool readFlag(const nlohmann::json& record, std::string_view field) {
  const nlohmann::json* value = fieldOf(record, field);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // The comparison is by numeric value, so 1.0 counts as yes too.
  if (value->is_number()) return *value == 1;
  return value->is_string() && value->get_ref<const std::string&>() == "true";
}

}  // namespace qmv::core
