#include "scenes/conversation_view/mark_read.h"

#include "backend/message_record.h"
#include "backend/rest_client.h"

namespace qmv::scenes {

namespace message = backend::message;

bool mayMarkRead(const message::Message& record, long long viewerId) {
  // Whether it is unread first: one field, and most of a conversation has been read.
  return record.isUnread() && record.receivedBy(viewerId) && !record.needsAnswer();
}

void markReadMsgs(backend::RestClient& rest, const LoadedMessages& messages, long long viewerId,
                  double currentUpdate) {
  std::vector<backend::BatchRequest> updates;
  for (const auto& loaded : messages) {
    if (loaded->imageMissing || !mayMarkRead(loaded->record, viewerId)) continue;
    if (loaded->record.objectId.empty()) continue;
    updates.push_back(message::markRead(loaded->record, currentUpdate));
  }
  rest.batch(std::move(updates));
}

}  // namespace qmv::scenes
