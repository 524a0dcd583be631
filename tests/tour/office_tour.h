#pragma once

#include <string>

#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/messages/group_panel.h"
#include "scenes/messages/promotion_panel.h"
#include "support/e2e_phone.h"
#include "support/live_records.h"

namespace qmv::testing {

// The tour's office steps: the office account signs in and writes one group message to every
// parent, which a parent then finds in the conversation with the office. What the tour wrote is
// removed again at the end, so that the shared demo accounts keep their counts.
class OfficeTour {
 public:
  OfficeTour(LiveBackend& live, E2EPhone& office, std::string text)
      : live_(live), office_(office), text_(std::move(text)) {}
  ~OfficeTour() {
    for (const char* cls : {"Message", "Message1"})
      removeLiveRecords(live_, cls, {{"text", text_}});
  }

  // The first list of a new installation brings the apps promotion up: waits until it is in
  // place.
  static bool promotionUp(LiveBackend& live, E2EPhone& phone) {
    return live.waitUntil([&] {
      if (phone.platform().scenes().currentScene() != "Messages") return false;
      const scenes::PromotionPanel& panel = phone.list().promotion();
      const engine::Group& group = panel.group();
      return panel.isShown() &&
             group.y() <= phone.platform().stage().contentHeight() - group.clip()->height;
    });
  }

  bool signIn() {
    return office_.start(1) && office_.signIn("office", "demo1234") &&
           live_.waitUntil([&] { return !office_.platform().activity().isOn(); }) &&
           promotionUp(live_, office_);
  }
  bool openGroup() {
    if (!office_.closePromotion()) return false;
    office_.tap(group().groupButton());
    return live_.waitUntil([&] { return group().status().text().rfind("To: ", 0) == 0; }) &&
           live_.waitUntil([&] { return group().panelGroup().y() == group().bottom(); });
  }
  // Send with the box blank: nothing asked, nothing sent, the panel stays.
  bool sendBlank() {
    office_.tap(group().sendButton());
    return question() == nullptr && group().groupMsgShowing() &&
           group().status().text().rfind("To: ", 0) == 0;
  }
  bool type() {
    group().messageBox().typeText(text_);
    return true;
  }
  // Send: the question "Send to N parents?" comes first.
  bool ask() {
    office_.tap(group().sendButton());
    return live_.waitUntil([&] { return question() != nullptr; });
  }
  // Yes to the question, and the batches going out.
  bool sendAndWatch() {
    const engine::OpenAlert* asked = question();
    if (!asked) return false;
    office_.platform().alerts().press(asked->id, 1);
    return live_.waitUntil([&] {
      const std::string status = group().status().text();
      return status.rfind("Sending: ", 0) == 0 && status.rfind("Sending: 0 ", 0) != 0;
    });
  }
  bool result() {
    return live_.waitUntil(
        [&] {
          for (const auto& alert : office_.platform().alerts().open()) {
            if (alert.title == "Group message") return true;
          }
          return false;
        },
        std::chrono::seconds(120));
  }

  const std::string& text() const { return text_; }

 private:
  scenes::GroupPanel& group() { return *office_.list().groupPanel(); }
  // The question before a sending: the one alert without a title.
  const engine::OpenAlert* question() {
    for (const auto& alert : office_.platform().alerts().open()) {
      if (alert.title.empty()) {
        asked_ = alert;
        return &asked_;
      }
    }
    return nullptr;
  }

  LiveBackend& live_;
  E2EPhone& office_;
  std::string text_;
  engine::OpenAlert asked_;
};

}  // namespace qmv::testing
