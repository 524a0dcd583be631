// Message records as the backend may send them: every reader of a record's fields and kind, on
// the record itself and on each record of a query's results.
#include "backend/message_record.h"

#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {
namespace {

void readAll(const nlohmann::json& message) {
  namespace m = backend::message;
  m::conversationSender(message);
  m::isUnread(message);
  m::isAnswered(message);
  m::isGroupText(message);
  m::isReminder(message);
  m::isSaturdayReminder(message);
  m::isVisitConfirmation(message);
  m::hasImage(message);
  m::isSurvey(message);
  m::isOfficeNotice(message);
  m::isBroadcast(message);
  m::questionId(message);
  m::needsAnswer(message);
  for (const long long viewer : {0LL, 12LL, 156LL, 501LL, -1LL}) m::receivedBy(message, viewer);
}

}  // namespace

void messageRecord(std::string_view input) {
  const nlohmann::json record = asJson(input);
  if (record.is_discarded()) return;
  readAll(record);
  const nlohmann::json* results = &record;
  if (record.is_object() && record.contains("results")) results = &record["results"];
  if (results->is_array()) {
    for (const auto& message : *results) readAll(message);
  }
}

}  // namespace qmv::fuzz
