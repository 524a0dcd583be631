#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmv::backend {

// A parent's account as the directory look-up answers it, with the backend's field names.
struct AccountRecord {
  std::vector<long long> pids{};  // the parent's children
  long long parentid = 0;
  std::string password{};  // none for a visitor's look-up
};

// A directory answer that is not a parent list: an account record in JSON form (an empty one is
// none), or else an XML therapist record.
struct AccountAnswer {
  std::optional<AccountRecord> record{};
  std::string password{};  // the account's `password`, or the record's `passwd`; empty when none

  bool isAccountRecord() const { return record.has_value(); }
};

// Reads any text without throwing: ids as numbers or numeric text, fields possibly missing.
AccountAnswer readAccountAnswer(const std::string& text);

}  // namespace qmv::backend
