#include "backend/account_answer.h"

#include <nlohmann/json.hpp>

#include "backend/directory_text.h"
#include "core/record_fields.h"

namespace qmv::backend {

AccountAnswer readAccountAnswer(const std::string& text) {
  AccountAnswer answer;
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // The backend answers an empty record for an account whose password is not the one given.
  if (json.is_object() && !json.empty()) {
    AccountRecord record;
    if (const auto pids = json.find("pids"); pids != json.end() && pids->is_array()) {
      record.pids.reserve(pids->size());
      for (const auto& pid : *pids) record.pids.push_back(core::readId(pid));
    }
    record.parentid = core::readId(json, "parentid");
    record.password = core::readText(json, "password");
    answer.password = record.password;
    answer.record = std::move(record);
  } else {
    answer.password = tagValue(text, "passwd").value_or("");
  }
  return answer;
}

}  // namespace qmv::backend
