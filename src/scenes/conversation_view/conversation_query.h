#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/loaded_message.h"

namespace qmv::scenes {

// A conversation shows the messages of the last 14 days by local date.
inline constexpr int kConversationDays = 14;

// The first `MDate` inside the window: the local date 14 days before now, "%Y-%m-%d".
std::string conversationWindowStart(std::int64_t nowMs);

// The conversation's window in both directions, on the conversation's pair of fields; with
// `createdUntil`, only what was created then or before.
backend::message::ConversationWindow conversationWindow(const Conversation& conversation,
                                                        const std::string& windowStart,
                                                        const std::string& createdUntil = {});

using LoadedMessages = std::vector<std::shared_ptr<LoadedMessage>>;

// Oldest first by `createdAt` compared as text (ISO times in UTC sort that way); messages of the
// same time keep their order.
void sortByCreatedAt(LoadedMessages& messages);

}  // namespace qmv::scenes
