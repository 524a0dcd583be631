// Local times around the changes to and from daylight saving time, in zones that change in
// different ways; each test switches the zone for itself and puts the binary's zone back after.
// And the phone's clock set back or forward while the app runs (a clock corrected by its owner
// or the network): what moves and waits keeps its pace, what is written carries the new time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "bubble_test_phone.h"
#include "calendar/time_stamps.h"
#include "core/local_date.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::calendar {
namespace {

class InZone {
 public:
  explicit InZone(const char* zone) : before_(std::getenv("TZ")) { use(zone); }
  ~InZone() { use(before_.c_str()); }
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

 private:
  static void use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  std::string before_;
};

long utcOffsetAt(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_gmtoff;
}

// The moments of 2024 at which the zone's offset from UTC changes, to the second.
std::vector<std::time_t> clockChanges() {
  constexpr std::time_t kYearStart = 1704067200;  // 2024-01-01T00:00:00Z
  constexpr std::time_t kHour = 3600;
  std::vector<std::time_t> changes;
  for (std::time_t t = kYearStart; t < kYearStart + 366 * 24 * kHour; t += kHour) {
    if (utcOffsetAt(t) == utcOffsetAt(t + kHour)) continue;
    std::time_t before = t, after = t + kHour;
    while (after - before > 1) {
      const std::time_t middle = before + (after - before) / 2;
      (utcOffsetAt(middle) == utcOffsetAt(before) ? before : after) = middle;
    }
    changes.push_back(after);
  }
  return changes;
}

std::string isoText(std::time_t at) {
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

const char* const kZones[] = {
    "America/Chicago",      // falls back from 2:00 to 1:00
    "Europe/Berlin",        // from 3:00 to 2:00
    "Australia/Sydney",     // the southern summer: falls back in April
    "Australia/Lord_Howe",  // half an hour
    "America/Santiago",     // at midnight, so one day has no 0:00 and another two
    "Asia/Tokyo",           // no change at all
};

// Every quarter of an hour across three hours on each side of each change, the hour shown twice
// included: a record made from a moment names that moment again.
TEST(ClockChange, TimeStampsRoundTripAroundEveryChangeInEveryZone) {
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    InZone in(zone);
    const auto changes = clockChanges();
    EXPECT_EQ(changes.empty(), std::string(zone) == "Asia/Tokyo");
    for (const std::time_t change : changes) {
      for (std::time_t at = change - 3 * 3600; at <= change + 3 * 3600; at += 15 * 60) {
        const std::string iso = isoText(at);
        SCOPED_TRACE(iso);
        const auto record = makeTimeStampFull(iso);
        ASSERT_TRUE(record);
        EXPECT_EQ(localTimeOf(*record), at * 1000);
        const auto& r = *record;
        EXPECT_EQ(core::localEpochMs(r["year"], r["month"], r["day"], r["hour"], r["min"], r["sec"],
                                     r["isdst"].get<bool>()),
                  at * 1000);
      }
    }
  }
}

// A record written without the flag, or with one that does not fit its time, still names the
// time it shows; the flag only tells the two readings of a repeated hour apart.
TEST(ClockChange, AFlagThatDoesNotFitTheTimeIsNotFollowed) {
  InZone in("America/Chicago");
  constexpr std::int64_t kSummerNoon = 1720112400000;       // 2024-07-04 12:00 CDT
  constexpr std::int64_t kFirstOneThirty = 1730615400000;   // 2024-11-03 01:30 CDT
  constexpr std::int64_t kSecondOneThirty = 1730619000000;  // 2024-11-03 01:30 CST
  const nlohmann::json summerNoon = {{"year", 2024}, {"month", 7}, {"day", 4},
                                     {"hour", 12},   {"min", 0},   {"sec", 0}};
  nlohmann::json wrongFlag = summerNoon;
  wrongFlag["isdst"] = false;
  EXPECT_EQ(localTimeOf(summerNoon), kSummerNoon);
  EXPECT_EQ(localTimeOf(wrongFlag), kSummerNoon);

  nlohmann::json oneThirty = {{"year", 2024}, {"month", 11}, {"day", 3},
                              {"hour", 1},    {"min", 30},   {"sec", 0}};
  oneThirty["isdst"] = true;
  EXPECT_EQ(localTimeOf(oneThirty), kFirstOneThirty);
  oneThirty["isdst"] = false;
  EXPECT_EQ(localTimeOf(oneThirty), kSecondOneThirty);
  oneThirty["isdst"] = "no";
  const std::int64_t unflagged = localTimeOf(oneThirty);
  EXPECT_TRUE(unflagged == kFirstOneThirty || unflagged == kSecondOneThirty);
}

// A parent's conversation while the phone's clock is set back a day, and later forward again,
// each time in the middle of a scroll: the message field still takes the finger, the table
// still scrolls to its newest row, and the text sent carries the clock's new time.
TEST(ClockChange, ClockSetBackAndForwardMidScrollKeepsTheConversationAlive) {
  testing::BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  nlohmann::json incoming = nlohmann::json::array();
  for (int i = 0; i < 20; ++i) {
    incoming.push_back(
        testing::incomingText("m" + std::to_string(i), i, "Message number " + std::to_string(i)));
  }
  phone.answerConversation(incoming, nlohmann::json::array());
  auto& loop = phone.platform->manualLoop();
  auto& table = phone.table();
  auto& input = phone.scene().inputPanel();
  auto& stage = phone.platform->stage();
  const auto tapField = [&] {
    const auto field = input.inputTextField().contentBounds();
    stage.touch(engine::TouchPhase::Began, field.x + 30, field.y + field.height / 2);
    stage.touch(engine::TouchPhase::Ended, field.x + 30, field.y + field.height / 2);
    phone.run();
  };

  for (const std::int64_t jump : {-86'400'000LL, 86'400'000LL}) {
    SCOPED_TRACE(jump);
    table.scrollTo(0);
    table.scrollTo(table.maxScrollOffset(), 400);
    phone.advance(100);
    loop.setWallClockBy(jump);
    phone.advance(400);
    EXPECT_DOUBLE_EQ(table.scrollOffset(), table.maxScrollOffset()) << "the scroll ended";

    tapField();
    phone.advance(600);
    EXPECT_EQ(stage.keyboardFocus(), &input.inputTextBox()) << "the field took the finger";
    input.inputTextBox().typeText("On our way");
    phone.advance(300);
    const std::int64_t sentAt = loop.now();
    const auto send = input.sendButton().contentBounds();
    stage.touch(engine::TouchPhase::Began, send.x + send.width / 2, send.y + send.height / 2);
    stage.touch(engine::TouchPhase::Ended, send.x + send.width / 2, send.y + send.height / 2);
    phone.run();
    const auto created = phone.backend.open(testing::Match::create("Message"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().body["dateTime"], backend::message::dateTimeText(sentAt));
    EXPECT_EQ(created.front().body["MDate"], core::localDateText(sentAt));
    phone.acceptWrites();
    phone.advance(1000);
    EXPECT_FALSE(input.isEditing()) << "the composer came back to rest";
  }
}

}  // namespace
}  // namespace qmv::calendar
