/*
 * Checks how a message record becomes backend JSON and how stored JSON is read back. The writing
 * tests compare whole JSON objects, so a field too many fails as surely as a missing one; the
 * reading tests feed literals to read() and check the struct and its predicates. Two tests send
 * requests through a RestClient on a fake HTTP layer and a manual loop. There a reply exists only
 * once the test hands it over, which makes the order of request, callback and copy visible.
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

// The expected texts are local times, so the instants are built from local parts as well; the
// expectations then hold in whatever time zone the tests run.
std::int64_t localMs(int year, int month, int day, int hour, int minute) {
  return core::localEpochMs(year, month, day, hour, minute);
}

TEST(MessageRecordTest, DateTimeDropsLeadingZerosButKeepsTheMinutes) {
  // The hours cover the turns of the twelve-hour clock: hour 0 prints as 12 AM, 12 as 12 PM and 23
  // as 11 PM. Minutes 5, 7 and 9 keep their zero while month 3 and day 5 get none.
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
  // 59'000 ms stay inside the minute, so the text must not move on to 9:08: seconds are cut off,
  // not rounded.
  EXPECT_EQ(dateTimeText(localMs(2024, 3, 5, 9, 7) + 59'000),
            dateTimeText(localMs(2024, 3, 5, 9, 7)));
}

TEST(MessageRecordTest, NewMessageCarriesTimeStampsUnreadAndVersion) {
  const auto at = localMs(2024, 3, 5, 21, 7);  // late evening: UTC is already the next day
  const json fields =
      toJson(writtenAt({.text = "hola", .parentSenderID = 501, .senderName = "ana"}, at, 1.56));
  // Comparing the whole object also shows what is left out: the unset receiver and group do not
  // appear at all, not even as null.
  EXPECT_EQ(fields, (json{{"text", "hola"},
                          {"parentSenderID", 501},
                          {"senderName", "ana"},
                          {"dateTime", "3/5/24, 9:07 PM"},
                          {"MDate", "2024-03-05"},
                          {"read", false},
                          {"onUpdate", 1.56}}));
  EXPECT_EQ(toJson({.group = 1})["group"], 1) << "a group text says so";
  EXPECT_FALSE(toJson({}).contains("group"));
}

TEST(MessageRecordTest, CopyFollowsOnlyAStoredMessage) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "refused" : "stored");
    // Fakes are built anew in each round, so the request counts start at zero for both outcomes.
    testing::TempDir dir;
    testing::FakeHttp http;
    engine::ManualLoop loop;
    core::BackendSettings backend;
    backend.url = "https://backend.test/1/";
    RestClient rest(backend, http, loop, dir.path());
    const NewText text{.text = "Hi", .parentReceiverID = 501};
    std::vector<std::string> steps;
    createMessage(rest, text, [&](const ParseResponse& answer) {
      steps.push_back(answer.ok() ? "stored" : "failed");
      // The message's own request is subtracted. "copies sent: 0" therefore proves that the
      // callback runs before the copy's request goes out.
      steps.push_back("copies sent: " + std::to_string(http.requests().size() - 1));
    });
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Message");
    if (fails) {
      http.failNetwork(http.lastId());
    } else {
      http.respond(http.lastId(), 201, R"({"objectId":"m1"})");
    }
    // Runs what is due on the loop first, so that work deferred to it has happened before the
    // steps are compared.
    loop.runDue();
    EXPECT_EQ(steps, (std::vector<std::string>{fails ? "failed" : "stored", "copies sent: 0"}));
    if (fails) {
      EXPECT_EQ(http.requests().size(), 1u) << "no copy of a message that does not exist";
      continue;
    }
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Message1");
    // The copy goes to a class of its own but carries the same fields as the original.
    EXPECT_EQ(json::parse(http.last().body), toJson(text));
  }
}

TEST(MessageRecordTest, ReadsKindsFromNumbersOrNumericText) {
  EXPECT_EQ(read({{"questionID", "31"}}).questionID, 31);
  EXPECT_EQ(read({{"questionID", 7}}).questionID, 7);
  // senderID wins over parentSenderID, 156 over 12. A null senderID counts as absent and gives way
  // to 12, while the text "x" counts as present and reads as 0.
  EXPECT_EQ(read({{"senderID", 156}, {"parentSenderID", 12}}).conversationSender(), 156);
  EXPECT_EQ(read({{"parentSenderID", "12"}}).conversationSender(), 12);
  EXPECT_EQ(read({{"senderID", nullptr}, {"parentSenderID", 12}}).conversationSender(), 12);
  EXPECT_EQ(read({{"senderID", "x"}, {"parentSenderID", 12}}).conversationSender(), 0)
      << "a sender field that is there decides, even when it holds no number";
  EXPECT_EQ(read(json::object()).conversationSender(), 0);
  EXPECT_TRUE(read({{"reminder", "1"}}).isReminder());
  EXPECT_TRUE(read({{"saturdayReminder", "1"}}).isSaturdayReminder());
  EXPECT_TRUE(read({{"signatureConfirmation", 2}}).isVisitConfirmation());
  EXPECT_TRUE(read({{"survey", "1"}}).isSurvey());
  EXPECT_TRUE(read({{"parentSenderID", 156}, {"parentReceiverID", 501}}).isBroadcast());
  // The receiver is part of the rule: the same sender 156 without a receiverID is no office
  // notice.
  EXPECT_TRUE(read({{"senderID", 156}, {"receiverID", 12}}).isOfficeNotice());
  EXPECT_FALSE(read({{"senderID", 156}}).isOfficeNotice());
  EXPECT_TRUE(read({{"group", 1}}).isGroupText());
  // An object in imgFile is enough for an image, even one without a name; a null imgFile or an
  // imgURL alone is not.
  EXPECT_TRUE(read({{"imgFile", {{"__type", "File"}}}}).hasImage());
  EXPECT_EQ(read({{"imgFile", {{"__type", "File"}, {"name", "sig.png"}}}}).imgFile, "sig.png");
  EXPECT_FALSE(read({{"imgURL", "https://x"}}).hasImage());
  EXPECT_FALSE(read({{"imgFile", nullptr}}).hasImage());
}

TEST(MessageRecordTest, OnlyAFalseReadIsUnreadAndOnlyATrueAnsweredIsAnswered) {
  EXPECT_TRUE(read({{"read", false}}).isUnread());
  EXPECT_FALSE(read(json::object()).isUnread());
  EXPECT_FALSE(read({{"read", true}}).isUnread());
  // Unlike the kinds above, read takes no number for a boolean. It has three states, true, false
  // and unset, and 0 leaves it unset.
  EXPECT_FALSE(read({{"read", 0}}).isUnread());
  EXPECT_FALSE(read({{"read", 0}}).read.has_value()) << "only a boolean says read or not";
  EXPECT_FALSE(read(json::object()).answered);
  EXPECT_FALSE(read({{"answered", false}}).answered);
  EXPECT_TRUE(read({{"answered", true}}).answered);
}

TEST(MessageRecordTest, ReadsEveryFieldTheAppShowsAndAnswersOn) {
  // Numbers come both as JSON numbers and as text on purpose. Of the confirmation fields only
  // confirmation2 may reach the map: confirmation3 is null and confirmationx has no number in its
  // name.
  const Message message = read({{"objectId", "m1"},
                                {"createdAt", "2024-03-05T09:07:00.000Z"},
                                {"parentSenderID", "501"},
                                {"parentReceiverID", 12},
                                {"pid", "1001"},
                                {"senderName", "Ana"},
                                {"text", "Hola"},
                                {"dateTime", "3/5/24, 9:07 AM"},
                                {"MDate", "2024-03-05"},
                                {"confirmed", 1},
                                {"confirmation2", "0"},
                                {"confirmation3", nullptr},
                                {"confirmationx", 1},
                                {"answerArray", {1, "-1", "x"}},
                                {"apptTime", "9:00 AM and 10:00 AM"},
                                {"fromTID", 12},
                                {"ptName", "Sofía"},
                                {"sigObjID", "s1"},
                                {"aid", "77"}});
  EXPECT_EQ(message.objectId, "m1");
  EXPECT_EQ(message.createdAt, "2024-03-05T09:07:00.000Z");
  EXPECT_EQ(message.parentSenderID, 501);
  EXPECT_EQ(message.parentReceiverID, 12);
  // An absent id stays unset instead of becoming 0, so it can be told from a sender field that is
  // there.
  EXPECT_FALSE(message.senderID.has_value());
  EXPECT_EQ(message.pid, 1001);
  EXPECT_EQ(message.senderName, "Ana");
  EXPECT_EQ(message.text, "Hola");
  EXPECT_EQ(message.dateTime, "3/5/24, 9:07 AM");
  EXPECT_EQ(message.MDate, "2024-03-05");
  EXPECT_TRUE(message.confirmed);
  EXPECT_EQ(message.confirmations, (std::map<int, long long>{{2, 0}}))
      << "only an appointment's answer that is there counts";
  // "-1" is parsed, and "x" becomes 0 instead of being dropped, so the later answers keep their
  // positions.
  EXPECT_EQ(message.answerArray, (std::vector<long long>{1, -1, 0}));
  EXPECT_EQ(message.apptTime, "9:00 AM and 10:00 AM");
  EXPECT_EQ(message.fromTID, 12);
  EXPECT_EQ(message.ptName, "Sofía");
  EXPECT_EQ(message.sigObjID, "s1");
  EXPECT_EQ(message.aid, 77);
}

TEST(MessageRecordTest, AnythingButAnObjectReadsAsAnEmptyMessage) {
  // The four values are null, a number, a text and an array; none may throw, since an exception
  // would fail the test.
  for (const json& value : {json(), json(3), json("text"), json::array({1, 2})}) {
    const Message message = read(value);
    EXPECT_TRUE(message.objectId.empty()) << value.dump();
    EXPECT_FALSE(message.read.has_value()) << value.dump();
    EXPECT_EQ(message.conversationSender(), 0) << value.dump();
  }
  // Inside an object, a field of the wrong type reads as empty and is not converted: the number 5
  // does not become the text "5".
  const Message wrongTypes = read({{"text", 5}, {"answerArray", "1,2"}, {"createdAt", {1}}});
  EXPECT_TRUE(wrongTypes.text.empty());
  EXPECT_TRUE(wrongTypes.answerArray.empty());
  EXPECT_TRUE(wrongTypes.createdAt.empty());
}

TEST(MessageRecordTest, MessagesThatWaitForAnAnswer) {
  // A survey stops waiting when answered is true. A visit confirmation stops once its image is
  // there, even with no answered field.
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
  for (const auto& c : cases) EXPECT_EQ(read(c.message).needsAnswer(), c.waits) << c.message.dump();
}

TEST(MessageRecordTest, OnlyTheReceiverOnEitherPairOfFieldsReceivesAMessage) {
  EXPECT_TRUE(read({{"parentReceiverID", "501"}}).receivedBy(501));
  EXPECT_TRUE(read({{"receiverID", 12}}).receivedBy(12));
  // 501 is the sender here, so it must not pass for the receiver.
  EXPECT_FALSE(read({{"parentSenderID", 501}, {"receiverID", 12}}).receivedBy(501));
}

TEST(MessageRecordTest, AnAnswerIsWrittenOntoTheStoredMessageAndSetOnTheStruct) {
  testing::TempDir dir;
  testing::FakeHttp http;
  engine::ManualLoop loop;
  core::BackendSettings backend;
  backend.url = "https://backend.test/1/";
  RestClient rest(backend, http, loop, dir.path());
  // Appointment 1 is answered beforehand, so the test can tell what the new answer adds from what
  // was stored.
  Message message = read({{"objectId", "m1"}, {"read", false}, {"confirmation1", 1}});
  answer(rest, message, {.confirmed = false, .confirmations = {{2, 0}}, .onUpdate = 3.5});
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(http.last().method, "PUT");
  EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Message/m1");
  EXPECT_EQ(json::parse(http.last().body), (json{{"answered", true},
                                                 {"read", true},
                                                 {"onUpdate", 3.5},
                                                 {"confirmed", false},
                                                 {"confirmation2", 0}}))
      << "only what this answer adds: an appointment answered before is not written again";
  // The fake has given no reply, so the struct changes at once and does not wait for the PUT to
  // succeed. The confirmations are merged: 1 stays and 2 is added.
  EXPECT_TRUE(message.answered);
  EXPECT_EQ(message.read, true);
  EXPECT_EQ(message.confirmations, (std::map<int, long long>{{1, 1}, {2, 0}}));

  // Without an objectId there is no stored record to address. The request count stays at 1, yet
  // the struct is still marked as answered.
  Message unsent;
  answer(rest, unsent, {.onUpdate = 3.5});
  EXPECT_EQ(http.requests().size(), 1u) << "a message the backend has not stored is not written";
  EXPECT_TRUE(unsent.answered);
}

}  // namespace
}  // namespace qmv::backend::message
