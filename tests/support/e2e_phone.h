#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "engine/qt/offscreen_platform.h"
#include "engine/subscription.h"
#include "phone.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/messages_scene.h"
#include "support/live_backend.h"

namespace qmv::testing {

// One phone of an end-to-end test or of the tour: a real App with its own folder, on real time,
// against the local backend, the directory and the push gateway. It is driven as a person drives
// a phone: typing into the login screen, tapping rows and buttons; every wait is bounded and ends
// on a real answer.
class E2EPhone {
 public:
  E2EPhone(LiveBackend& live, const std::string& name, const std::string& device = "iphone");
  E2EPhone(LiveBackend& live, const std::string& name, core::Settings settings,
           const std::string& device = "iphone");
  ~E2EPhone();

  // Starts the app and waits for the gateway's token and the installation it creates, then
  // answers the first-run language question with the given button.
  bool start(int languageButton = 0);
  // Starts the app on a phone that signed in and chose its language on an earlier run: waits
  // for the gateway's token and the installation only.
  bool startSignedIn();
  // Signs in through the login screen and waits for the conversation list to be in view: a
  // push that arrives while the screens still slide is not shown by the list. The practice's
  // waiting broadcasts come up over a parent's list once it is in view: they are read as a
  // parent reads them and left with Back, so that the test goes on from the list.
  bool signIn(const std::string& username, const std::string& password);
  // Once the list is in view: waits for the broadcast check and, when it brought the broadcast
  // view up, goes back to the list with its Back button.
  bool leaveBroadcasts();

  // Waits for the alert with the title and presses its first button.
  bool closeAlert(const std::string& title);
  // In the office's open group panel: types the text, presses Send and says Send to the
  // "Send to N parents?" that comes before the first batch. False when the question did not come.
  bool sendGroupMessage(const std::string& text);
  // The remote notifications this phone received, by their alert text.
  const std::vector<std::string>& heard() const { return heard_; }
  bool hasHeard(const std::string& alert) const;

  scenes::MessagesScene& list();
  std::optional<std::size_t> rowOf(scenes::ListEntry::Type type, long long id);
  std::optional<std::size_t> signatureRow();
  // The row's unread number as the list counts it, and whether its drawn row shows the badge.
  int unreadOn(std::size_t row);
  bool badgeShown(std::size_t row);
  // Taps a row of the list once the list is settled (in view, nothing loading, no alert, the
  // apps promotion closed), scrolling it into view first.
  bool tapRow(std::size_t row);
  // Closes the apps promotion when it is up, as a person would, and waits until it is away.
  bool closePromotion();
  // Taps the middle of what the screen shows.
  void tap(const engine::DisplayObject& object);
  // Taps the row and waits until its conversation is in view and loaded.
  bool openConversation(scenes::ListEntry::Type type, long long id);
  // Taps the signature row and waits until the signature screen is in view, signing again when
  // the list asks because today's visit is signed already.
  bool openSignature();

  // The conversation view in view: the conversation, or the broadcast view while it is shown.
  scenes::ConversationView& conversation();
  // Taps the message field and types into the text box that takes its place.
  bool typeMessage(const std::string& text);
  void pressSend();
  bool send(const std::string& text) {
    if (!typeMessage(text)) return false;
    pressSend();
    return true;
  }
  const scenes::LoadedMessage* find(const std::string& text);
  // The line under the newest bubble of the open conversation (its delivery state) says `state`.
  bool deliveryLineSays(const std::string& state);
  // Taps the conversation's back button and waits until the list is in view.
  bool backToList();
  // Taps the shown "< Back" and waits until the screen named is in view.
  bool back(const std::string& to);

  bool shoot(const std::filesystem::path& file);

  app::App& app() const { return phone_->app(); }
  engine::OffscreenPlatform& platform() { return platform_; }
  nlohmann::json profile() const { return app().profiles().loadGameData(); }

 private:
  bool inView(const std::string& scene);
  bool openRow(std::size_t row, const std::string& scene);
  void tapAt(double x, double y);

  LiveBackend& live_;
  engine::OffscreenPlatform platform_;
  std::unique_ptr<qmv::Phone> phone_;
  std::vector<std::string> heard_;
  engine::Subscription listening_;
};

}  // namespace qmv::testing
