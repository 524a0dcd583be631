/*
 * Checks how the calendar cache in the stored profile is refreshed from two backend queries, and
 * how UTC times become local date records. The refresh sends the BackupVisit query first and the
 * PatientCalDay query once that one has been answered or has failed. The tests play the backend:
 * they answer requests by index through the fake HTTP layer, run the manual loop so that the
 * answer is handled, and then read the profile back from the store. The loop's fixed clock makes
 * the date limits in the queries predictable.
 */
#include "calendar/calendar_refresh.h"

#include <gtest/gtest.h>

#include "backend/rest_client.h"
#include "calendar/time_stamps.h"
#include "core/profile_store.h"
#include "engine/manual_loop.h"
#include "support/backend_request.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::calendar {
namespace {

using nlohmann::json;

// Tuesday 2024-11-26, 12:00 in the pinned time zone (America/Chicago, UTC-6).
constexpr std::int64_t kNoonOfTheTwentySixth = 1'732'644'000'000;

json dayStarting(const std::string& iso, json preEmpDates = nullptr) {
  // A null preEmpDates leaves the field out altogether, which is how a day without holidays looks
  // here.
  json day{
      {"parentID", 501}, {"makeupType", 1}, {"NSStartTime", {{"__type", "Date"}, {"iso", iso}}}};
  if (!preEmpDates.is_null()) day["preEmpDates"] = std::move(preEmpDates);
  return day;
}

json localTime(int year, int month, int day, int hour, int min, int sec) {
  return {{"year", year}, {"month", month}, {"day", day},
          {"hour", hour}, {"min", min},     {"sec", sec}};
}

// The fields of a date record that a reader of the calendar uses.
json withoutExtras(json record) {
  // localTime() builds records without these three fields, so they are removed before comparing.
  // Erasing a key that is absent does nothing.
  for (const char* extra : {"wday", "yday", "isdst"}) record.erase(extra);
  return record;
}

class CalendarRefreshTest : public ::testing::Test {
 protected:
  CalendarRefreshTest() {
    rest.init({{"appId", "app-id"}, {"apiKey", "rest-key"}});
    json profile = core::ProfileStore::defaults();
    profile["parentID"] = 501;
    // The three cached fields start out filled, so a test can tell content that was replaced from
    // content that was kept.
    profile["preemptives"] = json::array({json::array({"2024-11-01", "2024-11-02", 1001})});
    profile["ptCalDays"] = json::array({localTime(2024, 11, 4, 9, 0, 0)});
    profile["holidays"] = json::array({"2024-11-23,2024-11-29,Thanksgiving"});
    store.saveGameData(profile);
  }

  // The index counts from the first request of the test, answered ones included, and at() throws
  // if that request was never sent.
  qmv::testing::BackendRequest sent(std::size_t i) const {
    return qmv::testing::decodeBackendRequest(http.requests().at(i)).value();
  }
  void respond(std::size_t i, const json& results) {
    // The answer is handled on the loop, so runDue() must follow before a test looks at the
    // profile or at the next request.
    http.respond(http.requests().at(i).id, 200, json{{"results", results}}.dump());
    loop.runDue();
  }
  void failNetwork(std::size_t i) {
    http.failNetwork(http.requests().at(i).id);
    loop.runDue();
  }

  // Members are built in this order, and later ones take references to earlier ones: the store
  // needs the directory and keychain, the client needs the HTTP layer and loop, and the refresh
  // needs store, client and loop.
  engine::ManualLoop loop{kNoonOfTheTwentySixth};
  qmv::testing::FakeHttp http;
  qmv::testing::FakeKeychain keychain;
  qmv::testing::TempDir tmp;
  core::ProfileStore store{tmp.path(), keychain};
  backend::RestClient rest{
      {"https://backend.test/1/", "app-id", "rest-key", "", ""}, http, loop, tmp.path()};
  CalendarRefresh refresh{rest, store, loop};
};

TEST_F(CalendarRefreshTest, PreemptiveVisitsThenCalendarDaysFillTheCache) {
  refresh.getPreemptivesAndPtCalDays();
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_TRUE(sent(0).isQuery());
  EXPECT_EQ(sent(0).cls, "BackupVisit");
  EXPECT_EQ(sent(0).where(),
            json({{"parentID", 501}, {"type", 30}, {"VDate", {{"$gte", "2024-11-26"}}}}));

  // Another screen writes while the query is out: the refresh keeps what it wrote.
  json meanwhile = store.loadGameData();
  meanwhile["langPreference"] = "spanish";
  store.saveGameData(meanwhile);
  respond(0, {{{"VDate", "2024-12-20"}, {"preEmpDateString", "2024-12-21"}, {"pid", 1001}},
              {{"VDate", "2024-12-22"}, {"preEmpDateString", "2024-12-21"}, {"pid", "1002"}}});
  // The old entry is gone, and the pid sent as the text "1002" is stored as a number.
  EXPECT_EQ(store.loadGameData()["preemptives"],
            json::parse(R"([["2024-12-20","2024-12-21",1001],["2024-12-22","2024-12-21",1002]])"));

  ASSERT_EQ(http.requests().size(), 2u);
  EXPECT_TRUE(sent(1).isQuery());
  EXPECT_EQ(sent(1).cls, "PatientCalDay");
  // The calendar query reaches back 30 days from 26 November, to 27 October, while the visits
  // query starts today.
  EXPECT_EQ(sent(1).where(),
            json({{"parentID", 501}, {"makeupType", 1}, {"VDate", {{"$gte", "2024-10-27"}}}}));
  const std::string christmas = "2024-12-21,2024-12-31,Christmas";
  const std::string springBreak = "2025-03-15,2025-03-21,Spring Break";
  // The days arrive out of order and must be stored by time. Holidays come once as an array and
  // once as an object's values, and Christmas, named in both, is kept once.
  respond(1, {dayStarting("2024-11-20T16:00:00.000Z", json::array({christmas})),
              dayStarting("2024-11-18T15:30:00.000Z", json{{"a", springBreak}, {"b", christmas}}),
              dayStarting("not a time"), dayStarting("2024-11-22T15:00:00.000Z")});
  const json profile = store.loadGameData();
  ASSERT_EQ(profile["ptCalDays"].size(), 3u) << "a day without a readable time is left out";
  EXPECT_EQ(withoutExtras(profile["ptCalDays"][0]), localTime(2024, 11, 18, 9, 30, 0));
  // Weekdays count from Sunday as 1, so Monday 18 November is 2.
  EXPECT_EQ(profile["ptCalDays"][0]["wday"], 2);
  EXPECT_EQ(withoutExtras(profile["ptCalDays"][1]), localTime(2024, 11, 20, 10, 0, 0));
  EXPECT_EQ(withoutExtras(profile["ptCalDays"][2]), localTime(2024, 11, 22, 9, 0, 0));
  EXPECT_EQ(profile["holidays"], json({christmas, springBreak}));
  EXPECT_EQ(profile["langPreference"], "spanish");
}

TEST_F(CalendarRefreshTest, FailedQueriesKeepTheLastGoodContent) {
  const json before = store.loadGameData();
  refresh.getPreemptivesAndPtCalDays();
  // The two queries fail in different ways, one without any response and one with status 500;
  // neither may clear the cache.
  failNetwork(0);
  ASSERT_EQ(http.requests().size(), 2u) << "the calendar query is sent all the same";
  http.respond(http.requests().at(1).id, 500, R"({"code":1,"error":"internal"})");
  loop.runDue();
  const json after = store.loadGameData();
  for (const char* field : {"preemptives", "ptCalDays", "holidays"}) {
    EXPECT_EQ(after[field], before[field]) << field;
  }
}

TEST(MakeTimeStampFull, BackendUtcTimesBecomeLocalDateRecords) {
  // The offset can move the date back: 03:15:07.5 UTC on the 26th is 21:15:07 on the 25th.
  // Fractions are cut, not rounded, so 59.999 seconds stay 59. A day that does not exist and a
  // space in place of the T give no record.
  const struct {
    const char* iso;
    std::optional<json> local;
  } cases[] = {
      {"2024-11-25T15:30:00.000Z", localTime(2024, 11, 25, 9, 30, 0)},
      {"2024-11-26T03:15:07.5Z", localTime(2024, 11, 25, 21, 15, 7)},
      {"2024-12-01T05:59:59.999Z", localTime(2024, 11, 30, 23, 59, 59)},
      // Daylight saving time still held then (UTC-5): the hour is that day's, not today's.
      {"2024-10-30T14:00:00.000Z", localTime(2024, 10, 30, 9, 0, 0)},
      {"2024-02-30T10:00:00.000Z", std::nullopt},
      {"2024-11-25 15:30:00.000Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iso);
    const auto record = makeTimeStampFull(c.iso);
    ASSERT_EQ(record.has_value(), c.local.has_value());
    if (record) {
      EXPECT_EQ(withoutExtras(*record), *c.local);
    }
  }
}

}  // namespace
}  // namespace qmv::calendar
