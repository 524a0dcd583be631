// Message records as the backend may send them: the reader and every kind asked of what it read,
// on the record itself and on each record of a query's results.
#include "backend/message_record.h"

#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {
namespace {

void readAll(const nlohmann::json& record) {
  const backend::message::Message message = backend::message::read(record);
  message.conversationSender();
  message.isUnread();
  message.isGroupText();
  message.isReminder();
  message.isSaturdayReminder();
  message.isVisitConfirmation();
  message.hasImage();
  message.isSurvey();
  message.isOfficeNotice();
  message.isBroadcast();
  message.needsAnswer();
  for (const long long viewer : {0LL, 12LL, 156LL, 501LL, -1LL}) message.receivedBy(viewer);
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
