/*
 * These tests cover the helpers that build, send and classify message records. Local times become
 * display text and date stamps, createMessage posts a record and then its copy through a fake HTTP
 * layer, and the remaining helpers read the JSON fields that decide a message's kind and state.
 * Apart from createMessage, the helpers are called directly with literal values and need no
 * network or loop.
 */
#include "backend/message_record.h"

#include <gtest/gtest.h>

#include <ctime>

#include "backend/rest_client.h"
#include "core/local_date.h"
#include "engine/manual_loop.h"
#include "support/fake_http.h"
#include "support/temp_dir.h"

namespace qmv::backend::message {
namespace {

using nlohmann::json;

// Inputs are given as local wall-clock values, so the expected texts hold in whatever time zone
// the tests run.
std::int64_t localMs(int year, int month, int day, int hour, int minute) {
  return core::localEpochMs(year, month, day, hour, minute);
}

TEST(MessageRecordTest, DateTimeDropsLeadingZerosButKeepsTheMinutes) {
  // The rows cover both edges of the 12-hour clock: 0:07 must read 12:07 AM, and 12:30 must read
  // 12:30 PM. Minutes keep two digits, as in 9:05, while month, day and hour do not.
  const struct {
    int month, day, hour, minute;
    const char* expected;
  } cases[] = {
      {1, 1, 9, 5, "1/1/24, 9:05 AM"},      {10, 9, 10, 9, "10/9/24, 10:09 AM"},
      {3, 5, 0, 7, "3/5/24, 12:07 AM"},     {12, 31, 12, 30, "12/31/24, 12:30 PM"},
      {7, 20, 23, 59, "7/20/24, 11:59 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateTimeText(localMs(2024, c.month, c.day, c.hour, c.minute)), c.expected);
  }
  EXPECT_EQ(dateTimeText(localMs(2005, 2, 3, 4, 0)), "2/3/05, 4:00 AM");  // the year keeps its zero
  // Adding 59 seconds stays within 9:07, so the text must drop seconds and not round them up.
  EXPECT_EQ(dateTimeText(localMs(2024, 3, 5, 9, 7) + 59'000),
            dateTimeText(localMs(2024, 3, 5, 9, 7)));
}

TEST(MessageRecordTest, NewMessageCarriesTimeStampsUnreadAndVersion) {
  const auto at = localMs(2024, 3, 5, 21, 7);  // late evening: UTC is already the next day
  const auto fields = newMessageFields({{"text", "hola"}, {"parentSenderID", 501}}, at, 1.56);
  EXPECT_EQ(fields["text"], "hola");
  EXPECT_EQ(fields["dateTime"], "3/5/24, 9:07 PM");
  // The date stamp follows the local day, which is why it has to agree with the day in dateTime.
  EXPECT_EQ(fields["MDate"], "2024-03-05");
  EXPECT_EQ(fields["read"], false);
  EXPECT_EQ(fields["onUpdate"], 1.56);
}

TEST(MessageRecordTest, CopyFollowsOnlyAStoredMessage) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "refused" : "stored");
    testing::TempDir dir;
    testing::FakeHttp http;
    engine::ManualLoop loop;
    core::BackendSettings backend;
    backend.url = "https://backend.test/1/";
    RestClient rest(backend, http, loop, dir.path());
    const json fields = {{"text", "Hi"}, {"parentReceiverID", 501}, {"read", false}};
    std::vector<std::string> steps;
    createMessage(rest, fields, [&](const ParseResponse& answer) {
      steps.push_back(answer.ok() ? "stored" : "failed");
      // One request is the message itself, so the size minus 1 is the number of copies. It must be
      // 0 even on success, because the callback runs before the copy is posted.
      steps.push_back("copies sent: " + std::to_string(http.requests().size() - 1));
    });
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Message");
    if (fails) {
      http.failNetwork(http.lastId());
    } else {
      http.respond(http.lastId(), 201, R"({"objectId":"m1"})");
    }
    // The recorded steps are compared only after the loop has run the work that is due.
    loop.runDue();
    EXPECT_EQ(steps, (std::vector<std::string>{fails ? "failed" : "stored", "copies sent: 0"}));
    if (fails) {
      EXPECT_EQ(http.requests().size(), 1u) << "no copy of a message that does not exist";
      continue;
    }
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Message1");
    // The copy carries the caller's fields unchanged; the objectId m1 from the answer is not
    // added.
    EXPECT_EQ(json::parse(http.last().body), fields);
  }
}

TEST(MessageRecordTest, ReadsKindsFromNumbersOrNumericText) {
  EXPECT_EQ(questionId({{"questionID", "31"}}), 31);
  EXPECT_EQ(questionId({{"questionID", 7}}), 7);
  // With both ids present senderID wins, giving 156 and not 12. The next line shows parentSenderID
  // used when senderID is absent, with text converted to a number.
  EXPECT_EQ(conversationSender({{"senderID", 156}, {"parentSenderID", 12}}), 156);
  EXPECT_EQ(conversationSender({{"parentSenderID", "12"}}), 12);
  EXPECT_TRUE(isReminder({{"reminder", "1"}}));
  EXPECT_TRUE(isVisitConfirmation({{"signatureConfirmation", 2}}));
  EXPECT_TRUE(isBroadcast({{"parentSenderID", 156}, {"parentReceiverID", 501}}));
  EXPECT_TRUE(isOfficeNotice({{"senderID", 156}, {"receiverID", 12}}));
  EXPECT_TRUE(isGroupText({{"group", 1}}));
  EXPECT_TRUE(hasImage({{"imgFile", {{"__type", "File"}}}}));
  EXPECT_FALSE(hasImage({{"imgURL", "https://x"}}));
}

TEST(MessageRecordTest, OnlyAFalseReadIsUnreadAndOnlyATrueAnsweredIsAnswered) {
  EXPECT_TRUE(isUnread({{"read", false}}));
  // A record without the field counts as read, so a missing value cannot raise the unread count.
  EXPECT_FALSE(isUnread(json::object()));
  EXPECT_FALSE(isUnread({{"read", true}}));
  EXPECT_FALSE(isAnswered(json::object()));
  EXPECT_FALSE(isAnswered({{"answered", false}}));
  EXPECT_TRUE(isAnswered({{"answered", true}}));
}

TEST(MessageRecordTest, MessagesThatWaitForAnAnswer) {
  // An answered survey stops waiting, whereas a plain text never waits. For signatureConfirmation,
  // 1 waits, and 2 with an image does not.
  const struct {
    json message;
    bool waits;
  } cases[] = {
      {{{"text", "hello"}}, false},
      {{{"survey", 1}}, true},
      {{{"survey", 1}, {"answered", true}}, false},
      {{{"reminder", 1}}, true},
      {{{"signatureConfirmation", 1}}, true},
      {{{"signatureConfirmation", 2}, {"imgFile", {{"name", "sig.png"}}}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(needsAnswer(c.message), c.waits) << c.message.dump();
}

}  // namespace
}  // namespace qmv::backend::message
