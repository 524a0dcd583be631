#pragma once

#include <string>

#include "app/banner.h"
#include "app/scene_names.h"
#include "app/text_size_setting.h"
#include "scenes/messages/list_entry.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/settings_driver.h"
#include "support/signature_driver.h"

namespace qmv::testing {

// The comforts around the conversations: the banner of a text that arrives on another screen,
// and the settings with the language, the text size, the version and the sign-out.
class SettingsTour {
 public:
  SettingsTour(LiveBackend& live, E2EPhone& parent, E2EPhone& therapist)
      : live_(live), parent_(parent), therapist_(therapist) {}

  // Ana in her conversation with another therapist; Lucía writes to her: the banner, slid in.
  bool bannerInAnotherConversation(long long otherTherapist, const std::string& text) {
    if (!toList(parent_) ||
        !parent_.openConversation(scenes::ListEntry::Type::Therapist, otherTherapist)) {
      return false;
    }
    if (!toList(therapist_) ||
        !therapist_.openConversation(scenes::ListEntry::Type::Parent, kParent) ||
        !therapist_.send(text)) {
      return false;
    }
    app::Banner& banner = parent_.app().banner();
    return live_.waitUntil(
        [&] { return banner.isShown() && banner.line() == text && banner.view()->y() >= 0; });
  }

  // The tap on the banner: the sender's conversation with the text.
  bool openBanner(const std::string& text) {
    parent_.tap(*parent_.app().banner().view());
    return live_.waitUntil([&] {
      return inView(parent_, app::scene::kBubbleMessages) && !parent_.conversation().isLoading() &&
             parent_.find(text) != nullptr;
    });
  }

  bool openSettings() {
    return toList(parent_) && live_.waitUntil([&] { return tap("Settings"); }) &&
           live_.waitUntil([&] { return inView(parent_, app::scene::kSettings); });
  }

  bool choose(const std::string& row) { return tapRow(row); }

  // A size row of the settings: every screen built anew at the size, and the settings back with
  // the row checked and in view.
  bool chooseTextSize(int percent) {
    const std::string label = app::textSizeStepLabel(percent);
    if (!tapRow(label)) return false;
    return live_.waitUntil([&] {
      return parent_.platform().stage().textSize() == percent &&
             inView(parent_, app::scene::kSettings) &&
             SettingsDriver(parent_.platform()).inView(label) != nullptr;
    });
  }

  // "Sign out" in the preference's form, and yes to its question: the login screen again.
  bool signOut(const std::string& label, const std::string& yes) {
    return tapRow(label) && live_.waitUntil([&] { return pressAlertButton(label, yes); }) &&
           live_.waitUntil([&] { return inView(parent_, app::scene::kMenu); });
  }

 private:
  static constexpr long long kParent = 501;

  static bool inView(E2EPhone& phone, const std::string& scene) {
    return phone.platform().scenes().currentScene() == scene &&
           !phone.platform().scenes().changing();
  }

  // A settings row, scrolled to as a reader scrolls, then tapped.
  bool tapRow(const std::string& label) {
    const engine::Text* row = SettingsDriver(parent_.platform()).reach(label);
    if (!row) return false;
    parent_.tap(*row);
    return true;
  }

  // Back, as often as it takes, to the list, the alerts of earlier steps closed.
  bool toList(E2EPhone& phone) {
    for (const auto& open : phone.platform().alerts().open()) {
      phone.platform().alerts().press(open.id, 0);
    }
    for (int step = 0; step < 4; ++step) {
      if (!live_.waitUntil([&] { return !phone.platform().scenes().changing(); })) return false;
      if (phone.platform().scenes().currentScene() == app::scene::kMessages) return true;
      if (const auto* back = SignatureDriver(phone.platform().stage()).findText("< ")) {
        phone.tap(*back);
      }
    }
    return inView(phone, app::scene::kMessages);
  }

  bool pressAlertButton(const std::string& title, const std::string& button) {
    for (const auto& alert : parent_.platform().alerts().open()) {
      for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        if (alert.title == title && alert.buttons[i] == button) {
          parent_.platform().alerts().press(alert.id, static_cast<int>(i));
          return true;
        }
      }
    }
    return false;
  }

  bool tap(const std::string& text) {
    const engine::Text* shown = SignatureDriver(parent_.platform().stage()).findText(text);
    if (!shown) return false;
    parent_.tap(*shown);
    return true;
  }

  LiveBackend& live_;
  E2EPhone& parent_;
  E2EPhone& therapist_;
};

}  // namespace qmv::testing
