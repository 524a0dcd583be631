#pragma once

#include <cstdint>
#include <string>

#include "app/outbox_store.h"
#include "backend/message_record.h"
#include "core/profile_view.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::scenes {

// The `Message` of a text written now: the ids on this conversation's fields, the writer's name
// (the profile's `username`) and first patient (only where a parent takes part), the time of
// writing and the running version.
backend::message::NewText newText(const Conversation& conversation, const core::ProfileView& user,
                                  const std::string& text, std::int64_t nowMs,
                                  double currentUpdate);

// The text as the outbox sends it: the push to "parent<id>" when the partner is a parent, else
// to "therapist<id>"; where a parent takes part, the day's transcript of the messages loaded now
// (those of `today`) and the text, for each of the profile's patients.
app::OutboxText outboxText(const Conversation& conversation, const core::ProfileView& user,
                           const backend::message::NewText& text, const LoadedMessages& loaded,
                           const std::string& today);

}  // namespace qmv::scenes
