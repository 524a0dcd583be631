#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace qmv::testing {

// Whether a stored record meets a query's `where`, judged as Parse Server judges it: equality is
// typed (12 is not "12") and an array field equals each of its elements; $gt, $gte, $lt and $lte
// compare numbers with numbers, texts with texts byte by byte and dates by their ISO time; $ne and
// $nin also hold for a missing field; $in, $all and $exists as in Parse; an $or holds when one of
// its wheres does. Throws std::invalid_argument on a condition the fake does not know, so that no
// test passes on a query that the fake only waved through.
bool meetsWhere(const nlohmann::json& record, const nlohmann::json& where);

// The answer to a query on the records: those that meet `where`, sorted by `order` (keys joined by
// commas, "-" for descending, missing values last as Parse on PostgreSQL puts them), after `skip`,
// at most `limit` (100 when none is given, as Parse Server does), and `count` when it is asked
// for. Throws std::invalid_argument like meetsWhere, and on any other parameter.
nlohmann::json answerQuery(const std::vector<nlohmann::json>& records,
                           const nlohmann::json& params);

}  // namespace qmv::testing
