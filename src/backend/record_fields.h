#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qmv::backend {

// Ids reach the app as numbers or as numeric text, depending on who wrote the record; anything
// else reads as 0, which no person has.
long long readId(const nlohmann::json& value);
long long readId(const nlohmann::json& record, const std::string& field);

// A text field, or "" when it is missing or not text.
std::string readText(const nlohmann::json& record, const std::string& field);

}  // namespace qmv::backend
