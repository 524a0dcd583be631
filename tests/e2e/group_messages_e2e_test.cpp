// The office account's group message through the real backend: every parent of a current patient
// of the demo practice (more patients than one backend page holds) gets it once, and a parent
// finds it in the conversation with the office. Cut off halfway, the result names the parents
// missed, and sending again reaches exactly them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/messages/group_panel.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::CuttableLink;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;
using qmv::testing::liveRecords;
using qmv::testing::parentsOfCurrentPatients;
using qmv::testing::removeLiveRecords;

constexpr long long kOffice = 157;
constexpr long long kAna = 501;
constexpr std::size_t kBatch = 5;

std::map<long long, int> receivers(LiveBackend& live, const std::string& cls,
                                   const std::string& text) {
  std::map<long long, int> count;
  for (const auto& record : liveRecords(live, cls, {{"text", text}})) {
    EXPECT_EQ(record.value("group", 0), 1);
    EXPECT_EQ(record.value("parentSenderID", 0LL), kOffice);
    ++count[record.value("parentReceiverID", 0LL)];
  }
  return count;
}

std::map<long long, int> oncePer(const std::set<long long>& parents) {
  std::map<long long, int> count;
  for (long long id : parents) count[id] = 1;
  return count;
}

class GroupMessagesE2E : public ::testing::Test {
 protected:
  // The demo accounts are shared with the other end-to-end tests, which count their badges: the
  // test's group messages go again once it has looked at them.
  void TearDown() override {
    for (const char* cls : {"Message", "Message1"}) removeLiveRecords(live, cls, {{"text", text}});
  }

  // Signs the office in and opens the group panel once the parents are found.
  bool openGroup(E2EPhone& office) {
    if (!office.start() || !office.signIn("office", "demo1234")) return false;
    if (!live.waitUntil([&] { return office.list().groupPanel() != nullptr; })) return false;
    GroupPanel& group = *office.list().groupPanel();
    if (!live.waitUntil([&] { return !office.platform().activity().isOn(); })) return false;
    if (!office.closePromotion()) return false;
    office.tap(group.groupButton());
    return live.waitUntil([&] { return group.status().text().rfind("To: ", 0) == 0; });
  }
  void typeAndSend(E2EPhone& office) { ASSERT_TRUE(office.sendGroupMessage(text)); }
  const engine::OpenAlert* result(E2EPhone& office) {
    for (const auto& alert : office.platform().alerts().open()) {
      if (alert.title == "Group message") {
        shown_ = alert;
        return &shown_;
      }
    }
    return nullptr;
  }

  LiveBackend live;
  const std::string text = "The office is closed on Monday. " + LiveBackend::unique("group");

 private:
  engine::OpenAlert shown_;
};

TEST_F(GroupMessagesE2E, EveryParentOfACurrentPatientGetsOneMessageAndAnaSeesIt) {
  const auto parents = parentsOfCurrentPatients(live);
  ASSERT_GT(liveRecords(live, "PatientFile", {{"discharged", 0}}).size(), 100u)
      << "the demo practice holds more current patients than one page";
  ASSERT_TRUE(parents.count(kAna));

  E2EPhone office(live, "office-phone");
  ASSERT_TRUE(openGroup(office));
  EXPECT_EQ(office.list().groupPanel()->status().text(),
            "To: " + std::to_string(parents.size()) + " parents");
  office.shoot("/tmp/qmv-shots/e2e-group-panel.png");
  typeAndSend(office);
  ASSERT_TRUE(live.waitUntil([&] { return result(office) != nullptr; }, std::chrono::seconds(120)));
  EXPECT_EQ(result(office)->message, "Sent to all " + std::to_string(parents.size()) + " parents.");
  office.shoot("/tmp/qmv-shots/e2e-group-result.png");
  EXPECT_EQ(receivers(live, "Message", text), oncePer(parents));
  EXPECT_EQ(receivers(live, "Message1", text), oncePer(parents));

  E2EPhone ana(live, "ana-phone");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kOffice));
  ASSERT_TRUE(live.waitUntil([&] { return ana.find(text) != nullptr; }));
  EXPECT_FALSE(ana.conversation().conversation().isOwn(ana.find(text)->record));
  ana.shoot("/tmp/qmv-shots/e2e-group-ana.png");
}

TEST_F(GroupMessagesE2E, CutOffHalfwayTheResultNamesTheMissedAndSendingAgainReachesThem) {
  const auto parents = parentsOfCurrentPatients(live);
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  settings.backend.url = link.url();
  E2EPhone office(live, "office-cut-phone", settings);
  ASSERT_TRUE(openGroup(office));
  typeAndSend(office);

  // Cut between two batches, once all but the last few parents are stored with their copies:
  // no write is then on its way, and so none can be stored without the phone hearing of it.
  const std::size_t cutAt = (parents.size() - 20) / kBatch * kBatch;
  ASSERT_TRUE(live.waitUntil([&] { return receivers(live, "Message1", text).size() >= cutAt; },
                             std::chrono::seconds(120)));
  link.cut();
  ASSERT_TRUE(live.waitUntil([&] { return result(office) != nullptr; }, std::chrono::seconds(60)));

  const auto stored = receivers(live, "Message", text);
  std::set<long long> missed;
  for (long long id : parents) {
    if (!stored.count(id)) missed.insert(id);
  }
  ASSERT_FALSE(missed.empty());
  std::ostringstream named;
  for (long long id : missed) named << (named.tellp() > 0 ? ", " : "") << id;
  EXPECT_EQ(result(office)->message, "Sent to " + std::to_string(parents.size() - missed.size()) +
                                         " of " + std::to_string(parents.size()) +
                                         " parents.\nNot reached, by parent ID: " + named.str() +
                                         ".");
  EXPECT_EQ(receivers(live, "Message1", text), stored) << "every stored message has its copy";
  office.shoot("/tmp/qmv-shots/e2e-group-missed.png");

  link.mend();
  office.platform().alerts().press(result(office)->id, 1);  // "Send again"
  ASSERT_TRUE(live.waitUntil(
      [&] {
        const auto* shown = result(office);
        return shown && shown->message.rfind("Sent to all", 0) == 0;
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(result(office)->message, "Sent to all " + std::to_string(missed.size()) + " parents.");
  EXPECT_EQ(receivers(live, "Message", text), oncePer(parents));
  EXPECT_EQ(receivers(live, "Message1", text), oncePer(parents));
}

}  // namespace
}  // namespace qmv::scenes
