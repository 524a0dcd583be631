#pragma once

#include <string>

#include "app/scene_params.h"
#include "backend/message_record.h"
#include "core/profile_view.h"

namespace qmv::scenes {

// The two people of one conversation screen: the signed-in viewer and the partner the list
// opened. A conversation that involves a parent keeps its ids in `parentSenderID` and
// `parentReceiverID`; one between members of the practice in `senderID` and `receiverID`.
struct Conversation {
  long long viewerId = 0;
  std::string viewerKind;  // "parent" or "therapist"
  long long partnerId = 0;
  std::string partnerKind;  // "parent" or "therapist", as the list passed it in `viewType`
  std::string partnerName;  // `viewName`: who a reader hears wrote the partner's rows

  bool involvesParent() const { return partnerKind == "parent" || viewerKind == "parent"; }
  const char* senderField() const { return involvesParent() ? "parentSenderID" : "senderID"; }
  const char* receiverField() const { return involvesParent() ? "parentReceiverID" : "receiverID"; }
  // A message of the viewer's own, which stands on the right: either sender field names the
  // viewer, as rows drew it before the two field pairs were told apart.
  bool isOwn(const backend::message::Message& message) const;
  // Taken into the conversation: from the partner to the viewer, or from the viewer to the
  // partner, on this conversation's fields.
  bool belongs(const backend::message::Message& message) const;
};

// The viewer from the profile (a parent when `parentID` is above 0), the partner from the
// parameters `viewID` and `viewType` of the screen.
Conversation openConversation(const core::ProfileView& user,
                              const app::BubbleMessagesParams& params);

}  // namespace qmv::scenes
