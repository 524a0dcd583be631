/*
 * Describes to the backend which messages belong to a conversation, and puts loaded messages in
 * order of time by rearranging their shared pointers, not the messages themselves.
 */
#include "scenes/conversation_view/conversation_query.h"

#include <algorithm>

#include "core/local_date.h"

namespace qmv::scenes {

std::string conversationWindowStart(std::int64_t nowMs) {
  return core::localDateTextDaysBefore(nowMs, kConversationDays);
}

backend::message::ConversationWindow conversationWindow(const Conversation& conversation,
                                                        const std::string& windowStart,
                                                        const std::string& createdUntil) {
  return {.senderField = conversation.senderField(),
          .receiverField = conversation.receiverField(),
          .viewerId = conversation.viewerId,
          .partnerId = conversation.partnerId,
          .windowStart = windowStart,
          .createdUntil = createdUntil};
}

void sortByCreatedAt(LoadedMessages& messages) {
  // The keys side by side: a sort compares every message many times.
  std::vector<std::pair<std::string_view, std::shared_ptr<LoadedMessage>>> keyed;
  keyed.reserve(messages.size());
  for (auto& message : messages) {
    // The view points into the message, which stays where it is when its pointer moves, so the key
    // remains valid throughout the sort.
    keyed.emplace_back(std::string_view(message->record.createdAt), std::move(message));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The loop above left these slots null; each is filled again here, as both vectors have the same
  // size.
  for (std::size_t i = 0; i < keyed.size(); ++i) messages[i] = std::move(keyed[i].second);
}

}  // namespace qmv::scenes
