#pragma once

#include <string>
#include <vector>

#include "backend/message_record.h"
#include "core/language.h"
#include "scenes/messages/list_entry.h"

namespace qmv::scenes {

// The people who wrote to the viewer but whom the list no longer shows (a therapist no longer on
// any of the children's files, a parent no longer on the therapist's record): a `former` row of
// `type` for each sender of an unread message that no row of `rows` takes, in the order the
// messages first name them, so that every unread message has a row that counts it and opens it.
// A row is named as the sender's messages sign (`senderName`), since the backend no longer lets
// the viewer read a former partner's file.
ListEntries formerPartners(const ListEntries& rows,
                           const std::vector<backend::message::Message>& unread,
                           ListEntry::Type type, core::Language language);

// The line under a former partner's name.
std::string formerPartnerNote(core::Language language, ListEntry::Type type);

}  // namespace qmv::scenes
