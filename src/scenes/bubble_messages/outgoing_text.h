#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/profile_view.h"
#include "scenes/bubble_messages/conversation.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// The bubble a text shows at once, before the backend has it: its text, the ids on this
// conversation's fields, the writer's first patient and the time of writing.
nlohmann::json localTextMessage(const Conversation& conversation, const core::ProfileView& user,
                                const std::string& text, std::int64_t nowMs);

// The `Message` of a text as the backend stores it: the local message's fields with the writer's
// name, `MDate`, `read` false and `onUpdate`. A conversation without a parent carries no `pid`.
nlohmann::json textMessageFields(const Conversation& conversation, const core::ProfileView& user,
                                 const std::string& text, std::int64_t nowMs, double currentUpdate);

// The push that tells the partner: to "parent<id>" when the partner is a parent, else to
// "therapist<id>", naming the writer by the profile's `username`.
nlohmann::json newTextPush(const Conversation& conversation, const core::ProfileView& user);

// Creates the `Message`; only once the backend has stored it does the partner get the push and
// `Message1` the copy, so a text that does not exist is never announced. onAnswer tells whether
// it was stored.
void sendText(backend::RestClient& rest, const Conversation& conversation,
              const core::ProfileView& user, const nlohmann::json& fields,
              std::function<void(bool stored)> onAnswer);

}  // namespace qmv::scenes
