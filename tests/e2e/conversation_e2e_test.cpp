// The road of one message between two phones in one process, against the local backend: the
// parent writes, the therapist's phone is told through the push gateway and opens the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "core/record_fields.h"
#include "engine/table_view.h"
#include "scenes/conversation_view/day_separators.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::CuttableLink;
using testing::E2EPhone;
using testing::LiveBackend;
using testing::liveRecords;

// The account IDs behind the two logins used below: 501 signs in as "ana.pena" and 12 as "lucia".
constexpr long long kParent = 501;
constexpr long long kTherapist = 12;

TEST(ConversationE2E, AParentsTextReachesTheTherapistsPhoneAndIsReadThere) {
  LiveBackend live;
  // The text has to be unique to this run, since the record counts below look it up by its exact
  // wording and expect one match.
  const std::string text = LiveBackend::unique("Hello from Ana");
  E2EPhone parent(live, "parent");
  E2EPhone therapist(live, "therapist");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));

  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
  ASSERT_TRUE(parent.send(text));
  // Checked without a wait: the bubble has to be there when send returns, before the backend's
  // part is awaited.
  ASSERT_NE(parent.find(text), nullptr) << "the bubble shows at once";
  EXPECT_EQ(parent.conversation().table()->numRows(), parent.conversation().rows().size());

  ASSERT_TRUE(live.waitUntil([&] { return therapist.hasHeard("ana.pena sent you a message"); }))
      << "no push through the gateway";
  // Also without a wait, so this relies on the text being stored by the time its push is heard.
  // The copy in Message1 and the transcript may come later and are polled for.
  EXPECT_EQ(liveRecords(live, "Message", {{"text", text}}).size(), 1u);
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message1", {{"text", text}}).size() == 1;
  }));
  ASSERT_TRUE(live.waitUntil([&] {
    for (const auto& record :
         liveRecords(live, "QVStatusUpdate", {{"pid", 1001}, {"tid", kTherapist}})) {
      // A substring is enough, because the transcript may hold more than this one text, and other
      // updates for the same patient and therapist are passed over.
      if (core::readText(record, "statusUpdate").find(text) != std::string::npos) return true;
    }
    return false;
  })) << "no transcript for the patient";
  parent.shoot("/tmp/qmv-shots/e2e-parent-sent.png");

  const auto anaRow = therapist.rowOf(ListEntry::Type::Parent, kParent);
  ASSERT_TRUE(anaRow);
  // Looks for this very text, because the row's unread count and badge could also come from
  // another message.
  const auto unreadHere = [&] {
    for (const auto& message : therapist.list().allUnreadMsgs()) {
      if (message.text == text) return true;
    }
    return false;
  };
  ASSERT_TRUE(live.waitUntil([&] {
    return unreadHere() && therapist.unreadOn(*anaRow) > 0 && therapist.badgeShown(*anaRow);
  })) << "Ana's row shows no badge for the text";
  EXPECT_GE(therapist.platform().system().badge(), 1) << "nor does the icon";
  therapist.shoot("/tmp/qmv-shots/e2e-therapist-badge.png");
  ASSERT_TRUE(therapist.closeAlert("New Message"));

  ASSERT_TRUE(therapist.openConversation(ListEntry::Type::Parent, kParent));
  const auto* received = therapist.find(text);
  ASSERT_NE(received, nullptr);
  EXPECT_FALSE(therapist.conversation().conversation().isOwn(received->record)) << "on the left";
  therapist.shoot("/tmp/qmv-shots/e2e-therapist-received.png");
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = liveRecords(live, "Message", {{"text", text}});
    // The size is tested before the first element is read, so an empty answer just polls again,
    // and a duplicate record would keep the wait from succeeding.
    return stored.size() == 1 && stored[0].value("read", false);
  })) << "the parent's message is marked read";

  // Lucía answers while Ana's conversation is open: its push reloads it with the answer.
  const std::string reply = LiveBackend::unique("Hola Ana");
  // Ana's phone has stayed in the conversation since she sent her text, so the reply has to appear
  // there without a tap or a new opening.
  ASSERT_TRUE(therapist.send(reply));
  EXPECT_TRUE(live.waitUntil([&] { return parent.find(reply) != nullptr; }))
      << "the open conversation was not loaded again";
}

// More messages than a first screen asks for, stored in batches (so that many share a
// millisecond): the conversation holds each of its messages once, in order, its days separated.
TEST(ConversationE2E, ALongConversationHoldsEachOfItsMessagesOnce) {
  LiveBackend live;
  const std::string tag = LiveBackend::unique("Long conversation");
  constexpr int kMessages = 3 * backend::message::kNewestPageSize;
  // One time serves all the records, so their own date fields are equal and cannot order them; the
  // order check below uses createdAt instead.
  const std::int64_t now = live.loop().now();
  std::vector<backend::BatchRequest> creations;
  int stored = 0;
  for (int i = 0; i < kMessages; ++i) {
    const json fields = {{"parentSenderID", kTherapist},
                         {"parentReceiverID", kParent},
                         {"pid", 1001},
                         {"senderName", "lucia"},
                         {"text", tag + " " + std::to_string(i)},
                         {"dateTime", backend::message::dateTimeText(now)},
                         {"MDate", backend::message::messageDate(now)},
                         {"read", true}};
    creations.push_back(backend::RestClient::batchedCreate(
        "Message", fields, [&stored](const backend::ParseResponse& answer) {
          // Only accepted creations count, so a single refused one keeps the wait below from
          // reaching kMessages and the test stops there. The counter is captured by reference and
          // must outlive the batch's callbacks.
          if (answer.ok()) ++stored;
        }));
  }
  live.client().batch(std::move(creations));
  // Removes the records even when an ASSERT leaves the test early, which is why it stands before
  // the first wait. Declared after live, it is destroyed before it, as its reference requires. The
  // pattern finds every record because each text begins with the tag.
  struct Cleanup {
    LiveBackend& live;
    std::string tag;
    ~Cleanup() { testing::removeLiveRecords(live, "Message", {{"text", {{"$regex", tag}}}}); }
  } cleanup{live, tag};
  ASSERT_TRUE(live.waitUntil([&] { return stored == kMessages; }));

  E2EPhone parent(live, "long-conversation-parent");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));

  const auto& messages = parent.conversation().messages();
  std::set<std::string> ids;
  int tagged = 0;
  std::string previous;
  for (const auto& message : messages) {
    ids.insert(message->record.objectId);
    // The conversation may hold messages from elsewhere, so those of this test are counted apart
    // from the total.
    if (message->record.text.starts_with(tag)) ++tagged;
    // Equal times are allowed, since records of one batch can share a millisecond. The empty
    // starting value sorts before any time, so the first message passes.
    EXPECT_LE(previous, message->record.createdAt);
    previous = message->record.createdAt;
  }
  EXPECT_EQ(tagged, kMessages);
  // The set drops repeated IDs, so it is smaller than the list as soon as one message occurs
  // twice.
  EXPECT_EQ(ids.size(), messages.size()) << "a message loaded twice";
  const engine::TableView& table = *parent.conversation().table();
  // Each message has its row, and a separator stands above each message whose day is not the
  // one of the message before it (and nowhere else), whichever part of the load it came in.
  const auto& rows = parent.conversation().rows();
  EXPECT_EQ(table.numRows(), rows.size());
  const std::int64_t shownAt = parent.platform().loop().now();
  std::string lastDay;
  std::size_t messageRows = 0;
  // For the rows Day A, message, message, Day B, message: the first separator differs from the
  // empty lastDay, the second message needs none, and Day B differs from A. A second "A" above the
  // second message would equal lastDay and fail, as would a missing "B" above the last message.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == ConversationRow::Kind::Day) {
      EXPECT_NE(rows[i].day, lastDay) << "row " << i;
      ASSERT_LT(i + 1, rows.size());
      ASSERT_EQ(rows[i + 1].kind, ConversationRow::Kind::Message) << "row " << i;
      EXPECT_EQ(messageDay(*messages[rows[i + 1].message], shownAt), rows[i].day) << "row " << i;
      continue;
    }
    ++messageRows;
    const std::string day = messageDay(*messages[rows[i].message], shownAt);
    if (day != lastDay) {
      EXPECT_TRUE(i > 0 && rows[i - 1].kind == ConversationRow::Kind::Day) << "row " << i;
    }
    lastDay = day;
  }
  EXPECT_EQ(messageRows, messages.size());
  // Once the whole is in, it opens at the oldest message waiting for Ana's answer, else at its
  // end.
  const auto waiting = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
    // The messages run from oldest to newest, so the first match is the oldest one. Those Ana
    // wrote herself do not count.
    return message->record.receivedBy(kParent) && message->record.needsAnswer();
  });
  if (waiting == messages.end()) {
    EXPECT_DOUBLE_EQ(table.scrollOffset(), table.maxScrollOffset());
  } else {
    // Separators shift the row numbers: with Day, message 0, message 1, Day, message 2, message 2
    // is row 4. The step back to row 3 keeps its day in view, and the expected offset is the
    // height of rows 0 to 2.
    std::size_t top =
        *parent.conversation().rowOfMessage(static_cast<std::size_t>(waiting - messages.begin()));
    if (top > 0 && rows[top - 1].kind == ConversationRow::Kind::Day) --top;
    double offset = 0;
    for (std::size_t i = 0; i < top; ++i) offset += table.rowHeight(i);
    // A message near the end cannot reach the top of the view: with an offset of 900 and a maximum
    // of 700, the table stands at 700.
    EXPECT_NEAR(table.scrollOffset(), std::min(offset, table.maxScrollOffset()), 1);
  }
}

TEST(ConversationE2E, WithoutTheBackendTheBubbleWaitsToBeSentAndNothingElseGoesOut) {
  LiveBackend live;
  const std::string text = LiveBackend::unique("Lost text");
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  // Only the phone's copy of the settings goes through the link. The test's own queries use live
  // with the direct address, so they still reach the backend after the cut.
  settings.backend.url = link.url();
  E2EPhone parent(live, "offline-parent", settings);
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));

  // Cut only now, because signing in and opening the conversation need the backend.
  link.cut();
  ASSERT_TRUE(parent.send(text));
  ASSERT_NE(parent.find(text), nullptr);
  // The bubble turns to waiting only after the attempt to send has failed, so the checks for
  // absent records come after this wait; before it they could pass merely by being early.
  ASSERT_TRUE(live.waitUntil([&] { return parent.find(text)->waiting(); }));
  parent.shoot("/tmp/qmv-shots/e2e-waiting-to-send.png");
  EXPECT_TRUE(liveRecords(live, "Message", {{"text", text}}).empty());
  EXPECT_TRUE(liveRecords(live, "Message1", {{"text", text}}).empty());
  // Matched by pattern, since the text may be only a part of the transcript.
  EXPECT_TRUE(liveRecords(live, "QVStatusUpdate", {{"statusUpdate", {{"$regex", text}}}}).empty());
  const auto pushes = live.get(live.settings.pushGatewayUrl + "pushes");
  EXPECT_EQ(pushes.body.find(text), std::string::npos);
}

}  // namespace
}  // namespace qmv::scenes
