/*
 * Checks that epoch milliseconds become calendar dates of the local zone, here America/Chicago,
 * and that counting back goes by days.
 */
#include "core/local_date.h"

#include <gtest/gtest.h>

namespace qmv::core {
namespace {

// Test binaries run in America/Chicago.
constexpr std::int64_t k2024Mar05At0300Utc = 1709607600000;  // 2024-03-04 21:00 in Chicago
constexpr std::int64_t k2024Mar11At1200Utc = 1710158400000;  // the day after the spring change

TEST(LocalDate, TextAndRecordFollowTheLocalZone) {
  EXPECT_EQ(localDateText(k2024Mar05At0300Utc), "2024-03-04");
  const auto record = dateRecord(k2024Mar05At0300Utc);
  EXPECT_EQ(record["year"], 2024);
  EXPECT_EQ(record["month"], 3);
  EXPECT_EQ(record["day"], 4);
  EXPECT_EQ(record["hour"], 21);
  // The count starts with Sunday as 1.
  EXPECT_EQ(record["wday"], 2);  // Monday
}

TEST(LocalDate, DaysBeforeCountsCalendarDaysAcrossMonthsAndClockChanges) {
  // Four days back is February 29, so fourteen is ten more.
  EXPECT_EQ(localDateTextDaysBefore(k2024Mar05At0300Utc, 14), "2024-02-19");
  EXPECT_EQ(localDateTextDaysBefore(k2024Mar05At0300Utc, 4), "2024-02-29");
  EXPECT_EQ(localDateTextDaysBefore(k2024Mar11At1200Utc, 1), "2024-03-10");
  // A negative count goes forward: March 4 plus 30 days is April 3.
  EXPECT_EQ(localDateTextDaysBefore(k2024Mar05At0300Utc, -30), "2024-04-03");
}

}  // namespace
}  // namespace qmv::core
