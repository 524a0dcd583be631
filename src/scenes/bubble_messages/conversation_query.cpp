/*
 * Builds the requests for a conversation's window and puts loaded messages in time order. The
 * filter does not depend on the page: skip alone moves the request through a half.
 */
#include "scenes/bubble_messages/conversation_query.h"

#include <algorithm>

#include "core/local_date.h"
#include "core/record_fields.h"

namespace qmv::scenes {

std::string conversationWindowStart(std::int64_t nowMs) {
  return core::localDateTextDaysBefore(nowMs, kConversationDays);
}

nlohmann::json conversationWhere(const Conversation& conversation, QueryHalf half,
                                 const std::string& windowStart) {
  const bool incoming = half == QueryHalf::Incoming;
  // With viewer 7 and partner 12, the incoming half asks for receiver 7 and sender 12, the
  // outgoing half for the reverse.
  return {
      {conversation.receiverField(), incoming ? conversation.viewerId : conversation.partnerId},
      {conversation.senderField(), incoming ? conversation.partnerId : conversation.viewerId},
      {"MDate", {{"$gte", windowStart}}},
  };
}

nlohmann::json conversationPageQuery(const nlohmann::json& where, int skip) {
  // objectId breaks ties: without it, messages created at the same time could change places
  // between two pages, and one be missed or come twice.
  nlohmann::json query = {
      {"where", where}, {"limit", kConversationPageSize}, {"order", "createdAt,objectId"}};
  if (skip > 0) query["skip"] = skip;
  return query;
}

void sortByCreatedAt(LoadedMessages& messages) {
  // Each key read once: a sort compares every message many times.
  std::vector<std::pair<std::string_view, std::shared_ptr<LoadedMessage>>> keyed;
  keyed.reserve(messages.size());
  for (auto& message : messages) {
    // Moves the pointer, not the record, so the key's view into the record's text stays valid
    // through the sort.
    keyed.emplace_back(core::readTextView(message->record, "createdAt"), std::move(message));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) messages[i] = std::move(keyed[i].second);
}

}  // namespace qmv::scenes
