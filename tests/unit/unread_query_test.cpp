/*
 * Exercises UnreadQuery against a fake backend that replies in pages of at most 100 records. The
 * tests seed Message records through addMessages, start the fetch with run, and then compare the
 * messages held and the number of callbacks. The phone, the query and the answered counter belong
 * to the fixture, so a loop inside one test has to reset them itself.
 */
#include "scenes/messages/unread_query.h"

#include <gtest/gtest.h>

#include <set>

#include "core/local_date.h"
#include "messages_test_phone.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::FakeBackend;
using qmv::testing::Match;

// Therapist 12's unread messages on a backend that, as Parse Server does, answers at most 100
// records to a query that names no limit.
class UnreadQueryTest : public ::testing::Test {
 protected:
  UnreadQueryTest() : query(phone.app->rest(), phone.app->profiles(), phone.platform->loop()) {
    phone.setProfile({{"therapistID", 12}});
  }

  void addMessages(int count, const json& fields = json::object()) {
    const std::string today = core::localDateText(phone.platform->loop().now());
    for (int i = 0; i < count; ++i) {
      json message = {{"parentReceiverID", 12}, {"read", false}, {"MDate", today}};
      message.update(fields);
      phone.backend.add("Message", message);
    }
  }
  void run() {
    query.getUnreadMessages([this] { ++answered; });
    phone.backend.serve();
  }
  // A message fetched on two pages would appear twice in messages() but once here, so comparing
  // both sizes shows duplicates.
  std::set<std::string> ids() {
    std::set<std::string> seen;
    for (const auto& m : query.messages()) seen.insert(m.objectId);
    return seen;
  }
  std::size_t queriesSent() { return phone.backend.sent(Match::query("Message")).size(); }

  qmv::testing::MessagesTestPhone phone;
  UnreadQuery query;
  int answered = 0;
};

TEST_F(UnreadQueryTest, CountsEveryUnreadMessageBeyondTheFirstPageOnce) {
  for (const int count : {0, 99, 100, 150, 250}) {
    SCOPED_TRACE(count);
    phone.backend.records("Message").clear();
    query.clear();
    answered = 0;
    const std::size_t before = queriesSent();
    addMessages(count);
    // These nine must not count: each group misses one condition, being read, 15 days old or for
    // another receiver.
    addMessages(3, {{"read", true}});
    addMessages(2, {{"MDate", core::localDateTextDaysBefore(phone.platform->loop().now(), 15)}});
    addMessages(4, {{"parentReceiverID", 501}});
    run();
    EXPECT_EQ(query.messages().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(ids().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(answered, 1);
    // A full page leads to one more query: 99 messages take 1, 100 take 2 and 250 take 3.
    EXPECT_EQ(queriesSent() - before, static_cast<std::size_t>(count / 100 + 1));
  }
}

TEST_F(UnreadQueryTest, AFailedLaterPageKeepsWhatCameAndStillAnswers) {
  addMessages(150);
  bool firstPage = true;
  phone.backend.intercept([&](const auto& request) -> std::optional<FakeBackend::Reply> {
    // The first Message query passes and clears the flag, so the second one gets the network
    // failure.
    if (!Match::query("Message")(request) || std::exchange(firstPage, false)) return std::nullopt;
    return FakeBackend::Reply::networkFailure();
  });
  run();
  EXPECT_EQ(query.messages().size(), 100u);
  EXPECT_EQ(answered, 1);
}

}  // namespace
}  // namespace qmv::scenes
