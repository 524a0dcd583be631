#include "scenes/messages/unread_counts.h"

#include <algorithm>

#include "backend/message_record.h"
#include "core/record_fields.h"

namespace qmv::scenes {

int unreadCount(const ListEntry& entry, const std::vector<nlohmann::json>& unread) {
  const auto sentBy = [&entry](const nlohmann::json& message) {
    if (entry.type == ListEntry::Type::Therapist) {
      return backend::message::conversationSender(message) == entry.id;
    }
    return core::readId(message, "parentSenderID") == entry.id;
  };
  const bool counts = entry.type == ListEntry::Type::Therapist ||
                      (entry.type == ListEntry::Type::Parent && entry.id != 0);
  return counts ? static_cast<int>(std::count_if(unread.begin(), unread.end(), sentBy)) : 0;
}

std::vector<nlohmann::json> takeRowMessages(const ListEntry& entry,
                                            std::vector<nlohmann::json>& unread) {
  std::vector<nlohmann::json> taken;
  const auto ofRow = [&entry](const nlohmann::json& message) {
    return backend::message::conversationSender(message) == entry.id;
  };
  std::copy_if(unread.begin(), unread.end(), std::back_inserter(taken), ofRow);
  std::erase_if(unread, ofRow);
  return taken;
}

}  // namespace qmv::scenes
