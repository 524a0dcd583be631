#pragma once

#include <vector>

#include "backend/message_record.h"
#include "scenes/messages/list_entry.h"

namespace qmv::scenes {

// The sender of a message as a row of this type counts it: a therapist row by `senderID`, else
// `parentSenderID`; a parent row by `parentSenderID`.
long long countedSender(ListEntry::Type type, const backend::message::Message& message);

// The row's unread messages: the messages whose counted sender is its id; an id-0 parent row and
// every row that is no conversation count none.
int unreadCount(const ListEntry& entry, const std::vector<backend::message::Message>& unread);

// A row's unread messages told apart: reminders, confirmations and surveys stay unread until
// they are answered, so the badge counts only what is new and the answers wait beside it.
struct RowCounts {
  int fresh = 0;     // the badge: unread messages that need no answer
  int toAnswer = 0;  // the mark: unread messages that wait for the viewer's answer
};
RowCounts rowCounts(const ListEntry& entry, const std::vector<backend::message::Message>& unread);

// What the rows show together, as the icon's badge says it: the sum of their unread messages, the
// new ones and those waiting for an answer alike.
int shownUnreadCount(const ListEntries& entries,
                     const std::vector<backend::message::Message>& unread);

// Takes the row's messages (by sender: `senderID`, else `parentSenderID`) out of the unread list,
// keeping their order, for the conversation that the row opens.
std::vector<backend::message::Message> takeRowMessages(
    const ListEntry& entry, std::vector<backend::message::Message>& unread);

}  // namespace qmv::scenes
