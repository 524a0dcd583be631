#include "scenes/conversation_view/mark_read.h"

#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::scenes {

namespace message = backend::message;

bool mayMarkRead(const nlohmann::json& record, long long viewerId) {
  // Whether it is unread first: one field, and most of a conversation has been read.
  return message::isUnread(record) && message::receivedBy(record, viewerId) &&
         !message::needsAnswer(record);
}

void markReadMsgs(backend::RestClient& rest, const LoadedMessages& messages, long long viewerId,
                  double currentUpdate) {
  std::vector<backend::BatchRequest> updates;
  for (const auto& loaded : messages) {
    if (loaded->imageMissing || !mayMarkRead(loaded->record, viewerId)) continue;
    const std::string id = core::readText(loaded->record, "objectId");
    if (id.empty()) continue;
    updates.push_back(message::markRead(id, currentUpdate));
    loaded->record["read"] = true;
  }
  rest.batch(std::move(updates));
}

}  // namespace qmv::scenes
