/*
 * Builds the forms a written text takes and sends it. The local message is the base of the stored
 * one, so the bubble and the record agree when both are made with the same time. sendText()
 * creates the record first and sends the push only if that succeeded, then reports the outcome to
 * the caller.
 */
#include "scenes/bubble_messages/outgoing_text.h"

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"

namespace qmv::scenes {

namespace message = backend::message;

nlohmann::json localTextMessage(const Conversation& conversation, const core::ProfileView& user,
                                const std::string& text, std::int64_t nowMs) {
  nlohmann::json local = {
      {"text", text},
      {conversation.senderField(), conversation.viewerId},
      {conversation.receiverField(), conversation.partnerId},
      {"dateTime", message::dateTimeText(nowMs)},
  };
  // Needs both a parent in the conversation and a known patient; otherwise the field is left out
  // rather than sent empty.
  if (conversation.involvesParent() && !user.pids.empty()) local["pid"] = user.pids.front();
  return local;
}

nlohmann::json textMessageFields(const Conversation& conversation, const core::ProfileView& user,
                                 const std::string& text, std::int64_t nowMs,
                                 double currentUpdate) {
  nlohmann::json fields = localTextMessage(conversation, user, text, nowMs);
  fields["senderName"] = user.username;
  return message::newMessageFields(std::move(fields), nowMs, currentUpdate);
}

nlohmann::json newTextPush(const Conversation& conversation, const core::ProfileView& user) {
  // Any partner kind other than "parent", an empty one included, gets the therapist channel.
  const std::string channel = conversation.partnerKind == "parent"
                                  ? backend::push::parentChannel(conversation.partnerId)
                                  : backend::push::therapistChannel(conversation.partnerId);
  return backend::push::newMessage(channel, user.username);
}

void sendText(backend::RestClient& rest, const Conversation& conversation,
              const core::ProfileView& user, const nlohmann::json& fields,
              std::function<void(bool stored)> onAnswer) {
  // Built before the request and copied into its callback, which therefore does not need
  // `conversation` or `user` when the answer comes. `rest` is held by reference and must still
  // exist then.
  const nlohmann::json push = newTextPush(conversation, user);
  message::createMessage(rest, fields,
                         [&rest, push, onAnswer](const backend::ParseResponse& answer) {
                           const bool stored = answer.ok();
                           // The push's own answer is ignored: onAnswer speaks of the stored
                           // message alone.
                           if (stored) rest.sendPush(push, [](const backend::ParseResponse&) {});
                           if (onAnswer) onAnswer(stored);
                         });
}

}  // namespace qmv::scenes
