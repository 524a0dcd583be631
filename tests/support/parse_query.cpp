/*
 * Evaluates Parse queries over records held in memory. answerQuery filters with meetsWhere, sorts
 * the matches, then cuts out the requested page. meetsWhere splits a where into fields and hands
 * each operator to meetsCondition, which, like the plain comparisons, rests on equals and
 * comparable. Missing and null fields both travel as a null pointer from fieldOf. Unsupported
 * operators and parameters throw std::invalid_argument when they are reached, rather than counting
 * as a mismatch.
 */
#include "support/parse_query.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace qmv::testing {

using nlohmann::json;

namespace {

// Applies when the query names no limit.
constexpr long long kDefaultLimit = 100;

// A date stands for its ISO time, which orders as text does.
const json& comparable(const json& value) {
  // Returns a reference into the argument, so the result is valid only as long as the value passed
  // in.
  if (value.is_object() && value.contains("iso") && value.value("__type", json()) == "Date") {
    return value["iso"];
  }
  return value;
}

bool same(const json& a, const json& b) { return comparable(a) == comparable(b); }

const json* fieldOf(const json& record, const std::string& key) {
  const auto found = record.find(key);
  // A field stored as null counts as missing, for equality, $exists and sorting alike.
  return found == record.end() || found->is_null() ? nullptr : &*found;
}

// Wanting null is met only by a missing field. A list field also meets a single wanted value that
// it contains: [1, 2] equals 2, but not [2], because two lists are compared whole.
bool equals(const json* field, const json& wanted) {
  if (wanted.is_null()) return field == nullptr;
  if (!field) return false;
  if (same(*field, wanted)) return true;
  return field->is_array() && !wanted.is_array() &&
         std::any_of(field->begin(), field->end(), [&](const json& e) { return same(e, wanted); });
}

// Numbers against numbers and texts against texts; anything else is not comparable at all.
std::optional<int> compareRange(const json& field, const json& bound) {
  const json& a = comparable(field);
  const json& b = comparable(bound);
  const bool numbers = a.is_number() && b.is_number();
  const bool texts = a.is_string() && b.is_string();
  if (!numbers && !texts) return std::nullopt;
  // Gives 1, 0 or -1: for 5 against 3 it is 1 - 0 = 1.
  return (a > b) - (a < b);
}

const json& listArgument(const std::string& op, const json& argument) {
  if (!argument.is_array()) throw std::invalid_argument(op + " needs a list");
  return argument;
}

bool meetsCondition(const json* field, const std::string& op, const json& argument) {
  if (op == "$gt" || op == "$gte" || op == "$lt" || op == "$lte") {
    // A missing field or a mix of types has no order and so fails all four range operators, $lte
    // as well as $gt.
    const auto order = field ? compareRange(*field, argument) : std::nullopt;
    if (!order) return false;
    if (op == "$gt") return *order > 0;
    if (op == "$gte") return *order >= 0;
    if (op == "$lt") return *order < 0;
    return *order <= 0;
  }
  // A missing field meets $ne for any argument but null, and likewise $nin for a list without
  // null.
  if (op == "$ne") return !equals(field, argument);
  if (op == "$in" || op == "$nin") {
    const json& list = listArgument(op, argument);
    const bool in = std::any_of(list.begin(), list.end(),
                                [&](const json& wanted) { return equals(field, wanted); });
    return op == "$in" ? in : !in;
  }
  if (op == "$all") {
    const json& list = listArgument(op, argument);
    // Each wanted value must be in the field's list, in any order; an empty argument list is met
    // by any list field.
    return field && field->is_array() &&
           std::all_of(list.begin(), list.end(), [&](const json& wanted) {
             return std::any_of(field->begin(), field->end(),
                                [&](const json& e) { return same(e, wanted); });
           });
  }
  // A non-boolean argument falls through to the exception below.
  if (op == "$exists" && argument.is_boolean()) return (field != nullptr) == argument.get<bool>();
  throw std::invalid_argument("the fake backend does not know the condition " + op + ": " +
                              argument.dump());
}

bool isConditionSet(const json& value) {
  // Looking at the first key is enough to tell operators from ordinary names: nlohmann's default
  // objects are sorted by key, and '$' sorts before letters and the underscore. A Date object,
  // whose keys carry no '$', is therefore compared as a plain value, as is an empty object.
  return value.is_object() && !value.empty() && value.begin().key().starts_with('$');
}

// Missing values after every other in ascending order, before them in descending order.
int compareForOrder(const json* a, const json* b) {
  // A missing a against a present b gives 1 - 0 = 1, so a goes last; two missing values tie.
  if (!a || !b) return (a == nullptr) - (b == nullptr);
  const json& x = comparable(*a);
  const json& y = comparable(*b);
  return (x > y) - (x < y);
}

std::vector<std::pair<std::string, bool>> orderKeys(const json& order) {
  if (!order.is_string()) throw std::invalid_argument("order is no list of keys: " + order.dump());
  std::vector<std::pair<std::string, bool>> keys;
  const std::string text = order.get<std::string>();
  std::size_t start = 0;
  // Splits at commas: "-b,a" gives b descending, then a ascending. For the last piece, find's npos
  // is clamped to the text's size, so start becomes size + 1 and ends the loop. Empty pieces are
  // dropped.
  while (start <= text.size()) {
    const auto end = std::min(text.find(',', start), text.size());
    const std::string key = text.substr(start, end - start);
    if (key.starts_with('-')) {
      keys.emplace_back(key.substr(1), true);
    } else if (!key.empty()) {
      keys.emplace_back(key, false);
    }
    start = end + 1;
  }
  return keys;
}

long long countParam(const json& params, const char* key, long long none) {
  const auto found = params.find(key);
  if (found == params.end()) return none;
  // Fractions, texts, booleans and negative numbers are refused; the size_t conversions in
  // answerQuery rely on that.
  if (!found->is_number_integer() || *found < 0) {
    throw std::invalid_argument(std::string(key) + " is no count: " + found->dump());
  }
  return found->get<long long>();
}

}  // namespace

bool meetsWhere(const json& record, const json& where) {
  if (!where.is_object()) throw std::invalid_argument("where is no JSON object: " + where.dump());
  // Every entry has to hold, so an $or narrows the result together with the fields beside it.
  for (const auto& [key, wanted] : where.items()) {
    if (key == "$or") {
      if (!wanted.is_array() || wanted.empty()) {
        throw std::invalid_argument("$or takes a list of wheres: " + wanted.dump());
      }
      // Each alternative is a full where of its own and may hold a further $or.
      if (std::none_of(wanted.begin(), wanted.end(),
                       [&](const json& either) { return meetsWhere(record, either); })) {
        return false;
      }
      continue;
    }
    if (key.starts_with('$')) {
      throw std::invalid_argument("the fake backend does not know the condition " + key);
    }
    const json* field = fieldOf(record, key);
    if (!isConditionSet(wanted)) {
      if (!equals(field, wanted)) return false;
      continue;
    }
    // Several operators on one field must all hold: {"$gte": 3, "$lt": 5} accepts 3 and refuses 5.
    for (const auto& [op, argument] : wanted.items()) {
      if (!meetsCondition(field, op, argument)) return false;
    }
  }
  return true;
}

json answerQuery(const std::vector<json>& records, const json& params) {
  for (const auto& [key, value] : params.items()) {
    if (key != "where" && key != "order" && key != "limit" && key != "skip" && key != "count") {
      throw std::invalid_argument("the fake backend takes no query parameter " + key);
    }
  }
  const json where = params.value("where", json::object());
  std::vector<json> found;
  std::copy_if(records.begin(), records.end(), std::back_inserter(found),
               [&](const json& record) { return meetsWhere(record, where); });

  if (params.contains("order")) {
    const auto keys = orderKeys(params["order"]);
    // A stable sort keeps records that tie on all keys in their incoming order, so successive
    // pages of the same records neither repeat nor lose any.
    std::stable_sort(found.begin(), found.end(), [&](const json& a, const json& b) {
      for (const auto& [key, descending] : keys) {
        // The first key that differs decides; descending reverses the sign, which also moves
        // missing values to the front.
        const int order = compareForOrder(fieldOf(a, key), fieldOf(b, key));
        if (order != 0) return descending ? order > 0 : order < 0;
      }
      return false;
    });
  }

  // Both numbers are clamped so that the iterators stay inside found. Of 250 matches, skip 200
  // with the default limit gives min(100, 50) = 50 records; skip 300 becomes 250 and leaves an
  // empty page.
  const auto skip = std::min<std::size_t>(countParam(params, "skip", 0), found.size());
  const auto limit =
      std::min<std::size_t>(countParam(params, "limit", kDefaultLimit), found.size() - skip);
  json answer = {
      {"results", json(std::vector<json>(found.begin() + skip, found.begin() + skip + limit))}};
  // Counts the matches before skip and limit, so limit 0 with count 1 returns the total and no
  // records.
  if (countParam(params, "count", 0) > 0) answer["count"] = found.size();
  return answer;
}

}  // namespace qmv::testing
