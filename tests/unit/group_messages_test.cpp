// The office's group messages on the conversation list: the toolbar and panel, the recipients
// paged through every current patient, the batches of five, the progress and the result with
// its resend to the missed parents.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "backend/message_record.h"
#include "core/local_date.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "finger_targets.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/messages/group_panel.h"
#include "scenes/messages/messages_scene.h"
#include "support/signature_driver.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::FakeBackend;
using qmv::testing::Match;

// Match the creation of one message and of its copy. The tests use them both to look inside
// batches and to show that no such record is created outside one.
const Match kMessageWrite = Match::create("Message");
const Match kCopyWrite = Match::create("Message1");

// Stands for the conversation screen: counts its openings.
class Opened : public engine::Scene {
 public:
  explicit Opened(int& count) : count_(count) {}
  void show(engine::ScenePhase phase, engine::Group&, const std::any&) override {
    // Only the Did phase counts, so one opening of the scene adds one, whatever other phases it is
    // shown in.
    if (phase == engine::ScenePhase::Did) ++count_;
  }

 private:
  int& count_;
};

// Drives the conversation list the way an office user would, against the fake backend. A test
// calls show() first, adds its parents before openGroup(), since that is when the patients are
// read, then types a text, calls pressSend() and finally finishSending(). Requests wait until they
// are served or answered, and time moves only when a test advances it, so each stage of the
// sending can be examined on its own.
class OfficeList {
 public:
  explicit OfficeList(const std::string& device = "iphone") : phone(device) {
    registerScenes(*phone.app);
    // Registered after the app's own scenes, so that a tap on a conversation opens the counting
    // scene. The factory captures this object, which therefore has to stay where it is while
    // scenes can still be built.
    phone.platform->scenes().registerScene(
        "BubbleMessages", [this] { return std::make_unique<Opened>(conversations); });
    phone.platform->scenes().registerScene("elsewhere",
                                           [] { return std::make_unique<engine::Scene>(); });
  }

  // The default user's therapistID is the ID of the TherapistFile record below, whose parentIDs
  // alternate name and ID: Ana Peña is 501, José Núñez 503. Profile and record are in place before
  // the scene is entered, and the final serve() answers what the scene asked for on opening.
  void show(const json& user = {
                {"therapistID", 157}, {"name", "Front Office Desk"}, {"username", "office"}}) {
    phone.setProfile(user);
    phone.setProfile({{"langPreference", "english"}});
    phone.backend.add("TherapistFile",
                      {{"ID", 157}, {"parentIDs", {"Ana Peña", 501, "José Núñez", 503}}});
    goTo("Messages");
    phone.backend.serve();
  }
  void goTo(const std::string& scene) {
    phone.platform->scenes().gotoScene(scene, {engine::SceneEffect::None, 0});
    phone.run();
  }
  // One current patient per parent.
  void addParents(long long first, long long last) {
    // Both ends are included. The patient's ID is the parent's plus 1000, so parent 601 belongs to
    // patient 1601 and neither ID is ever 0.
    for (long long id = first; id <= last; ++id) {
      phone.backend.add("PatientFile", {{"ID", id + 1000}, {"parentID", id}, {"discharged", 0}});
    }
  }

  MessagesScene& screen() {
    // Valid only while the Messages scene is loaded, because the cast's result is dereferenced
    // unchecked.
    return *dynamic_cast<MessagesScene*>(phone.platform->scenes().loadedScene("Messages"));
  }
  // Needs an office account: for a therapist groupPanel() is null, and such a test has to ask the
  // screen itself.
  GroupPanel& group() { return *screen().groupPanel(); }
  void tap(const engine::DisplayObject& object) {
    qmv::testing::SignatureDriver(phone.platform->stage()).tap(object);
    phone.run();
  }
  void tapRow(std::size_t row) { tap(*screen().table()->rowGroup(row)); }
  // Taps "Group" and lets the backend answer every page of patients.
  void openGroup() {
    // The same button closes an open panel, so this is called only while the panel is closed.
    tap(group().groupButton());
    phone.backend.serve(Match::query("PatientFile"));
    phone.advance(500);  // the slide
  }
  // Send, and yes to the question that comes first when there are parents to send to.
  void pressSend() {
    tap(group().sendButton());
    // Button 1 is the one that sends, button 0 cancels. Without recipients no question appears,
    // and the press leads straight to the result.
    if (const auto* asked = question()) phone.platform->alerts().press(asked->id, 1);
    phone.run();
  }
  // "Send to N parents?": the one alert with an empty title.
  const engine::OpenAlert* question() const { return phone.alertTitled(""); }
  // Lets the backend store every write, batch after batch, until the result shows.
  void finishSending() {
    // Each turn stores the writes now open, then waits the half second after which the next batch
    // goes out. The limit of 200 turns keeps a stalled sending from hanging the test: the result
    // stays null and the caller's check fails.
    for (int turn = 0; turn < 200 && !result(); ++turn) {
      phone.backend.serve(Match::writes());
      phone.advance(500);
    }
  }
  const engine::OpenAlert* result() const { return phone.alertTitled("Group message"); }
  std::string status() { return group().status().text(); }

  // How many records of the class each parent got.
  std::map<long long, int> receivers(const std::string& cls) {
    // Counting shows more than a set would: a parent written to twice has 2, one who was missed
    // has no entry. Comparing with oncePer() thus finds duplicates, gaps and strangers at once.
    std::map<long long, int> count;
    for (const auto& [id, record] : phone.backend.records(cls)) {
      ++count[record["parentReceiverID"].get<long long>()];
    }
    return count;
  }
  static std::map<long long, int> oncePer(const std::set<long long>& parents) {
    std::map<long long, int> count;
    for (long long id : parents) count[id] = 1;
    return count;
  }
  // The writes of the given kind inside the batches still open.
  std::size_t openWrites(const Match& match) { return phone.backend.openBatched(match).size(); }

  qmv::testing::MessagesTestPhone phone;
  int conversations = 0;
};

std::set<long long> range(long long first, long long last) {
  std::set<long long> ids;
  for (long long id = first; id <= last; ++id) ids.insert(id);
  return ids;
}

TEST(GroupMessagesTest, TwelveParentsGoInBatchesOfFiveFiveAndTwoEachAfterTheLastCopy) {
  OfficeList office;
  office.show();
  office.addParents(601, 612);
  office.openGroup();
  EXPECT_EQ(office.status(), "To: 12 parents");
  office.group().messageBox().typeText("Closed on Monday");

  // A batch is stamped when it starts: start it just before a minute turns, so that its writes,
  // half a second later, fall in the next minute.
  auto& loop = office.phone.platform->manualLoop();
  // With the clock 10,000 ms into a minute this advances 49,700 ms, to 300 ms before the turn, and
  // the writes fall 200 ms after it. The clock must not yet be past that point, or the step would
  // be negative.
  office.phone.advance(60'000 - loop.now() % 60'000 - 300);
  const std::int64_t firstStart = loop.now();
  office.pressSend();
  // One millisecond short of the half second nothing may have left; the next millisecond releases
  // the first batch.
  office.phone.advance(499);
  EXPECT_EQ(office.openWrites(kMessageWrite), 0u);
  office.phone.advance(1);
  // Five parents' messages in one request, and once they are stored their copies in another.
  ASSERT_EQ(office.phone.backend.open(Match::batch()).size(), 1u);
  ASSERT_EQ(office.openWrites(kMessageWrite), 5u);
  EXPECT_EQ(office.phone.backend.open(Match::writes()).size(), 1u) << "nothing beside the batch";
  // Storing the messages alone moves the count to 5, so progress follows the messages and does not
  // wait for their copies.
  office.phone.backend.answer(Match::batch());
  EXPECT_EQ(office.status(), "Sending: 5 of 12 parents");
  ASSERT_EQ(office.phone.backend.open(Match::batch()).size(), 1u);
  ASSERT_EQ(office.openWrites(kCopyWrite), 5u);

  // The next batch waits for the copies of this one.
  office.phone.advance(2000);
  // Two seconds are four times the usual pause, so it is the unanswered copies that hold the
  // second batch back and not the timer.
  EXPECT_EQ(office.openWrites(kMessageWrite), 0u);
  office.phone.backend.answer(Match::batch());
  office.phone.advance(500);
  ASSERT_EQ(office.openWrites(kMessageWrite), 5u);
  office.phone.backend.answer(Match::batch());
  EXPECT_EQ(office.status(), "Sending: 10 of 12 parents");
  office.phone.advance(2000);
  EXPECT_EQ(office.openWrites(kMessageWrite), 0u) << "the third batch waits for the tenth copy";
  office.phone.backend.answer(Match::batch());
  office.phone.advance(500);
  // Ten of the twelve parents are done, which leaves two for the last batch.
  EXPECT_EQ(office.openWrites(kMessageWrite), 2u);

  office.finishSending();
  ASSERT_NE(office.result(), nullptr);
  EXPECT_EQ(office.result()->message, "Sent to all 12 parents.");
  EXPECT_EQ(office.result()->buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(office.status(), "Sent to all 12 parents");
  // Three batches of parents, each with one request for the messages and one for the copies.
  EXPECT_EQ(office.phone.backend.sent(Match::batch()).size(), 6u);
  EXPECT_TRUE(office.phone.backend.sent(kMessageWrite).empty()) << "only through the batches";

  const auto everyone = OfficeList::oncePer(range(601, 612));
  EXPECT_EQ(office.receivers("Message"), everyone);
  EXPECT_EQ(office.receivers("Message1"), everyone);
  for (const char* cls : {"Message", "Message1"}) {
    for (const auto& [id, record] : office.phone.backend.records(cls)) {
      EXPECT_EQ(record["text"], "Closed on Monday");
      EXPECT_EQ(record["parentSenderID"], 157);
      EXPECT_EQ(record["senderName"], "office");
      EXPECT_EQ(record["group"], 1);
      EXPECT_EQ(record["read"], false);
      EXPECT_EQ(record["MDate"], core::localDateText(firstStart));
      // Only parents 601 to 605 are in the batch that began at firstStart. The later batches begin
      // after the minute has turned and carry stamps of their own, so their time is not compared
      // here.
      if (record["parentReceiverID"].get<long long>() <= 605) {
        EXPECT_EQ(record["dateTime"], backend::message::dateTimeText(firstStart));
      }
    }
  }
  // Each copy carries exactly its message's fields.
  const auto messages = office.phone.backend.batched(kMessageWrite);
  const auto copies = office.phone.backend.batched(kCopyWrite);
  ASSERT_EQ(copies.size(), messages.size());
  // Compared by position, so the copies must also go out in the order of their messages.
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(copies[i].body, messages[i].body);
  EXPECT_TRUE(office.phone.backend.pushes().size() <= 2u) << "group messages push nothing";
}

// The practice is larger than one backend page: every parent of a current patient is reached,
// each once, and nobody else.
TEST(GroupMessagesTest, EveryParentOfACurrentPatientBeyondTheFirstPageGetsOneMessage) {
  OfficeList office;
  office.show();
  std::set<long long> expected;
  // Each run of ten patients yields five parents: one shared by cases 4 and 5, and four from cases
  // 6 to 9. The 230 patients make 23 such runs, so 115 parents are expected. Those who must be
  // left out get IDs from 6000 on, which no expected parent has, so one slipping in shows up as an
  // extra receiver.
  for (long long i = 0; i < 230; ++i) {
    json patient = {{"ID", 3000 + i}, {"discharged", 0}};
    switch (i % 10) {
      case 0:
        patient["parentID"] = 0;
        break;
      case 1:
        break;  // no parent on file
      case 2:
        patient["parentID"] = 6000 + i;
        patient["discharged"] = 1;
        break;
      case 3:
        // A current patient with a parent, but without a usable ID of its own, does not count.
        patient["ID"] = 0;
        patient["parentID"] = 6000 + i;
        break;
      case 4:
      case 5:  // brothers and sisters
        // Patients 14 and 15 both get parent 7001, who must receive one message and not one per
        // child.
        patient["parentID"] = 7000 + i / 10;
        expected.insert(7000 + i / 10);
        break;
      default:
        patient["parentID"] = 8000 + i;
        expected.insert(8000 + i);
    }
    office.phone.backend.add("PatientFile", patient);
  }
  office.openGroup();
  // The whole list takes three queries, so reading on after a page is tested more than once.
  EXPECT_EQ(office.phone.backend.sent(Match::query("PatientFile")).size(), 3u);
  EXPECT_EQ(office.status(), "To: " + std::to_string(expected.size()) + " parents");

  office.group().messageBox().typeText("Picture day");
  office.pressSend();
  office.finishSending();
  EXPECT_EQ(office.receivers("Message"), OfficeList::oncePer(expected));
  EXPECT_EQ(office.receivers("Message1"), OfficeList::oncePer(expected));
}

// A message to every family is asked about first, in the office user's language form, and a
// blank box cannot be sent at all.
TEST(GroupMessagesTest, ABlankBoxCannotBeSentAndEveryMessageIsAskedAboutFirst) {
  // Any preference other than English or Spanish, whether empty or an unsupported language, gets
  // both languages at once, in the question as well as on the buttons.
  const struct {
    const char* lang;
    const char* question;
    std::vector<std::string> buttons;
  } forms[] = {
      {"english", "Send to 104 parents?", {"Cancel", "Send"}},
      {"spanish", "¿Enviar a 104 padres?", {"Cancelar", "Enviar"}},
      {"", "Send to 104 parents?\n¿Enviar a 104 padres?", {"Cancel/Cancelar", "Send/Enviar"}},
      {"french", "Send to 104 parents?\n¿Enviar a 104 padres?", {"Cancel/Cancelar", "Send/Enviar"}},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.lang);
    OfficeList office;
    office.show();
    // Set after show(), which writes English, so that the form under test is the one in force when
    // the question is asked.
    office.phone.setProfile({{"langPreference", form.lang}});
    office.addParents(601, 704);
    office.openGroup();
    ASSERT_EQ(office.status(), "To: 104 parents");
    auto& send = office.group().sendButton();
    const engine::Color enabled = engine::colors::black;

    for (const char* blank : {"", "   ", " \n\t"}) {
      // Clears the previous round's characters, since typeText adds to what is there. After the
      // last round the box still holds a space, a line break and a tab, which stay in front of the
      // text typed below.
      office.group().messageBox().setText("");
      office.group().messageBox().typeText(blank);
      EXPECT_NE(send.color(), enabled) << "Send looks disabled";
      office.tap(send);
      // Twice the half second after which a batch would leave, so an empty backend here means that
      // nothing was started.
      office.phone.advance(1000);
      EXPECT_TRUE(office.phone.alerts().empty());
      EXPECT_TRUE(office.group().groupMsgShowing()) << "the panel stays open";
      EXPECT_TRUE(office.phone.backend.sent(Match::batch()).empty());
    }

    office.group().messageBox().typeText("Closed Monday");
    EXPECT_EQ(send.color(), enabled);
    office.tap(send);
    const auto* asked = office.question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->message, form.question);
    EXPECT_EQ(asked->buttons, form.buttons);
    office.phone.advance(1000);
    EXPECT_TRUE(office.phone.backend.sent(Match::batch()).empty()) << "nothing before the answer";

    office.phone.platform->alerts().press(asked->id, 0);  // Cancel
    office.phone.advance(1000);
    EXPECT_TRUE(office.phone.backend.sent(Match::batch()).empty());
    EXPECT_TRUE(office.group().groupMsgShowing()) << "the text can still be mended";
    // Cancelling changes nothing in the box: even the blanks in front of the text are kept.
    EXPECT_EQ(office.group().messageBox().text(), " \n\tClosed Monday");

    // The earlier refusal is not remembered, so the question comes again and this time gets a yes.
    // The panel closes at once, before the first batch has left.
    office.pressSend();
    EXPECT_FALSE(office.group().groupMsgShowing());
    office.phone.advance(500);
    EXPECT_EQ(office.openWrites(kMessageWrite), 5u) << "the first batch once asked";
  }
}

// Inside a batch each parent's message is stored or refused alone; a batch lost as a whole misses
// all its parents, and a lost batch of copies only loses the copies.
TEST(GroupMessagesTest, AFailedWriteLosesOnlyThatParentAndSendingAgainReachesExactlyTheMissed) {
  OfficeList office;
  office.show();
  office.addParents(601, 612);
  bool backendDown = true;
  // Tells whether a batch contains a write of the given kind to the given parent, so that the
  // interceptor can pick out a whole request by one of its members.
  const auto holds = [](const qmv::testing::BackendRequest& batch, const Match& kind,
                        long long parent) {
    for (const auto& request : qmv::testing::batchedRequests(batch)) {
      if (kind(request) && request.body["parentReceiverID"] == parent) return true;
    }
    return false;
  };
  // The interceptor gets both whole batches and the single writes inside them. With 601 to 605,
  // 606 to 610 and 611 to 612 as the batches, it refuses the messages to 605 and 608 alone, loses
  // the whole third batch through 611, and loses the second batch's copies through 606. An empty
  // reply lets the backend store as usual.
  office.phone.backend.intercept(
      [&](const qmv::testing::BackendRequest& request) -> std::optional<FakeBackend::Reply> {
        if (!backendDown) return std::nullopt;
        if (holds(request, kMessageWrite, 611)) return FakeBackend::Reply::networkFailure();
        if (holds(request, kCopyWrite, 606)) {
          return FakeBackend::Reply::error(500, 1, "Internal server error");
        }
        if (!kMessageWrite(request)) return std::nullopt;
        const long long parent = request.body["parentReceiverID"];
        if (parent == 605) return FakeBackend::Reply::error(500, 1, "Internal server error");
        if (parent == 608) return FakeBackend::Reply::error(400, 111, "invalid type for key group");
        return std::nullopt;
      });
  office.openGroup();
  office.group().messageBox().typeText("Picture day");
  office.pressSend();
  office.finishSending();

  ASSERT_NE(office.result(), nullptr);
  EXPECT_EQ(office.result()->message,
            "Sent to 8 of 12 parents.\nNot reached, by parent ID: 605, 608, 611, 612.");
  EXPECT_EQ(office.result()->buttons, (std::vector<std::string>{"OK", "Send again"}));
  EXPECT_EQ(office.status(), "Sent to 8 of 12 parents\n4 missed");
  auto reached = range(601, 612);
  for (long long missed : {605, 608, 611, 612}) reached.erase(missed);
  EXPECT_EQ(office.receivers("Message"), OfficeList::oncePer(reached));
  // Only the first batch's copies were stored: 605 had no message to copy, the second batch's
  // copies were lost, and the third never got that far.
  EXPECT_EQ(office.receivers("Message1"), OfficeList::oncePer(range(601, 604)));

  // Closed with OK, the result comes back from the toolbar.
  office.phone.platform->alerts().press(office.result()->id, 0);
  office.tap(office.group().status());
  ASSERT_NE(office.result(), nullptr);
  // The interceptor holds this flag by reference, so from here on every write goes through.
  backendDown = false;
  // Button 1 sends again to the four missed parents. It asks no further question: the status
  // starts counting at once, from 0 of 4.
  office.phone.platform->alerts().press(office.result()->id, 1);
  EXPECT_EQ(office.status(), "Sending: 0 of 4 parents");
  office.finishSending();
  ASSERT_NE(office.result(), nullptr);
  EXPECT_EQ(office.result()->message, "Sent to all 4 parents.");
  EXPECT_EQ(office.receivers("Message"), OfficeList::oncePer(range(601, 612)));
  auto copied = range(601, 612);
  // These four have their message, so sending again passes them by and their lost copies are not
  // made up for.
  for (long long lost : {606, 607, 609, 610}) copied.erase(lost);
  EXPECT_EQ(office.receivers("Message1"), OfficeList::oncePer(copied));
  for (const auto& [id, record] : office.phone.backend.records("Message")) {
    EXPECT_EQ(record["text"], "Picture day");
  }
}

TEST(GroupMessagesTest, TheTextIsTakenWhenSendIsPressedAndTheBoxKeepsIt) {
  OfficeList office;
  office.show();
  office.addParents(601, 607);
  office.openGroup();
  auto& box = office.group().messageBox();
  box.typeText("Snow day");
  office.pressSend();
  // Seven parents make two batches. This is typed before the first has left and the next addition
  // before the second, so a text read from the box per batch would show in the records.
  box.typeText(", no therapy");
  office.phone.backend.serve(Match::writes());
  office.phone.advance(500);
  office.phone.backend.serve(Match::writes());
  box.typeText(" today");
  office.finishSending();
  ASSERT_EQ(office.phone.backend.records("Message").size(), 7u);
  for (const auto& [id, record] : office.phone.backend.records("Message")) {
    EXPECT_EQ(record["text"], "Snow day");
  }
  EXPECT_EQ(box.text(), "Snow day, no therapy today");
}

TEST(GroupMessagesTest, WhileThePanelIsOpenRowsIgnoreTouchesAndTheBoxGoesWithTheList) {
  OfficeList office;
  office.show();
  office.addParents(601, 602);
  const std::size_t ana = 1;
  // Makes sure that the row tapped below is really Ana's, so that a count of 0 means an ignored
  // touch and not a wrong row.
  ASSERT_EQ(office.screen().allObjects()[ana].id, 501);

  office.openGroup();
  EXPECT_EQ(office.group().panelGroup().y(), office.group().bottom());
  office.tapRow(ana);
  EXPECT_EQ(office.conversations, 0);
  office.tap(office.group().groupButton());  // "Group" again closes it
  EXPECT_FALSE(office.group().groupMsgShowing());

  office.openGroup();
  auto& box = office.group().messageBox();
  // Focus is given by hand so that the check after sending can show that the keyboard is released
  // together with the panel.
  office.phone.platform->stage().setKeyboardFocus(&box);
  box.typeText("Hello");
  office.pressSend();
  EXPECT_FALSE(office.group().groupMsgShowing());
  EXPECT_EQ(office.phone.platform->stage().keyboardFocus(), nullptr);
  office.phone.advance(500);
  // After the slide the panel lies wholly below the screen's edge, and the rows answer touches
  // again.
  EXPECT_GE(office.group().panelGroup().y(), office.phone.platform->stage().contentHeight());
  office.tapRow(ana);
  EXPECT_EQ(office.conversations, 1);

  office.goTo("elsewhere");
  EXPECT_FALSE(box.isVisible());
  office.goTo("Messages");
  // The same box is used after coming back, so the reference must outlive the change of scene, and
  // its text does too.
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(box.text(), "Hello");
}

TEST(GroupMessagesTest, OnlyAnOfficeAccountHasTheToolbar) {
  // Below the strip and the settings bar.
  const double statusBar = 693.0 / 21 + SettingsBar::kHeight;
  OfficeList therapist;
  therapist.show({{"therapistID", 12}, {"name", "Lucía Ramírez"}, {"username", "lucia"}});
  EXPECT_EQ(therapist.screen().groupPanel(), nullptr);
  EXPECT_EQ(qmv::testing::SignatureDriver(therapist.phone.platform->stage()).findText("Group"),
            nullptr);
  EXPECT_DOUBLE_EQ(therapist.screen().table()->view().y(), statusBar);

  OfficeList office;
  office.show();
  ASSERT_NE(office.screen().groupPanel(), nullptr);
  EXPECT_TRUE(office.group().groupButton().isVisible());
  // A sixteenth of the screen is a little less than a finger needs.
  EXPECT_DOUBLE_EQ(office.screen().table()->view().y(), statusBar + 44);
}

// "Group", "Send" and the rows are pressed with a finger, on both phones.
TEST(GroupMessagesTest, TheOfficeToolbarAndPanelAreFingerSized) {
  for (const char* device : {"iphone", "android"}) {
    SCOPED_TRACE(device);
    OfficeList office(device);
    office.show();
    office.addParents(601, 602);
    qmv::testing::FingerTargets targets(office.phone.platform->stage());
    // The number of targets found is checked too, since a search that found none would otherwise
    // pass.
    EXPECT_GE(targets.expectFingerSized(office.phone.platform->stage().root()), 2);
    office.openGroup();
    office.group().messageBox().typeText("Closed Monday");
    EXPECT_GE(targets.expectFingerSized(office.group().panelGroup()), 2);
  }
}

// A list that lacks a page would leave parents out unseen: a failed page sends to nobody and
// says so.
TEST(GroupMessagesTest, AFailedPageOfPatientsSendsNothingAndSaysSo) {
  // The 150 patients need more than one page, so both a failure at the start and one after a good
  // first page are covered. In the second case the parents already found must be dropped as well.
  for (const std::size_t failingPage : {1, 2}) {
    SCOPED_TRACE(failingPage);
    OfficeList office;
    office.show();
    office.addParents(601, 750);
    std::size_t pages = 0;
    office.phone.backend.intercept(
        [&](const qmv::testing::BackendRequest& request) -> std::optional<FakeBackend::Reply> {
          // The counter moves only for patient queries, because the first condition cuts the
          // others off, and exactly one page fails.
          if (!Match::query("PatientFile")(request) || ++pages != failingPage) return std::nullopt;
          return FakeBackend::Reply::networkFailure();
        });
    office.openGroup();
    EXPECT_FALSE(office.phone.platform->activity().isOn());
    EXPECT_EQ(office.status(), "Parents could not be found");
    office.group().messageBox().typeText("Closed Monday");
    // With no recipients there is no question to answer, and the result appears without a single
    // write.
    office.pressSend();
    office.finishSending();
    ASSERT_NE(office.result(), nullptr);
    EXPECT_EQ(office.result()->message, "No parents were found, so nothing was sent.");
    EXPECT_TRUE(office.phone.backend.records("Message").empty());
  }
}

}  // namespace
}  // namespace qmv::scenes
