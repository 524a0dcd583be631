/*
 * Pairs the signed-in viewer with the partner the screen was opened for, then judges messages by
 * that pair: one check takes a message into the conversation, the other picks its side.
 */
#include "scenes/conversation_view/conversation.h"

namespace qmv::scenes {

bool Conversation::isOwn(const backend::message::Message& message) const {
  return message.parentSenderID.value_or(0) == viewerId || message.senderID.value_or(0) == viewerId;
}

bool Conversation::belongs(const backend::message::Message& message) const {
  const bool parent = involvesParent();
  // An absent id reads as 0, so the viewer's and partner's ids must not be 0, or a message lacking
  // the field could match them.
  const long long sender = (parent ? message.parentSenderID : message.senderID).value_or(0);
  const long long receiver = (parent ? message.parentReceiverID : message.receiverID).value_or(0);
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
