#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "backend/parse_response.h"

namespace qmv::backend {

// The records a query found, read into their kind's struct. `ok` is false when the backend gave
// no answer or refused the query; the records are then empty.
template <typename Record>
struct Found {
  bool ok = false;
  std::vector<Record> records{};
};

template <typename Record>
using OnFound = std::function<void(Found<Record>)>;

// Every result of an answer read with its kind's reader, which takes any value without throwing.
template <typename Record>
Found<Record> readFound(const ParseResponse& answer, Record (*read)(const nlohmann::json&)) {
  Found<Record> found{answer.ok(), {}};
  const nlohmann::json results = answer.resultList();
  found.records.reserve(results.size());
  for (const auto& result : results) found.records.push_back(read(result));
  return found;
}

}  // namespace qmv::backend
