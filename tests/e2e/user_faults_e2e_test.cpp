// Faults that a parent, a therapist or the office met, walked again through whole phones against
// the local backend: what each of them does now.
#include <gtest/gtest.h>

#include <set>

#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/bubble_messages/input_panel.h"
#include "scenes/messages/group_panel.h"
#include "support/e2e_phone.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;
using qmv::testing::liveRecords;
using qmv::testing::removeLiveRecords;

constexpr long long kAna = 501;
constexpr long long kLucia = 12;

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
  std::set<long long> parents;
  for (const auto& patient : liveRecords(live, "PatientFile", {{"discharged", 0}})) {
    if (patient.value("ID", 0LL) > 0 && patient.value("parentID", 0LL) > 0) {
      parents.insert(patient["parentID"].get<long long>());
    }
  }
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
  const std::size_t rows = ana.conversation().table()->numRows();

  ASSERT_TRUE(ana.typeMessage("   "));
  ana.pressSend();
  EXPECT_EQ(ana.conversation().table()->numRows(), rows) << "a blank text is not sent";
  EXPECT_EQ(ana.conversation().inputPanel().inputTextBox().text(), "   ") << "and stays";

  ana.conversation().inputPanel().inputTextBox().setText("");
  forget("Message", fromAna);
  forget("Message1", fromAna);
  ASSERT_TRUE(ana.send("k"));
  EXPECT_EQ(ana.conversation().table()->numRows(), rows + 1) << "the bubble shows at once";
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message1", fromAna).size() > before;
  })) << "stored, with its copy";
  EXPECT_EQ(liveRecords(live, "Message", fromAna).size(), before + 1);
}

}  // namespace
}  // namespace qmv::scenes
