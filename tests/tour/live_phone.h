/*
 * Runs the whole app in the test process against the live backend, with the test acting as the
 * user. Gateway notifications arrive through one listener, which fills the token and the alerts
 * that tests wait for. A profile is set with signIn, then open leads to a conversation, on which
 * send, pressSend and find work.
 */
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/phone.h"
#include "backend/record_fields.h"
#include "engine/device_profile.h"
#include "engine/events.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"
#include "engine/qt/qt_loop.h"
#include "engine/text_input.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/bubble_messages/input_panel.h"
#include "support/live_backend.h"

namespace qmv::testing {

using nlohmann::json;

// One phone on Qt's real loop, without a window.
struct LivePhone {
  // The listener is added before the phone starts, so a registration or alert that arrives during
  // the start is not missed.
  LivePhone(LiveBackend& live, const std::string& name, app::Settings settings)
      : graphics(std::string(QMV_SOURCE_DIR) + "/assets"),
        platform(loop, graphics, *engine::findDeviceProfile("iphone")),
        phone(platform, live.tmp.path() / name, std::move(settings)) {
    platform.events().onNotification([this](const engine::Notification& notification) {
      if (notification.kind == engine::Notification::Kind::Registration) {
        token = notification.token;
      } else {
        alerts.push_back(notification.alert);
      }
    });
    phone.start();
  }

  app::App& app() { return phone.app(); }
  // Needs the conversation scene to be loaded, because the looked-up pointer is dereferenced
  // unchecked.
  scenes::BubbleMessagesScene& conversation() {
    return *static_cast<scenes::BubbleMessagesScene*>(
        platform.scenes().loadedScene("BubbleMessages"));
  }
  // Subscribes this phone to its user's channels once the push gateway has given it a token.
  bool registerForPushes(LiveBackend& live) {
    // Without a token there is nothing to register, so a wait that runs out returns false here.
    // The second wait ends once the profile holds an installation ID.
    if (!live.waitUntil([&] { return !token.empty(); })) return false;
    app().installation().createInstallation(token);
    return live.waitUntil([&] {
      return !backend::readText(app().profiles().loadGameData(), "installationID").empty();
    });
  }
  void signIn(const json& fields) {
    auto profile = app().profiles().loadGameData();
    // Merges at the top level: given keys replace their old values, and the other profile fields
    // stay.
    profile.update(fields);
    app().profiles().saveGameData(profile);
  }
  void open(long long partner, const std::string& kind) {
    platform.scenes().gotoScene(
        "BubbleMessages",
        {engine::SceneEffect::None, 0, {{"viewID", partner}, {"viewType", kind}}});
  }
  void send(const std::string& text) {
    auto& input = conversation().inputPanel();
    platform.stage().setKeyboardFocus(&input.inputTextBox());
    input.inputTextBox().typeText(text);
    pressSend();
  }
  void pressSend() {
    const auto button = conversation().inputPanel().sendButton().contentBounds();
    // Both touches land on the same point, 2 units inside the button's top left corner, for a tap
    // without movement.
    platform.stage().touch(engine::TouchPhase::Began, button.x + 2, button.y + 2);
    platform.stage().touch(engine::TouchPhase::Ended, button.x + 2, button.y + 2);
  }
  // Returns the first message whose text matches exactly, or null; the pointer is borrowed from
  // the conversation.
  const scenes::LoadedMessage* find(const std::string& text) {
    for (const auto& message : conversation().messages()) {
      if (backend::readText(message->record, "text") == text) return message.get();
    }
    return nullptr;
  }
  bool shoot(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    return platform.stage().saveScreenshot(file);
  }

  // The order of these members matters: platform is built from loop and graphics, and phone from
  // platform, and destruction runs in reverse.
  engine::QtLoop loop;
  engine::QtGraphics graphics;
  engine::Platform platform;
  app::Phone phone;
  // Empty until a registration arrives; a later one replaces it.
  std::string token;
  std::vector<std::string> alerts;
};

}  // namespace qmv::testing
