#include "scenes/conversation_view/outgoing_text.h"

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::scenes {

namespace message = backend::message;

message::NewText newText(const Conversation& conversation, const core::ProfileView& user,
                         const std::string& text, std::int64_t nowMs, double currentUpdate) {
  message::NewText written{.text = text,
                           .senderName = user.username,
                           .dateTime = message::dateTimeText(nowMs),
                           .MDate = message::messageDate(nowMs),
                           .onUpdate = currentUpdate};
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

nlohmann::json newTextPush(const Conversation& conversation, const core::ProfileView& user) {
  const std::string channel = conversation.partnerKind == "parent"
                                  ? backend::push::parentChannel(conversation.partnerId)
                                  : backend::push::therapistChannel(conversation.partnerId);
  return backend::push::newMessage(channel, user.username);
}

namespace {

void createText(backend::RestClient& rest, const message::NewText& text, const nlohmann::json& push,
                OnTextAnswer onAnswer) {
  message::createMessage(rest, text, [&rest, push, onAnswer](const backend::ParseResponse& answer) {
    const bool stored = answer.ok();
    if (stored) rest.sendPush(push, [](const backend::ParseResponse&) {});
    if (onAnswer) {
      onAnswer(stored, stored ? core::readText(*answer.response, "objectId") : std::string());
    }
  });
}

}  // namespace

void sendText(backend::RestClient& rest, const Conversation& conversation,
              const core::ProfileView& user, const message::NewText& text, OnTextAnswer onAnswer) {
  createText(rest, text, newTextPush(conversation, user), std::move(onAnswer));
}

void sendTextAgain(backend::RestClient& rest, const Conversation& conversation,
                   const core::ProfileView& user, const message::NewText& text,
                   const std::vector<std::string>& knownIds, OnTextAnswer onAnswer) {
  // The first sending's minute and date are in the text, so only its own record matches them.
  message::queryStoredText(
      rest, text, knownIds,
      [&rest, push = newTextPush(conversation, user), text,
       onAnswer = std::move(onAnswer)](backend::Found<message::Message> found) {
        if (!found.ok) {
          if (onAnswer) onAnswer(false, std::string());
          return;
        }
        if (found.records.empty()) {
          createText(rest, text, push, onAnswer);
          return;
        }
        message::createCopy(rest, text);
        rest.sendPush(push, [](const backend::ParseResponse&) {});
        if (onAnswer) onAnswer(true, found.records.front().objectId);
      });
}

}  // namespace qmv::scenes
