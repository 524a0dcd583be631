#pragma once

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/table_view.h"
#include "scenes/messages/list_entry.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"

namespace qmv::testing {

// A second phone of Ana's whose link to the backend the tour cuts: the texts she writes meanwhile
// wait in the outbox, and go by themselves once the backend answers again.
class OutboxTour {
 public:
  explicit OutboxTour(LiveBackend& live)
      : live_(live),
        link_(live.settings.backend.url),
        phone_(live, "outbox-parent", withBackendAt(live.settings, link_.url())),
        texts_{"Running ten minutes late (" + LiveBackend::unique("tour") + ")",
               "Parking now (" + LiveBackend::unique("tour") + ")"} {}

  E2EPhone& phone() { return phone_; }

  bool writeWhileUnreachable() {
    if (!phone_.start() || !phone_.signIn("ana.pena", "demo1234") ||
        !phone_.closeAlert("Welcome!") ||
        !phone_.openConversation(scenes::ListEntry::Type::Therapist, kTherapist)) {
      return false;
    }
    link_.cut();
    for (const auto& text : texts_) {
      if (!phone_.send(text) || !live_.waitUntil([&] {
            const scenes::LoadedMessage* row = phone_.find(text);
            return row && row->waiting();
          })) {
        return false;
      }
    }
    return atEnd();
  }

  // The link is back; the return to the foreground sends what waited.
  bool backAgain() {
    link_.mend();
    phone_.platform().events().emitSystem(engine::SystemEvent::Suspend);
    phone_.platform().events().emitSystem(engine::SystemEvent::Resume);
    return live_.waitUntil([&] {
      return phone_.app().outbox().waiting().empty() && phone_.deliveryLineSays("Delivered");
    }) && atEnd();
  }

 private:
  static constexpr long long kTherapist = 12;

  static core::Settings withBackendAt(core::Settings settings, const std::string& url) {
    settings.backend.url = url;
    return settings;
  }
  bool atEnd() {
    return live_.waitUntil([&] {
      const engine::TableView* table = phone_.conversation().table();
      return table && table->scrollOffset() >= table->maxScrollOffset() - 1;
    });
  }

  LiveBackend& live_;
  CuttableLink link_;
  E2EPhone phone_;
  std::vector<std::string> texts_;
};

}  // namespace qmv::testing
