#pragma once

#include <string>

#include "app/scene_names.h"
#include "engine/events.h"
#include "scenes/messages/list_entry.h"
#include "support/demo_broadcasts.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/signature_driver.h"

namespace qmv::testing {

// The practice's broadcasts put in front of Ana: after each return to the foreground, the next
// screen that comes into view brings them up, in the language form she chose.
class BroadcastsTour {
 public:
  BroadcastsTour(LiveBackend& live, E2EPhone& parent) : live_(live), parent_(parent) {}
  ~BroadcastsTour() { resetDemoBroadcasts(live_); }

  bool showIn(const std::string& langPreference) {
    resetDemoBroadcasts(live_);
    nlohmann::json profile = parent_.app().profiles().loadGameData();
    profile["langPreference"] = langPreference;
    parent_.app().profiles().saveGameData(profile);
    auto& events = parent_.platform().events();
    events.emitSystem(engine::SystemEvent::Suspend);
    events.emitSystem(engine::SystemEvent::Resume);
    if (!comeIntoView()) return false;
    return live_.waitUntil([&] {
      auto& scenes = parent_.platform().scenes();
      return scenes.currentScene() == app::scene::kShorthandMessages && !scenes.changing() &&
             !parent_.platform().activity().isOn();
    });
  }

 private:
  // What a parent does next: back from a conversation, or into one from the list.
  bool comeIntoView() {
    const std::string shown = parent_.platform().scenes().currentScene();
    if (shown == app::scene::kMessages) {
      const auto row = parent_.rowOf(scenes::ListEntry::Type::Therapist, 156);
      return row && parent_.tapRow(*row);
    }
    SignatureDriver finger(parent_.platform().stage());
    for (const char* back : {"< Back", "< Atrás"}) {
      if (const engine::Text* button = finger.findText(back)) {
        finger.tap(*button);
        return true;
      }
    }
    return false;
  }

  LiveBackend& live_;
  E2EPhone& parent_;
};

}  // namespace qmv::testing
