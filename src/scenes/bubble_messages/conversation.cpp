/*
 * Settles who the viewer and the partner of a conversation are, and tests messages against that
 * pair.
 */
#include "scenes/bubble_messages/conversation.h"

#include "backend/record_fields.h"

namespace qmv::scenes {

using backend::readId;

bool Conversation::isOwn(const nlohmann::json& message) const {
  // Both sender fields are tried, whichever kind the viewer is.
  return readId(message, "parentSenderID") == viewerId || readId(message, "senderID") == viewerId;
}

bool Conversation::belongs(const nlohmann::json& message) const {
  const long long sender = readId(message, senderField());
  const long long receiver = readId(message, receiverField());
  // Both ends must match, in either direction, so a message between the viewer and somebody else
  // is refused.
  return (sender == partnerId && receiver == viewerId) ||
         (sender == viewerId && receiver == partnerId);
}

Conversation openConversation(const nlohmann::json& profile, const nlohmann::json& params) {
  Conversation conversation;
  const long long parentId = readId(profile, "parentID");
  // A positive parentID makes the viewer a parent, and therapistID is then not read.
  if (parentId > 0) {
    conversation.viewerKind = "parent";
    conversation.viewerId = parentId;
  } else {
    conversation.viewerKind = "therapist";
    conversation.viewerId = readId(profile, "therapistID");
  }
  conversation.partnerId = readId(params, "viewID");
  conversation.partnerKind = backend::readText(params, "viewType");
  return conversation;
}

}  // namespace qmv::scenes
