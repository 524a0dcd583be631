/*
 * Runs UnreadQuery against a live backend with more unread messages than one default page holds.
 * It creates the messages, stores a profile that carries their receiver's number, lets the query
 * collect them, and deletes them again at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/local_date.h"
#include "core/profile_store.h"
#include "scenes/messages/unread_query.h"
#include "support/fake_keychain.h"
#include "support/live_backend.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::LiveBackend;

// More unread messages than Parse Server answers to one query: the pages that follow each other
// by objectId bring them all, each once.
TEST(UnreadQueryLive, CountsEveryUnreadMessageBeyondTheBackendsFirstPage) {
  LiveBackend live;
  // A receiver of this run's own, so that no earlier run's messages count.
  const long long receiver = 1'000'000'000LL + std::stoll(LiveBackend::unique(""));
  const std::string today = core::localDateText(live.loop().now());
  // Parse Server returns 100 rows when a query names no limit, so one such page would miss 30 of
  // these.
  constexpr int kUnread = 130;
  std::vector<std::string> created;
  int answered = 0;
  for (int i = 0; i < kUnread + 5; ++i) {
    // Indexes 0 to 129 are unread; 130 to 134 are read and must not be counted.
    const bool read = i >= kUnread;
    live.client().createObject(
        "Message",
        {{"parentReceiverID", receiver}, {"read", read}, {"MDate", today}, {"text", "unread"}},
        [&](const backend::ParseResponse& answer) {
          // Failures count as answers too, so a refused creation ends the wait and shows in the
          // size of created.
          ++answered;
          if (answer.ok()) created.push_back((*answer.response)["objectId"]);
        });
  }
  ASSERT_TRUE(live.waitUntil([&] { return answered == kUnread + 5; }, std::chrono::seconds(60)));
  ASSERT_EQ(created.size(), static_cast<std::size_t>(kUnread + 5));

  qmv::testing::FakeKeychain keychain;
  core::ProfileStore profiles(live.tmp.path(), keychain);
  json profile = profiles.loadGameData();
  profile["therapistID"] = receiver;
  profiles.saveGameData(profile);
  UnreadQuery query(live.client(), profiles, live.loop());
  bool done = false;
  query.getUnreadMessages([&] { done = true; });
  ASSERT_TRUE(live.waitUntil([&] { return done; }));
  std::set<std::string> ids;
  for (const auto& message : query.messages()) ids.insert(message.objectId);
  // A message fetched twice would raise the first size but not the second. EXPECT lets the
  // deletions below run even when a count is wrong.
  EXPECT_EQ(query.messages().size(), static_cast<std::size_t>(kUnread));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kUnread));

  int deleted = 0;
  for (const auto& id : created) {
    live.client().deleteObject("Message", id, [&](const backend::ParseResponse&) { ++deleted; });
  }
  EXPECT_TRUE(live.waitUntil([&] { return deleted == kUnread + 5; }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace qmv::scenes
