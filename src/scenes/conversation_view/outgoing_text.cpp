#include "scenes/conversation_view/outgoing_text.h"

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"
#include "core/record_fields.h"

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
  const std::string channel = conversation.partnerKind == "parent"
                                  ? backend::push::parentChannel(conversation.partnerId)
                                  : backend::push::therapistChannel(conversation.partnerId);
  return backend::push::newMessage(channel, user.username);
}

namespace {

void createText(backend::RestClient& rest, const nlohmann::json& fields, const nlohmann::json& push,
                OnTextAnswer onAnswer) {
  message::createMessage(
      rest, fields, [&rest, push, onAnswer](const backend::ParseResponse& answer) {
        const bool stored = answer.ok();
        if (stored) rest.sendPush(push, [](const backend::ParseResponse&) {});
        if (onAnswer) {
          onAnswer(stored, stored ? core::readText(*answer.response, "objectId") : std::string());
        }
      });
}

}  // namespace

void sendText(backend::RestClient& rest, const Conversation& conversation,
              const core::ProfileView& user, const nlohmann::json& fields, OnTextAnswer onAnswer) {
  createText(rest, fields, newTextPush(conversation, user), std::move(onAnswer));
}

void sendTextAgain(backend::RestClient& rest, const Conversation& conversation,
                   const core::ProfileView& user, const nlohmann::json& fields,
                   const std::vector<std::string>& knownIds, OnTextAnswer onAnswer) {
  // The first sending's minute and date are in the fields, so only its own record matches them.
  message::queryStoredText(rest, fields, conversation.senderField(), conversation.receiverField(),
                           knownIds,
                           [&rest, push = newTextPush(conversation, user), fields,
                            onAnswer = std::move(onAnswer)](backend::Found<nlohmann::json> found) {
                             if (!found.ok) {
                               if (onAnswer) onAnswer(false, std::string());
                               return;
                             }
                             if (found.records.empty()) {
                               createText(rest, fields, push, onAnswer);
                               return;
                             }
                             message::createCopy(rest, fields);
                             rest.sendPush(push, [](const backend::ParseResponse&) {});
                             if (onAnswer)
                               onAnswer(true, core::readText(found.records.front(), "objectId"));
                           });
}

}  // namespace qmv::scenes
