#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenes/bubble_messages/conversation.h"
#include "scenes/bubble_messages/loaded_message.h"

namespace qmv::scenes {

// A conversation shows the messages of the last 14 days by local date.
inline constexpr int kConversationDays = 14;

// The first `MDate` inside the window: the local date 14 days before now, "%Y-%m-%d".
std::string conversationWindowStart(std::int64_t nowMs);

// The load runs in two halves: what the partner sent the viewer, then what the viewer sent.
enum class QueryHalf { Incoming, Outgoing };

nlohmann::json conversationWhere(const Conversation& conversation, QueryHalf half,
                                 const std::string& windowStart);

// One page of a half. Without a limit the backend answers only its default first page, so a
// busy conversation would lose part of its window: the load pages through the whole of it, in an
// order that stays put while new messages arrive.
inline constexpr int kConversationPageSize = 1000;
nlohmann::json conversationPageQuery(const nlohmann::json& where, int skip);

using LoadedMessages = std::vector<std::shared_ptr<LoadedMessage>>;

// Oldest first by `createdAt` compared as text (ISO times in UTC sort that way); messages of the
// same time keep their order.
void sortByCreatedAt(LoadedMessages& messages);

}  // namespace qmv::scenes
