#pragma once

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/scene_params.h"
#include "engine/events.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "messages_test_phone.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"

namespace qmv::testing {

// A phone on the conversation screen. The clock stands at 14 November 2023, 16:13 in Chicago,
// so the window of 14 days starts on 31 October.
class BubbleTestPhone : public MessagesTestPhone {
 public:
  static constexpr long long kParent = 501;
  static constexpr long long kTherapist = 12;

  explicit BubbleTestPhone(const std::string& device = "iphone") : MessagesTestPhone(device) {
    // The scene is built when navigation asks for it, not here, and the lambda holds this, so the
    // phone must stay where it was constructed.
    platform->scenes().registerScene(
        "BubbleMessages", [this] { return std::make_unique<scenes::BubbleMessagesScene>(*app); });
    platform->scenes().registerScene("Messages", [] { return std::make_unique<engine::Scene>(); });
  }

  void signInAsParent(const nlohmann::json& pids = {1001}, const std::string& lang = "english") {
    setProfile({{"username", "ana.pena"},
                {"parentID", kParent},
                {"therapistID", 0},
                {"pids", pids},
                {"langPreference", lang}});
    openSession();
  }
  void signInAsTherapist() {
    setProfile({{"username", "lucia"},
                {"parentID", 0},
                {"therapistID", kTherapist},
                {"pids", nlohmann::json::array()},
                {"langPreference", "english"}});
    openSession();
  }
  // The backend session a sign-in opens: texts go out only with it.
  void openSession() { app->rest().setSessionToken("r:test-session"); }

  // Opens the conversation with the partner as the list does.
  void open(long long partner, const std::string& partnerKind) {
    platform->scenes().gotoScene(
        "BubbleMessages",
        {engine::SceneEffect::None, 0,
         app::BubbleMessagesParams{
             .viewID = partner, .viewType = partnerKind, .viewerType = "parent"}});
    run();
  }
  void openAsParent() { open(kTherapist, "therapist"); }

  // The conversation's query, answered with one page: what the partner sent, then what the
  // viewer sent.
  void answerConversation(const nlohmann::json& incoming,
                          const nlohmann::json& outgoing = nlohmann::json::array()) {
    nlohmann::json both = incoming;
    both.insert(both.end(), outgoing.begin(), outgoing.end());
    answerResults(Match::query("Message"), both);
  }
  void answerEmpty() { answerConversation(nlohmann::json::array()); }
  // The conversation's queries answered from the backend's records as Parse Server answers them,
  // to the end of the load.
  void answerFromStore() { backend.serve(Match::query("Message")); }

  scenes::BubbleMessagesScene& scene() {
    // Needs the conversation to be loaded, so call it, and table() too, only after open().
    return *static_cast<scenes::BubbleMessagesScene*>(
        platform->scenes().loadedScene("BubbleMessages"));
  }
  engine::TableView& table() { return *scene().table(); }

  void notify(const std::string& alert) {
    engine::Notification remote;
    remote.alert = alert;
    platform->events().emitNotification(remote);
    run();
  }

  // The drawn row of message `index` (its place among the loaded messages, a day's separator
  // standing above the first of each day), or none.
  engine::Group* messageRow(std::size_t index) {
    const auto row = scene().rowOfMessage(index);
    return row ? table().rowGroup(*row) : nullptr;
  }
  // Texts of the drawn row of message `index`, in drawing order.
  std::vector<std::string> rowTexts(std::size_t index) {
    std::vector<std::string> texts;
    engine::Group* row = messageRow(index);
    if (!row) return texts;
    for (const auto& child : row->children()) {
      if (auto* text = dynamic_cast<engine::Text*>(child.get())) texts.push_back(text->text());
    }
    return texts;
  }
  bool shoot(const std::string& name) {
    std::filesystem::create_directories("/tmp/qmv-shots");
    return platform->stage().saveScreenshot("/tmp/qmv-shots/" + name + ".png");
  }
};

// A message of the therapist 12 and the parent 501, created `minute` minutes past 15:00 UTC on
// 14 November.
inline nlohmann::json conversationText(bool fromTherapist, const std::string& id, int minute,
                                       const std::string& text,
                                       const nlohmann::json& extra = nlohmann::json::object()) {
  char createdAt[32];
  std::snprintf(createdAt, sizeof createdAt, "2023-11-14T15:%02d:00.000Z", minute);
  // Sender and receiver swap with fromTherapist. The shown time adds 10 to the minute so that it
  // has two digits without padding: minute 2 gives 15:02 UTC in createdAt and "9:12 AM" in
  // dateTime. Minutes from 0 to 49 keep both texts valid times.
  nlohmann::json message = {
      {"objectId", id},
      {"createdAt", createdAt},
      {"parentSenderID", fromTherapist ? BubbleTestPhone::kTherapist : BubbleTestPhone::kParent},
      {"parentReceiverID", fromTherapist ? BubbleTestPhone::kParent : BubbleTestPhone::kTherapist},
      {"text", text},
      {"senderName", fromTherapist ? "lucia" : "ana.pena"},
      {"dateTime", "11/14/23, 9:" + std::to_string(10 + minute) + " AM"},
      {"MDate", "2023-11-14"},
      {"read", false},
  };
  // Merged last, so extra can replace a default such as read as well as add fields.
  message.update(extra);
  return message;
}
inline nlohmann::json incomingText(const std::string& id, int minute, const std::string& text,
                                   const nlohmann::json& extra = nlohmann::json::object()) {
  return conversationText(true, id, minute, text, extra);
}
inline nlohmann::json outgoingText(const std::string& id, int minute, const std::string& text,
                                   const nlohmann::json& extra = nlohmann::json::object()) {
  return conversationText(false, id, minute, text, extra);
}

}  // namespace qmv::testing
