#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "scenes/messages/list_entry.h"

namespace qmv::scenes {

// The badge number of a row: a therapist row counts the messages whose sender (`senderID`, else
// `parentSenderID`) is its id; a parent row counts those whose `parentSenderID` is its id; an
// id-0 parent row and every other row count none.
int unreadCount(const ListEntry& entry, const std::vector<nlohmann::json>& unread);

// Takes the row's messages (by sender: `senderID`, else `parentSenderID`) out of the unread list,
// keeping their order, for the conversation that the row opens.
std::vector<nlohmann::json> takeRowMessages(const ListEntry& entry,
                                            std::vector<nlohmann::json>& unread);

}  // namespace qmv::scenes
