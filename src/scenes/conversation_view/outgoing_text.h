#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "core/profile_view.h"
#include "scenes/conversation_view/conversation.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// The `Message` of a text written now: the ids on this conversation's fields, the writer's name
// (the profile's `username`) and first patient (only where a parent takes part), the time of
// writing and the running version.
backend::message::NewText newText(const Conversation& conversation, const core::ProfileView& user,
                                  const std::string& text, std::int64_t nowMs,
                                  double currentUpdate);

// The push that tells the partner: to "parent<id>" when the partner is a parent, else to
// "therapist<id>", naming the writer by the profile's `username`.
nlohmann::json newTextPush(const Conversation& conversation, const core::ProfileView& user);

// Tells whether the backend holds the text, and under which objectId (empty when its answer
// named none).
using OnTextAnswer = std::function<void(bool stored, const std::string& objectId)>;

// Creates the `Message`; only once the backend has stored it does the partner get the push and
// `Message1` the copy, so a text that does not exist is never announced.
void sendText(backend::RestClient& rest, const Conversation& conversation,
              const core::ProfileView& user, const backend::message::NewText& text,
              OnTextAnswer onAnswer);

// Sends a text again after an earlier sending of the same `text` got no good answer. That one
// may have been stored all the same (the answer was lost, the backend went down just after), so
// the backend is asked first for a `Message` with these fields that is none of `knownIds` (the
// conversation's records: an equal text of the same minute sent before). Found, it gets the push
// and the copy the first sending would have sent, and no second record; not found, it is created
// as sendText does; when the backend cannot say, nothing is written and it counts as not stored.
void sendTextAgain(backend::RestClient& rest, const Conversation& conversation,
                   const core::ProfileView& user, const backend::message::NewText& text,
                   const std::vector<std::string>& knownIds, OnTextAnswer onAnswer);

}  // namespace qmv::scenes
