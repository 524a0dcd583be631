#include "scenes/messages/former_partners.h"

#include <algorithm>
#include <set>
#include <utility>

#include "scenes/messages/unread_counts.h"

namespace qmv::scenes {
namespace {

std::string unsignedName(core::Language language, ListEntry::Type type) {
  return type == ListEntry::Type::Therapist
             ? core::localized(language, "Former therapist", "Terapeuta anterior",
                               core::Joiner::Label)
             : core::localized(language, "Former family", "Familia anterior", core::Joiner::Label);
}

}  // namespace

ListEntries formerPartners(const ListEntries& rows,
                           const std::vector<backend::message::Message>& unread,
                           ListEntry::Type type, core::Language language) {
  std::set<std::pair<ListEntry::Type, long long>> listed;
  for (const auto& row : rows) {
    if (row.isConversation()) listed.insert({row.type, row.id});
  }
  const auto takenByARow = [&listed](const backend::message::Message& message) {
    for (const auto type : {ListEntry::Type::Therapist, ListEntry::Type::Parent}) {
      if (listed.contains({type, countedSender(type, message)})) return true;
    }
    return false;
  };
  ListEntries former;
  for (const auto& message : unread) {
    const long long sender = countedSender(type, message);
    if (sender <= 0 || takenByARow(message)) continue;
    auto known = std::find_if(former.begin(), former.end(),
                              [sender](const ListEntry& row) { return row.id == sender; });
    if (known == former.end()) {
      ListEntry row{type, sender, ""};
      row.former = true;
      former.push_back(std::move(row));
      known = std::prev(former.end());
    }
    if (known->name.empty()) known->name = message.senderName;
  }
  for (auto& row : former) {
    if (row.name.empty()) row.name = unsignedName(language, type);
  }
  return former;
}

std::string formerPartnerNote(core::Language language, ListEntry::Type type) {
  return type == ListEntry::Type::Therapist
             ? core::localized(language, "No longer treating your child", "Ya no atiende a su hijo",
                               core::Joiner::Label)
             : core::localized(language, "No longer on your list", "Ya no está en su lista",
                               core::Joiner::Label);
}

}  // namespace qmv::scenes
