#pragma once

#include <vector>

#include "backend/message_record.h"
#include "scenes/messages/list_entry.h"

namespace qmv::scenes {

// The sender of a message as a row of this type counts it: a therapist row by `senderID`, else
// `parentSenderID`; a parent row by `parentSenderID`.
long long countedSender(ListEntry::Type type, const backend::message::Message& message);

// The badge number of a row: the messages whose counted sender is its id; an id-0 parent row and
// every row that is no conversation count none.
int unreadCount(const ListEntry& entry, const std::vector<backend::message::Message>& unread);

// What the rows show together, as the icon's badge says it: the sum of their badge numbers.
int shownUnreadCount(const ListEntries& entries,
                     const std::vector<backend::message::Message>& unread);

// Takes the row's messages (by sender: `senderID`, else `parentSenderID`) out of the unread list,
// keeping their order, for the conversation that the row opens.
std::vector<backend::message::Message> takeRowMessages(
    const ListEntry& entry, std::vector<backend::message::Message>& unread);

}  // namespace qmv::scenes
