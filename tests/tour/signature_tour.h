#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/given_location.h"
#include "scenes/signature/signature_scene.h"
#include "support/e2e_phone.h"
#include "support/signature_driver.h"

namespace qmv::testing {

// The parent's side of the tour's signature steps: the signature screen opened by tapping its row
// on the conversation list of a parent who signed in.
class SignatureTour {
 public:
  SignatureTour(LiveBackend& live, E2EPhone& parent)
      : live_(live), parent_(parent), finger_(parent.platform().stage()) {}

  // Waits for the calendar cache that the sign-in fetches, without which no holiday question
  // shows.
  bool calendarFetched() {
    return live_.waitUntil([&] {
      const auto holidays = parent_.profile().value("holidays", nlohmann::json::array());
      return holidays.is_array() && !holidays.empty();
    });
  }
  // Opens the screen, built anew in the given language ("both" for the two together), with the
  // phone's position source reporting the position (or nothing at all), and waits until it has a
  // position.
  bool open(const std::string& lang, bool withPosition) {
    auto& platform = parent_.platform();
    // A screen still open goes back to the list at once, without its slide.
    if (platform.scenes().currentScene() == "signature") {
      platform.scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
    }
    // Removing a scene that is still sliding away leaves the change with a released view.
    if (!live_.waitUntil([&] { return !platform.scenes().changing(); })) return false;
    platform.scenes().removeScene("signature");
    auto profile = parent_.profile();
    profile["langPreference"] = lang;
    parent_.app().profiles().saveGameData(profile);
    std::optional<engine::LocationReport> position;
    if (withPosition) position = engine::LocationReport{41.878113, -87.629799, {}, {}};
    platform.setLocation(std::make_unique<engine::GivenLocation>(platform.loop(), position));
    return parent_.openSignature() &&
           live_.waitUntil([&] { return !withPosition || !platform.activity().isOn(); });
  }
  bool sign() {
    finger_.sign(screen());
    if (screen().hasPlan()) finger_.choose(screen(), 0);
    return screen().saveButtonShown();
  }
  bool pressOk() {
    finger_.pressOk(screen());
    return !parent_.platform().alerts().open().empty();
  }
  // The first record holds its image: the saving notice gives way to the parent's news, over the
  // list once it has slid in and has its counts again.
  bool receivedShown() {
    return live_.waitUntil([&] {
      const auto open = parent_.platform().alerts().open();
      return open.size() == 1 && open[0].title == "Signature received" &&
             !parent_.platform().scenes().changing() && !parent_.platform().activity().isOn();
    });
  }
  // The news closed: the list's signature row tells that today's visit is signed.
  bool rowShowsSigned() {
    return parent_.closeAlert("Signature received") &&
           live_.waitUntil([&] { return finger_.findText("Therapy Today / Signed") != nullptr; });
  }
  bool locationAlertShown() {
    return live_.waitUntil(
        [&] {
          const auto open = parent_.platform().alerts().open();
          return !open.empty() && open.back().title == "Location Services";
        },
        std::chrono::seconds(15));
  }
  scenes::SignatureScene& screen() {
    return *static_cast<scenes::SignatureScene*>(
        parent_.platform().scenes().loadedScene("signature"));
  }

 private:
  LiveBackend& live_;
  E2EPhone& parent_;
  SignatureDriver finger_;
};

}  // namespace qmv::testing
