#include "scenes/conversation_view/conversation.h"

#include "core/record_fields.h"

namespace qmv::scenes {

using core::readId;

bool Conversation::isOwn(const nlohmann::json& message) const {
  return readId(message, "parentSenderID") == viewerId || readId(message, "senderID") == viewerId;
}

bool Conversation::belongs(const nlohmann::json& message) const {
  const long long sender = readId(message, senderField());
  const long long receiver = readId(message, receiverField());
  return (sender == partnerId && receiver == viewerId) ||
         (sender == viewerId && receiver == partnerId);
}

Conversation openConversation(const core::ProfileView& user,
                              const app::BubbleMessagesParams& params) {
  Conversation conversation;
  if (user.isParent()) {
    conversation.viewerKind = "parent";
    conversation.viewerId = user.parentID;
  } else {
    conversation.viewerKind = "therapist";
    conversation.viewerId = user.therapistID;
  }
  conversation.partnerId = params.viewID;
  conversation.partnerKind = params.viewType;
  conversation.partnerName = params.viewName;
  return conversation;
}

}  // namespace qmv::scenes
