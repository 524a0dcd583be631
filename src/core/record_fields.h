#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qmv::core {

// Readers of one field of a record (the profile, a backend record, scene parameters). A record
// written by another hand may hold a field in another type; these readers never throw and read
// anything they do not understand as the field's default.

// Ids reach the app as numbers or as numeric text, depending on who wrote the record; anything
// else reads as 0, which no person has.
long long readId(const nlohmann::json& value);
long long readId(const nlohmann::json& record, std::string_view field);

// A text field, or "" when it is missing or not text.
std::string readText(const nlohmann::json& record, std::string_view field);
// The same text without a copy, valid while the record is unchanged.
std::string_view readTextView(const nlohmann::json& record, std::string_view field);

// A yes/no field, true only when it says yes in one of the forms that other writers use: the
// boolean true, the number 1 or the text "true". Everything else reads as false: false, 0,
// "false", other numbers and texts, null, a missing field. Reading unknown values as false keeps
// the default that every flag of the app has.
bool readFlag(const nlohmann::json& record, std::string_view field);

}  // namespace qmv::core
