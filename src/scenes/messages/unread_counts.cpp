/*
 * Matches unread messages to list rows by sender id, to count them per row and over the whole list
 * and to take one row's messages out of the unread ones. For counting, therapist and parent rows
 * read different sender fields, and rows of other types count nothing.
 */
#include "scenes/messages/unread_counts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace qmv::scenes {
namespace {

// countedSender() gives 0 for a message without a parent sender, so a parent row with id 0 would
// count every such message.
bool counts(const ListEntry& entry) {
  return entry.type == ListEntry::Type::Therapist ||
         (entry.type == ListEntry::Type::Parent && entry.id != 0);
}

}  // namespace

long long countedSender(ListEntry::Type type, const backend::message::Message& message) {
  return type == ListEntry::Type::Therapist ? message.conversationSender()
                                            : message.parentSenderID.value_or(0);
}

int unreadCount(const ListEntry& entry, const std::vector<backend::message::Message>& unread) {
  const RowCounts row = rowCounts(entry, unread);
  return row.fresh + row.toAnswer;
}

RowCounts rowCounts(const ListEntry& entry, const std::vector<backend::message::Message>& unread) {
  RowCounts row;
  if (!counts(entry)) return row;
  for (const auto& message : unread) {
    if (countedSender(entry.type, message) != entry.id) continue;
    ++(message.needsAnswer() ? row.toAnswer : row.fresh);
  }
  return row;
}

int shownUnreadCount(const ListEntries& entries,
                     const std::vector<backend::message::Message>& unread) {
  // A therapist's list holds thousands of rows: each message looks up the rows that count it
  // instead of each row going through the messages.
  std::map<std::pair<ListEntry::Type, long long>, int> rowsOf;
  for (const auto& entry : entries) {
    // Rows that share type and id are tallied, so the total equals the sum of the rows' own
    // unreadCount().
    if (counts(entry)) ++rowsOf[{entry.type, entry.id}];
  }
  int shown = 0;
  for (const auto& message : unread) {
    // One message can count for both kinds: with one therapist row and two parent rows matching
    // its senders, it adds 3.
    for (const auto type : {ListEntry::Type::Therapist, ListEntry::Type::Parent}) {
      if (const auto rows = rowsOf.find({type, countedSender(type, message)});
          rows != rowsOf.end()) {
        shown += rows->second;
      }
    }
  }
  return shown;
}

std::vector<backend::message::Message> takeRowMessages(
    const ListEntry& entry, std::vector<backend::message::Message>& unread) {
  std::vector<backend::message::Message> taken;
  const auto ofRow = [&entry](const backend::message::Message& message) {
    return message.conversationSender() == entry.id;
  };
  // Copied before the erase, which would leave nothing to copy; both lists keep their order.
  std::copy_if(unread.begin(), unread.end(), std::back_inserter(taken), ofRow);
  std::erase_if(unread, ofRow);
  return taken;
}

}  // namespace qmv::scenes
