// The list's and the conversation's comforts against the local backend: the answers a row waits
// for stand apart from its new messages, the conversation opens at the oldest of them under its
// day's separator, and a visit the backend shows signed today makes a second signing ask first.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "backend/message_record.h"
#include "core/identity.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/platform.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation_view.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/signed_today.h"
#include "scenes/messages/unread_counts.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::E2EPhone;
using testing::LiveBackend;

using ComfortsE2E = ::testing::Test;

constexpr long long kAna = 501;
constexpr long long kLucia = 12;
constexpr long long kBegona = 502;

// A message from Lucía to Ana written today, as her phone writes one.
bool writeFromLucia(LiveBackend& live, const std::string& text,
                    const json& extra = json::object()) {
  // The record is built by the app's own message code, so its dates and field names follow the
  // format the phones read.
  json fields = backend::message::toJson(backend::message::writtenAt({.text = text,
                                                                      .parentSenderID = kLucia,
                                                                      .parentReceiverID = kAna,
                                                                      .pid = 1001,
                                                                      .senderName = "lucia"},
                                                                     live.loop().now(),
                                                                     core::kCurrentUpdate));
  // Merged last, so extra can add the reminder's fields or replace one set above.
  fields.update(extra);
  return live.await([&](auto cb) { live.client().createObject("Message", fields, cb); }).ok();
}

// Looks at the row's direct children only and skips those that are not texts. A null row gives an
// empty list, so a poll may ask before the row is drawn.
std::vector<std::string> drawnTexts(const engine::Group* row) {
  std::vector<std::string> texts;
  if (!row) return texts;
  for (const auto& child : row->children()) {
    if (const auto* text = dynamic_cast<const engine::Text*>(child.get())) {
      texts.push_back(text->text());
    }
  }
  return texts;
}

// Compares whole texts, not pieces: a wanted "3" is not found in "13".
bool holds(const std::vector<std::string>& texts, const std::string& wanted) {
  return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

TEST(ComfortsE2E, AnswersWaitApartFromNewMessagesAndTheConversationOpensAtTheOldest) {
  LiveBackend live;
  testing::WrittenRecords written(live);
  const std::string tag = LiveBackend::unique("comforts");
  // The filter goes by the tag both messages carry, so it can be listed before either is written
  // and needs no ids.
  written.add("Message", {{"text", {{"$regex", tag}}}});
  // One plain text and one reminder, so that the row has something to count on each side. Both are
  // stored before the phone starts and are there for its first query.
  ASSERT_TRUE(writeFromLucia(live, "A new text " + tag));
  ASSERT_TRUE(
      writeFromLucia(live,
                     "Appointment Reminder:\n\n\n\nSofía has therapy on Friday 5:00 PM " + tag +
                         ".\naddconfirmdeclinebuttons",
                     {{"reminder", 1}, {"apptTime", "Friday 5:00 PM"}, {"fromTID", kLucia}}));

  E2EPhone ana(live, "comforts-ana");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  // The welcome tells what the icon's number counts.
  ASSERT_TRUE(live.waitUntil([&] {
    const auto alerts = ana.platform().alerts().open();
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& alert) {
      return alert.title == "Welcome!" &&
             alert.message.find("answers waiting") != std::string::npos;
    });
  }));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  const auto row = ana.rowOf(ListEntry::Type::Therapist, kLucia);
  ASSERT_TRUE(row);
  // Ana may have other unread messages, so the count goes by this run's tag: 2 means the text and
  // the reminder have both arrived.
  const auto mine = [&] {
    const auto& unread = ana.list().allUnreadMsgs();
    return std::count_if(unread.begin(), unread.end(),
                         [&](const auto& m) { return m.text.find(tag) != std::string::npos; });
  };
  ASSERT_TRUE(live.waitUntil([&] { return mine() == 2; })) << "the unread query found both";

  // What the row holds: new messages on the badge, the reminders, confirmations and surveys
  // waiting for Ana's answer as a mark of their own; the icon counts them all.
  const ListEntry& entry = ana.list().allObjects().at(*row);
  const RowCounts counts = rowCounts(entry, ana.list().allUnreadMsgs());
  // At least one of each, not exactly one, since other messages from Lucía may be waiting too.
  ASSERT_GE(counts.fresh, 1);
  ASSERT_GE(counts.toAnswer, 1);
  const core::Language language = ana.app().profiles().view().language;
  engine::Group* drawn = nullptr;
  ASSERT_TRUE(live.waitUntil([&] {
    // The row is fetched anew at each poll, as it may not be drawn yet. The last one found is kept
    // for the checks that follow.
    drawn = ana.list().table()->rowGroup(*row);
    return drawn && holds(drawnTexts(drawn), toAnswerText(language, counts.toAnswer));
  })) << "the row shows the answers waiting";
  EXPECT_TRUE(holds(drawnTexts(drawn), std::to_string(counts.fresh))) << "the badge's number";
  // A row without a spoken name gives an empty string, which fails the search below.
  const std::string spoken = drawn->accessible().name.value_or("");
  EXPECT_NE(spoken.find(toAnswerText(language, counts.toAnswer)), std::string::npos) << spoken;
  EXPECT_EQ(ana.platform().system().badge(),
            shownUnreadCount(ana.list().allObjects(), ana.list().allUnreadMsgs()));
  // The icon covers the whole list, so this row sets only a lower bound: with 1 new message and 1
  // answer waiting it shows 2 or more.
  EXPECT_GE(ana.platform().system().badge(), counts.fresh + counts.toAnswer);

  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kLucia));
  ConversationView& conversation = ana.conversation();
  const auto& messages = conversation.messages();
  // The size stands for "none found". The loop stops at the first message that waits for Ana's
  // answer, which is the oldest because the messages run from old to new.
  std::size_t oldest = messages.size();
  for (std::size_t i = 0; i < messages.size() && oldest == messages.size(); ++i) {
    const auto& record = messages[i]->record;
    if (record.receivedBy(kAna) && record.needsAnswer()) oldest = i;
  }
  ASSERT_LT(oldest, messages.size());
  // Messages and rows are numbered apart, since day separators take rows too: message 0 under its
  // separator is row 1. That is why the waiting row cannot be row 0, and why the row before it may
  // be read below.
  const std::size_t waitingRow = *conversation.rowOfMessage(oldest);
  ASSERT_GT(waitingRow, 0u);
  engine::TableView& table = *conversation.table();
  // The offset that brings a row to the top is the height of all rows before it, held to the
  // furthest the table can scroll. With rows of 40 and 60 above, row 2 starts at 100; if the table
  // scrolls no further than 80, the result is 80.
  const auto topOf = [&](std::size_t index) {
    double top = 0;
    for (std::size_t i = 0; i < index; ++i) top += table.rowHeight(i);
    return std::min(top, table.maxScrollOffset());
  };
  // The oldest waiting row stands at the top, under its day's separator when it is the day's
  // first; the newest messages are a scroll away.
  const std::size_t expectedTop =
      conversation.rows()[waitingRow - 1].kind == ConversationRow::Kind::Day ? waitingRow - 1
                                                                             : waitingRow;
  EXPECT_NEAR(table.scrollOffset(), topOf(expectedTop), 1);
  // Without this, a conversation opened at its end could pass the check above whenever the
  // expected offset is held to the maximum.
  EXPECT_LT(table.scrollOffset(), table.maxScrollOffset() - 1);
  EXPECT_NE(table.rowGroup(waitingRow), nullptr);

  // The demo's conversation spans days: a separator above the first message of each.
  const auto& rows = conversation.rows();
  // front() and back() are undefined on an empty container, so this has to stop the test first.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().kind, ConversationRow::Kind::Day);
  EXPECT_GE(std::count_if(rows.begin(), rows.end(),
                          [](const auto& r) { return r.kind == ConversationRow::Kind::Day; }),
            3);
  // The list ends in a message: no separator is left without one below it.
  EXPECT_EQ(rows.back().kind, ConversationRow::Kind::Message);
}

// Begoña's three children were signed for today on another phone: her list says so, and a
// second signing asks first.
TEST(ComfortsE2E, AVisitSignedTodayOnTheBackendShowsOnTheRowAndASecondSigningAsksFirst) {
  LiveBackend live;
  testing::WrittenRecords written(live);
  const std::string today = core::localDateText(live.loop().now());
  const json signedToday{{"parentID", kBegona}, {"SDate", today}};
  // A signature left from earlier today would make the row show as signed without the records
  // written below.
  testing::removeLiveRecords(live, "Covid19Sig", signedToday);
  written.add("Covid19Sig", signedToday);
  ASSERT_TRUE(live.openSession("begona.ramirez", "demo1234"));  // uploads need a signed-in user
  // The signature records need a stored file to point to. Its content does not matter here, so a
  // few words stand in for the picture.
  const auto upload = live.await(
      [&](auto cb) { live.client().uploadBytes("comforts_signature.png", "not a picture", cb); });
  ASSERT_TRUE(upload.ok());
  // Parse's form for a file field. Name and url come from the upload's response, because the
  // server stores the file under a name of its own making.
  const json image{{"__type", "File"},
                   {"name", core::readText(*upload.response, "name")},
                   {"url", core::readText(*upload.response, "url")}};
  for (const long long pid : {1002, 1003, 1004}) {
    // The three records share one image and differ in pid. Their deviceID is not this phone's, so
    // the row has to learn of the signing from the backend.
    const json record{{"parentID", kBegona}, {"pid", pid},
                      {"SDate", today},      {"deviceID", "another phone"},
                      {"imgFile", image},    {"onUpdate", core::kCurrentUpdate}};
    ASSERT_TRUE(
        live.await([&](auto cb) { live.client().createObject("Covid19Sig", record, cb); }).ok());
  }

  E2EPhone begona(live, "comforts-begona");
  ASSERT_TRUE(begona.start());
  ASSERT_TRUE(begona.signIn("begona.ramirez", "demo1234"));
  ASSERT_TRUE(begona.closeAlert("Welcome!"));
  const auto signatureRow = begona.signatureRow();
  ASSERT_TRUE(signatureRow);
  const core::Language language = begona.app().profiles().view().language;
  const std::string signedTitle = signatureRowTitle(language, true);
  ASSERT_TRUE(live.waitUntil([&] {
    // The row is looked up again at each poll, and one not yet drawn counts as not showing the
    // title.
    return holds(drawnTexts(begona.list().table()->rowGroup(*signatureRow)), signedTitle);
  })) << "the row tells today's visit signed";

  // Several children: each therapist row names whom it is about.
  const auto lucia = begona.rowOf(ListEntry::Type::Therapist, kLucia);
  ASSERT_TRUE(lucia);
  const ListEntry& luciaEntry = begona.list().allObjects().at(*lucia);
  // With no children the expected text would be empty and the check below would say nothing about
  // names.
  ASSERT_FALSE(luciaEntry.children.empty());
  std::string children;
  // The separator goes before each name but the first, giving "A, B, C". The row has to show the
  // names in this order as one text.
  for (const auto& child : luciaEntry.children) children += (children.empty() ? "" : ", ") + child;
  EXPECT_TRUE(holds(drawnTexts(begona.list().table()->rowGroup(*lucia)), children)) << children;

  // Finds the question by its title among the open alerts and returns nothing while it is not
  // there, so it serves both to wait for the alert and to get the id to press.
  const auto question = [&]() -> std::optional<engine::OpenAlert> {
    for (const auto& alert : begona.platform().alerts().open()) {
      if (alert.title == signAgainQuestion(language).title) return alert;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(begona.tapRow(*signatureRow));
  ASSERT_TRUE(live.waitUntil([&] { return question().has_value(); })) << "no question came";
  begona.platform().alerts().press(question()->id, 0);  // NO
  ASSERT_TRUE(live.waitUntil([&] { return begona.platform().alerts().open().empty(); }));
  // NO closes the question and leaves Begoña on her list, without opening the signature screen.
  EXPECT_EQ(begona.platform().scenes().currentScene(), "Messages");

  // The same tap has to raise the question again: a NO does not use it up.
  ASSERT_TRUE(begona.tapRow(*signatureRow));
  ASSERT_TRUE(live.waitUntil([&] { return question().has_value(); }));
  begona.platform().alerts().press(question()->id, 1);  // sign again
  // The scene's name alone is not enough; the change to it has to be finished as well.
  EXPECT_TRUE(live.waitUntil([&] {
    return begona.platform().scenes().currentScene() == "signature" &&
           !begona.platform().scenes().changing();
  })) << "signing again opens the signature screen";
}

}  // namespace
}  // namespace qmv::scenes
