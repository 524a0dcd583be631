// Faults that a parent, a therapist or the office met, walked again through whole phones against
// the local backend: what each of them does now.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/profile_save_alert.h"
#include "backend/message_record.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/activity_indicator.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/given_location.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/conversation_view.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/messages/group_panel.h"
#include "scenes/messages/list_entry.h"
#include "scenes/signature/signature_scene.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/full_disk.h"
#include "support/live_backend.h"
#include "support/live_records.h"
#include "support/signature_driver.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::CuttableLink;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;
using qmv::testing::liveRecords;
using qmv::testing::removeLiveRecords;
using qmv::testing::SignatureDriver;

constexpr long long kAna = 501;
constexpr long long kLucia = 12;
// A therapist of other families: on none of Ana's children's files.
constexpr long long kCarmen = 18;

class UserFaultsE2E : public ::testing::Test {
 protected:
  // The demo accounts are shared with the other end-to-end tests: what this one wrote goes again.
  void TearDown() override {
    for (const auto& [cls, where] : written_) removeLiveRecords(live, cls, where);
  }
  void forget(const std::string& cls, const json& where) { written_.push_back({cls, where}); }

  // The question a group message asks before it goes, when it is up.
  static const engine::OpenAlert* question(E2EPhone& office, engine::OpenAlert& shown) {
    for (const auto& alert : office.platform().alerts().open()) {
      if (alert.title.empty()) {
        shown = alert;
        return &shown;
      }
    }
    return nullptr;
  }

  LiveBackend live;

 private:
  std::vector<std::pair<std::string, json>> written_;
};

// The office's Send does nothing while the box is blank, and a message goes to every family only
// once "Send to N parents?" has been answered with Send; Cancel sends nothing.
TEST_F(UserFaultsE2E, AGroupMessageIsNeverBlankAndAlwaysAskedAboutFirst) {
  const std::string text = "Picture day is on Friday. " + LiveBackend::unique("group");
  forget("Message", {{"text", text}});
  forget("Message1", {{"text", text}});
  const std::set<long long> parents = qmv::testing::parentsOfCurrentPatients(live);
  const std::size_t emptyBefore = liveRecords(live, "Message", {{"text", ""}, {"group", 1}}).size();

  E2EPhone office(live, "office-faults-phone");
  ASSERT_TRUE(office.start());
  ASSERT_TRUE(office.signIn("office", "demo1234"));
  ASSERT_TRUE(live.waitUntil([&] { return office.list().groupPanel() != nullptr; }));
  GroupPanel& group = *office.list().groupPanel();
  ASSERT_TRUE(live.waitUntil([&] { return !office.platform().activity().isOn(); }));
  ASSERT_TRUE(office.closePromotion());
  office.tap(group.groupButton());
  ASSERT_TRUE(live.waitUntil([&] { return group.status().text().rfind("To: ", 0) == 0; }));
  ASSERT_EQ(group.status().text(), "To: " + std::to_string(parents.size()) + " parents");

  engine::OpenAlert shown;
  for (const char* blank : {"", "  \n "}) {
    group.messageBox().setText(blank);
    office.tap(group.sendButton());
    EXPECT_EQ(question(office, shown), nullptr) << "nothing to ask about";
    EXPECT_TRUE(group.groupMsgShowing());
  }
  group.messageBox().setText("");
  group.messageBox().typeText(text);
  office.tap(group.sendButton());
  ASSERT_NE(question(office, shown), nullptr);
  // The office account chose English at its first start.
  EXPECT_EQ(shown.message, "Send to " + std::to_string(parents.size()) + " parents?");
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Cancel", "Send"}));
  office.shoot("/tmp/qmv-shots/e2e-group-question.png");
  office.platform().alerts().press(shown.id, 0);
  EXPECT_TRUE(group.groupMsgShowing()) << "Cancel keeps the panel and its text";
  EXPECT_EQ(group.status().text().rfind("Sending", 0), std::string::npos);

  office.tap(group.sendButton());
  ASSERT_NE(question(office, shown), nullptr);
  office.platform().alerts().press(shown.id, 1);
  ASSERT_TRUE(live.waitUntil(
      [&] {
        return office.platform().alerts().open().size() == 1 &&
               office.platform().alerts().open().front().title == "Group message";
      },
      std::chrono::seconds(120)));
  EXPECT_EQ(office.platform().alerts().open().front().message,
            "Sent to all " + std::to_string(parents.size()) + " parents.");
  EXPECT_EQ(liveRecords(live, "Message", {{"text", text}}).size(), parents.size())
      << "one message per parent, sent once";
  EXPECT_EQ(liveRecords(live, "Message", {{"text", ""}, {"group", 1}}).size(), emptyBefore)
      << "no empty message went out";
}

// A one-character reply reaches the backend and the therapist, as a longer one does; a blank
// one stays in the box unsent.
TEST_F(UserFaultsE2E, AOneCharacterReplyIsSent) {
  const json fromAna = {{"text", "k"}, {"parentSenderID", kAna}, {"parentReceiverID", kLucia}};
  const std::size_t before = liveRecords(live, "Message", fromAna).size();
  E2EPhone ana(live, "ana-faults-phone");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kLucia));
  const std::size_t shown = ana.conversation().messages().size();

  ASSERT_TRUE(ana.typeMessage("   "));
  ana.pressSend();
  EXPECT_EQ(ana.conversation().messages().size(), shown) << "a blank text is not sent";
  EXPECT_EQ(ana.conversation().inputPanel().inputTextBox().text(), "   ") << "and stays";

  ana.conversation().inputPanel().inputTextBox().setText("");
  forget("Message", fromAna);
  forget("Message1", fromAna);
  ASSERT_TRUE(ana.send("k"));
  EXPECT_EQ(ana.conversation().messages().size(), shown + 1) << "the bubble shows at once";
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message1", fromAna).size() > before;
  })) << "stored, with its copy";
  EXPECT_EQ(liveRecords(live, "Message", fromAna).size(), before + 1);
}

// The list has its rows and counts, and nothing is open over it.
bool listSettled(LiveBackend& live, E2EPhone& phone) {
  return live.waitUntil([&] {
    return phone.platform().scenes().currentScene() == "Messages" &&
           !phone.platform().scenes().changing() && !phone.platform().activity().isOn() &&
           phone.platform().alerts().open().empty();
  });
}

// Ana's conversation with Lucía holds messages; while the backend answers 503 with a proxy's HTML
// page, the conversation must not pass for an empty one.
TEST_F(UserFaultsE2E, AConversationThatCouldNotBeLoadedSaysSoAndLoadsOnRetry) {
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  settings.backend.url = link.url();
  E2EPhone parent(live, "unloaded-conversation-parent", settings);
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.closePromotion());
  ASSERT_TRUE(listSettled(live, parent));

  link.answerUnavailable();
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kLucia));
  SignatureDriver finger(parent.platform().stage());
  ASSERT_TRUE(live.waitUntil([&] {
    return finger.findText("The messages could not be loaded.") ||
           finger.findText("No messages in the last 14 days");
  }));
  EXPECT_NE(finger.findText("The messages could not be loaded."), nullptr);
  EXPECT_EQ(finger.findText("No messages in the last 14 days"), nullptr)
      << "a conversation that was not loaded passes for an empty one";
  EXPECT_FALSE(parent.platform().activity().isOn());
  const engine::Text* retry = finger.findText("Retry");
  ASSERT_NE(retry, nullptr);
  parent.shoot("/tmp/qmv-shots/e2e-conversation-not-loaded.png");

  link.mend();
  finger.tap(*retry);
  ASSERT_TRUE(live.waitUntil([&] {
    auto& conversation = parent.conversation();
    return !conversation.isLoading() && !conversation.messages().empty();
  })) << "Retry did not load the conversation";
  EXPECT_EQ(finger.findText("The messages could not be loaded."), nullptr);
  EXPECT_EQ(finger.findText("Retry"), nullptr);
}

TEST_F(UserFaultsE2E, ASignatureThatArrivedIsToldAndTheSignatureRowShowsTodaySigned) {
  // A day not signed yet: the backend's signatures of today would tell the row otherwise.
  removeLiveRecords(live, "Covid19Sig",
                    {{"parentID", 501}, {"SDate", core::localDateText(live.loop().now())}});
  E2EPhone parent(live, "signature-received-parent");
  engine::LocationReport here;
  here.latitude = 41.88;
  here.longitude = -87.63;
  parent.platform().setLocation(
      std::make_unique<engine::GivenLocation>(parent.platform().loop(), here));
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  SignatureDriver finger(parent.platform().stage());
  EXPECT_NE(finger.findText("Therapy Today / Send Signature"), nullptr);

  ASSERT_TRUE(parent.openSignature());
  engine::Platform& phone = parent.platform();
  ASSERT_TRUE(live.waitUntil([&] {
    return !phone.scenes().changing() && !phone.activity().isOn();
  })) << "the signature screen found no position";
  auto& screen = *static_cast<scenes::SignatureScene*>(phone.scenes().loadedScene("signature"));
  finger.sign(screen);
  if (screen.hasPlan()) finger.choose(screen, 0);
  ASSERT_TRUE(screen.saveButtonShown());
  finger.pressOk(screen);

  ASSERT_TRUE(live.waitUntil([&] {
    const auto open = phone.alerts().open();
    return open.size() == 1 && open[0].title == "Signature received" &&
           open[0].message == "Today's visit is signed.";
  })) << "nothing said that the signature arrived";
  parent.shoot("/tmp/qmv-shots/e2e-signature-received.png");
  ASSERT_TRUE(parent.closeAlert("Signature received"));
  EXPECT_NE(finger.findText("Therapy Today / Signed"), nullptr)
      << "the signature row does not show today's visit signed";
  EXPECT_EQ(finger.findText("Send Signature"), nullptr);
}

// What the rows of the list show together.
int rowsShow(E2EPhone& phone) {
  int shown = 0;
  for (std::size_t row = 0; row < phone.list().allObjects().size(); ++row) {
    shown += phone.unreadOn(row);
  }
  return shown;
}

// Carmen treated Ana's child once and writes still: her unread messages get a row of their own,
// which the icon's badge counts as it counts the other rows; the conversation opened from it
// marks them read and takes no new text, and the badge drops to the rest.
TEST_F(UserFaultsE2E, UnreadMessagesFromATherapistNoLongerOnTheListHaveARowThatClearsThem) {
  const json fromCarmen = {{"parentSenderID", kCarmen}, {"parentReceiverID", kAna}};
  forget("Message", fromCarmen);
  const std::string text = LiveBackend::unique("Sofía's last home program");
  const std::int64_t now = live.loop().now();
  for (const std::string& written : {text, std::string("Please keep the exercise sheet.")}) {
    json fields = fromCarmen;
    fields.update({{"text", written},
                   {"senderName", "carmen"},
                   {"dateTime", backend::message::dateTimeText(now)},
                   {"MDate", core::localDateTextDaysBefore(now, 1)},
                   {"read", false}});
    ASSERT_TRUE(
        live.await([&](auto cb) { live.client().createObject("Message", fields, cb); }).ok());
  }

  E2EPhone ana(live, "former-therapist-parent");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.closePromotion());
  ASSERT_TRUE(listSettled(live, ana));
  const auto row = ana.rowOf(ListEntry::Type::Therapist, kCarmen);
  ASSERT_TRUE(row) << "Carmen's messages have no row";
  EXPECT_TRUE(ana.list().allObjects()[*row].former);
  EXPECT_EQ(ana.list().allObjects()[*row].name, "carmen");
  EXPECT_EQ(ana.unreadOn(*row), 2);
  EXPECT_TRUE(ana.badgeShown(*row));
  const int badge = ana.platform().system().badge();
  EXPECT_EQ(badge, rowsShow(ana)) << "the icon counts what no row shows";
  ana.shoot("/tmp/qmv-shots/e2e-former-therapist-row.png");

  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kCarmen));
  EXPECT_NE(ana.find(text), nullptr);
  auto& input = ana.conversation().inputPanel();
  EXPECT_FALSE(input.inputTextField().isVisible()) << "nothing can be written to Carmen";
  EXPECT_TRUE(input.closedNote().isVisible());
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message",
                       {{"parentSenderID", kCarmen}, {"parentReceiverID", kAna}, {"read", false}})
        .empty();
  })) << "opening the row marked nothing read";
  EXPECT_EQ(ana.platform().system().badge(), badge - 2) << "the badge drops to the rest";
  ana.shoot("/tmp/qmv-shots/e2e-former-therapist-conversation.png");

  ASSERT_TRUE(ana.backToList());
  ASSERT_TRUE(listSettled(live, ana));
  EXPECT_FALSE(ana.rowOf(ListEntry::Type::Therapist, kCarmen)) << "nothing left to read there";
  EXPECT_EQ(ana.platform().system().badge(), rowsShow(ana));
}

// The file's identity on its file system: a profile written anew (a new file renamed over the
// old one) has another, whatever it holds.
ino_t fileNumber(const std::filesystem::path& file) {
  struct stat facts {};
  return stat(file.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

// The data folder fills up after sign-in: the next save is told, once, and the profile stored
// before stays whole; the phone goes on, and saves again once there is room.
TEST_F(UserFaultsE2E, ASaveThePhoneCannotMakeAfterSignInIsToldAndTheStoredProfileStays) {
  E2EPhone ana(live, "full-disk-parent");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.closePromotion());
  ASSERT_TRUE(listSettled(live, ana));
  const auto file = ana.app().profiles().file();
  const auto stored = engine::readFile(file);
  ASSERT_TRUE(stored);
  const ino_t storedFile = fileNumber(file);

  auto& events = ana.platform().events();
  {
    qmv::testing::FullDisk full;
    // Each return to the foreground checks the sign-in again, which writes the profile at once.
    for (int i = 0; i < 2; ++i) {
      events.emitSystem(engine::SystemEvent::Suspend);
      events.emitSystem(engine::SystemEvent::Resume);
    }
  }
  const std::string title = app::profileNotSavedTitle(ana.app().profiles().view().language);
  const auto told = [&] {
    const auto open = ana.platform().alerts().open();
    return std::count_if(open.begin(), open.end(),
                         [&](const engine::OpenAlert& alert) { return alert.title == title; });
  };
  EXPECT_EQ(told(), 1) << "two failed saves, one alert";
  EXPECT_EQ(engine::readFile(file), stored) << "the stored profile stays as it was";
  EXPECT_EQ(fileNumber(file), storedFile);
  EXPECT_EQ(ana.app().profiles().view().username, "ana.pena");
  ana.shoot("/tmp/qmv-shots/e2e-profile-not-saved.png");

  ASSERT_TRUE(ana.closeAlert(title));
  // With room again, the next return to the foreground writes the profile.
  events.emitSystem(engine::SystemEvent::Suspend);
  events.emitSystem(engine::SystemEvent::Resume);
  ASSERT_TRUE(live.waitUntil([&] { return fileNumber(file) != storedFile; }))
      << "the next save with room did not reach the file";
  EXPECT_EQ(told(), 0);
  EXPECT_EQ(ana.profile()["username"], "ana.pena");
}

}  // namespace
}  // namespace qmv::scenes
