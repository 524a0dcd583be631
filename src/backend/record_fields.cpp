/*
 * Reads single fields from backend records without throwing on a wrong type. The record overload
 * of readId finds the field and leaves its conversion to the value overload.
 */
#include "backend/record_fields.h"

#include <charconv>
#include <cmath>

namespace qmv::backend {

long long readId(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Infinity and NaN have no integer value and read as 0; a fraction is cut off, so 12.9 gives
    // 12.
    return std::isfinite(d) ? static_cast<long long>(d) : 0;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    long long id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be one number: "42" gives 42, while "42a", " 42", an empty text and a
    // number too large for long long all give 0.
    if (error == std::errc() && end == text.data() + text.size()) return id;
  }
  return 0;
}

long long readId(const nlohmann::json& record, const std::string& field) {
  if (!record.is_object()) return 0;
  const auto it = record.find(field);
  return it == record.end() ? 0 : readId(*it);
}

std::string readText(const nlohmann::json& record, const std::string& field) {
  if (!record.is_object()) return {};
  const auto it = record.find(field);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace qmv::backend
