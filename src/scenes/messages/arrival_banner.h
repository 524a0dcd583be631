#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/unread_query.h"

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// A message that arrived while the list was away, and the row it belongs to.
struct Arrival {
  ListEntry entry;
  std::string line;  // the first line of its text, as its bubble shows it
};

// The newest of the unread messages that are not `seen`, with the row that counts it; none when
// no unseen message belongs to a row of `entries`.
std::optional<Arrival> newestArrival(const ListEntries& entries,
                                     const std::vector<backend::message::Message>& unread,
                                     const std::set<std::string>& seen);

// The first line a message's bubble shows, markers and kind labels taken out.
std::string firstShownLine(const backend::message::Message& message);

// Tells on the app's banner of a push that arrives while another screen than the list is shown:
// the newest message the list has not seen, under its row's title, opening that row's
// conversation when tapped. The list's own alert tells of a push while the list is shown, and
// the new bubble while the sender's conversation is.
class ArrivalBanner {
 public:
  struct Hooks {
    std::function<const ListEntries&()> entries;
    // The unread messages the list has counted already.
    std::function<const std::vector<backend::message::Message>&()> counted;
    // The row whose conversation is shown now, if one is.
    std::function<std::optional<ListEntry>()> conversationInView;
    // Opens the row's conversation, with the unread messages as they are now.
    std::function<void(const ListEntry&, std::vector<backend::message::Message>)> open;
  };

  ArrivalBanner(app::App& app, Hooks hooks);

  // A push with an alert reached the app while the list is not shown.
  void pushArrived(const std::string& alert);

 private:
  void announce(const std::string& alert);

  app::App& app_;
  Hooks hooks_;
  UnreadQuery query_;
  // Told already, or counted by the list: none is told twice.
  std::set<std::string> seen_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
