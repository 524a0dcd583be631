#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "calendar/calendar_refresh.h"
#include "engine/given_location.h"
#include "scenes/signature/signature_scene.h"
#include "support/signature_driver.h"
#include "tour/live_phone.h"

namespace qmv::testing {

// The parent's side of the tour's signature steps: the signature screen opened as the
// conversation list's row opens it, with the calendar the sign-in would have fetched.
class SignatureTour {
 public:
  SignatureTour(LiveBackend& live, LivePhone& parent)
      : live_(live),
        parent_(parent),
        refresh_(parent.app().rest(), parent.app().profiles(), parent.platform.loop()),
        finger_(parent.platform.stage()) {}

  // Fetches the calendar cache, as sign-in does, so that the holiday question can show.
  bool fetchCalendar() {
    refresh_.getPreemptivesAndPtCalDays();
    return live_.waitUntil([&] {
      const auto holidays =
          parent_.app().profiles().loadGameData().value("holidays", json::array());
      return holidays.is_array() && !holidays.empty();
    });
  }
  // Opens the screen, built anew in the given language ("both" for the two together), with the
  // phone's position source reporting the position (or nothing at all), and waits until it has a
  // position.
  bool open(const std::string& lang, bool withPosition) {
    auto& platform = parent_.platform;
    platform.scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
    platform.scenes().removeScene("signature");
    auto profile = parent_.app().profiles().loadGameData();
    profile["langPreference"] = lang;
    parent_.app().profiles().saveGameData(profile);
    std::optional<engine::LocationReport> position;
    if (withPosition) position = engine::LocationReport{41.878113, -87.629799, {}, {}};
    platform.setLocation(std::make_unique<engine::GivenLocation>(platform.loop(), position));
    platform.scenes().gotoScene(
        "signature", {engine::SceneEffect::SlideUp,
                      500,
                      {{"telepractice", false}, {"missedVisit", false}, {"peVisit", false}}});
    return live_.waitUntil([&] {
      // The welcome of the list's first showing, closed as Ana would.
      for (const auto& alert : platform.alerts().open()) {
        if (alert.title == "Welcome!") platform.alerts().press(alert.id, 0);
      }
      return !platform.scenes().changing() && (!withPosition || !platform.activity().isOn());
    });
  }
  bool sign() {
    finger_.sign(screen());
    if (screen().hasPlan()) finger_.choose(screen(), 0);
    return screen().saveButtonShown();
  }
  bool pressOk() {
    finger_.pressOk(screen());
    return !parent_.platform.alerts().open().empty();
  }
  bool locationAlertShown() {
    return live_.waitUntil(
        [&] {
          const auto open = parent_.platform.alerts().open();
          return !open.empty() && open.back().title == "Location Services";
        },
        std::chrono::seconds(15));
  }
  scenes::SignatureScene& screen() {
    return *static_cast<scenes::SignatureScene*>(
        parent_.platform.scenes().loadedScene("signature"));
  }

 private:
  using json = nlohmann::json;
  LiveBackend& live_;
  LivePhone& parent_;
  calendar::CalendarRefresh refresh_;
  SignatureDriver finger_;
};

}  // namespace qmv::testing
