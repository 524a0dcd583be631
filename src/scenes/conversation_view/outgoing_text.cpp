/*
 * Builds a written text in two steps: `newText` fills the record from the conversation and the
 * writer's profile, then `outboxText` wraps that record with its push channel and, where a parent
 * takes part, a transcript. Both ask `involvesParent()`, so for one conversation the parent ids
 * and the transcript go together. Neither sends the text.
 */
#include "scenes/conversation_view/outgoing_text.h"

#include "backend/push_messages.h"
#include "scenes/conversation_view/transcript.h"

namespace qmv::scenes {

namespace message = backend::message;

message::NewText newText(const Conversation& conversation, const core::ProfileView& user,
                         const std::string& text, std::int64_t nowMs, double currentUpdate) {
  message::NewText written{.text = text,
                           .senderName = user.username,
                           .dateTime = message::dateTimeText(nowMs),
                           .MDate = message::messageDate(nowMs),
                           .onUpdate = currentUpdate};
  // One pair of ids is filled and the other keeps its defaults; a profile without patients leaves
  // `pid` at its default too.
  if (conversation.involvesParent()) {
    written.parentSenderID = conversation.viewerId;
    written.parentReceiverID = conversation.partnerId;
    if (!user.pids.empty()) written.pid = user.pids.front();
  } else {
    written.senderID = conversation.viewerId;
    written.receiverID = conversation.partnerId;
  }
  return written;
}

app::OutboxText outboxText(const Conversation& conversation, const core::ProfileView& user,
                           const message::NewText& text, const LoadedMessages& loaded,
                           const std::string& today) {
  app::OutboxText outgoing;
  outgoing.text = text;
  outgoing.pushChannel = conversation.partnerKind == "parent"
                             ? backend::push::parentChannel(conversation.partnerId)
                             : backend::push::therapistChannel(conversation.partnerId);
  if (conversation.involvesParent()) {
    // The new text is handed over beside `loaded`, with its times and `pid` taken from the record,
    // so transcript and record agree.
    const DayTranscript day = dayTranscript(
        loaded, today, {text.text, user.username, text.dateTime, text.MDate, text.pid});
    outgoing.transcript = app::TextTranscript{.text = day.text,
                                              .aid = day.aid,
                                              .partnerId = conversation.partnerId,
                                              .parentID = user.parentID,
                                              .pids = user.pids};
  }
  return outgoing;
}

}  // namespace qmv::scenes
