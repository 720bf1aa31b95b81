// CTime and CTimeSpan: local time through the C run time, in zones chosen by
// the test.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/afx/afx.h"
#include "tests/support/testenv.h"

namespace {

const char* const kNewYork = "America/New_York";
const char* const kBerlin = "Europe/Berlin";

// The valuation builds every day from parts with the daylight-saving flag;
// the flag says how the clock time is read, -1 leaving it to the zone.
TEST(CTimeFromParts, DaylightSavingFlagDecidesHowTheClockTimeIsRead) {
  struct {
    const char* zone;
    int year, month, day, hour, dst;
    time_t utc;  // worked out by hand from the zone's offset
  } const cases[] = {
      {kNewYork, 2024, 7, 1, 12, -1, 1719849600},   // summer: EDT, 16:00Z
      {kNewYork, 2024, 7, 1, 12, 1, 1719849600},    // said to be daylight time: the same
      {kNewYork, 2024, 7, 1, 12, 0, 1719853200},    // said to be standard time: EST, 17:00Z
      {kNewYork, 2024, 1, 15, 12, -1, 1705338000},  // winter: EST
      {kNewYork, 2024, 1, 15, 12, 1, 1705334400},   // winter read as daylight time: 16:00Z
      {kBerlin, 2024, 7, 1, 12, -1, 1719828000},    // summer: CEST, 10:00Z
      {kBerlin, 2024, 7, 1, 12, 0, 1719831600},     // standard time: CET, 11:00Z
      {kBerlin, 2024, 1, 15, 12, -1, 1705316400},   // winter: CET
      {"UTC", 2024, 7, 1, 12, -1, 1719835200},     {"UTC", 2024, 1, 15, 12, 0, 1705320000},
  };
  testenv::ScopedEnv env;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month) + " dst " + std::to_string(c.dst));
    env.set_zone(c.zone);
    CTime t(c.year, c.month, c.day, c.hour, 0, 0, c.dst);
    EXPECT_EQ(c.utc, t.GetTime());
  }
}

TEST(CTimeFromParts, CalendarPartsReadBackInLocalTime) {
  testenv::ScopedEnv env(kBerlin);
  CTime t(2024, 7, 1, 23, 59, 59);
  EXPECT_EQ(2024, t.GetYear());
  EXPECT_EQ(7, t.GetMonth());
  EXPECT_EQ(1, t.GetDay());
  EXPECT_EQ(23, t.GetHour());
  EXPECT_EQ(59, t.GetMinute());
  EXPECT_EQ(59, t.GetSecond());
  EXPECT_EQ(2, t.GetDayOfWeek());  // a Monday; Sunday is 1
  env.set_zone("UTC");             // the same instant read in another zone
  EXPECT_EQ(21, t.GetHour());
}

// An impossible date is not moved to a neighbouring day: it gives the
// invalid time, whose parts read 0 and whose text is empty.
TEST(CTimeFromParts, InvalidPartsGiveTheInvalidTime) {
  struct {
    int y, mo, d, h, mi, s;
    bool valid;
    const char* why;
  } const cases[] = {
      {2024, 2, 29, 0, 0, 0, true, "leap day of a leap year"},
      {2023, 2, 29, 0, 0, 0, false, "leap day of a common year"},
      {2000, 2, 29, 0, 0, 0, true, "every 400 years"},
      {1900, 2, 29, 0, 0, 0, false, "not every 100 years"},
      {2024, 4, 31, 0, 0, 0, false, "April has 30 days"},
      {2024, 12, 31, 23, 59, 59, true, "last second of a year"},
      {2024, 1, 1, 24, 0, 0, false, "hour 24"},
      {2024, 1, 1, 0, 60, 0, false, "minute 60"},
      {2024, 1, 1, 0, 0, 60, false, "second 60"},
      {2024, 0, 10, 0, 0, 0, false, "month 0"},
      {2024, 13, 10, 0, 0, 0, false, "month 13"},
      {2024, 1, 0, 0, 0, 0, false, "day 0"},
      {0, 1, 1, 0, 0, 0, false, "year 0, as atoi reads a garbled year"},
      {-5, 1, 1, 0, 0, 0, false, "negative year"},
  };
  testenv::ScopedEnv env(kNewYork);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    if (c.valid) {
      EXPECT_NE(-1, t.GetTime());
      EXPECT_EQ(c.d, t.GetDay());
    } else {
      EXPECT_EQ(-1, t.GetTime());
      EXPECT_EQ(0, t.GetYear());
      EXPECT_EQ(0, t.GetDay());
      EXPECT_EQ("", t.Format("%Y-%m-%d"));
    }
  }
}

// A day is stepped by adding 24 hours, so across a change of clocks the
// clock time moves by the hour that the day gained or lost.
TEST(CTimeArithmetic, OneDaySpanAcrossDaylightSavingChanges) {
  struct {
    const char* zone;
    int y, mo, d;
    int hour_after;  // clock hour one day after 23:59:59
    int day_after;
  } const cases[] = {
      {kNewYork, 2024, 3, 9, 0, 11},    // the 10th has 23 hours: lands on the 11th
      {kNewYork, 2024, 11, 2, 22, 3},   // the 3rd has 25 hours: still the 3rd
      {kBerlin, 2024, 3, 30, 0, 1},     // 31 March has 23 hours
      {kBerlin, 2024, 10, 26, 22, 27},  // 27 October has 25 hours
      {"UTC", 2024, 3, 9, 23, 10},
  };
  testenv::ScopedEnv env;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.mo) + "/" + std::to_string(c.d));
    env.set_zone(c.zone);
    CTime end_of_day(c.y, c.mo, c.d, 23, 59, 59, -1);
    CTime next = end_of_day + CTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(c.day_after, next.GetDay());
    EXPECT_EQ(c.hour_after, next.GetHour());
    EXPECT_EQ(59, next.GetMinute());
    EXPECT_EQ(86400, (next - end_of_day).GetTotalSeconds());
    next -= CTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(end_of_day, next);
  }
}

TEST(CTimeArithmetic, DifferenceOfTwoLocalMidnightsAcrossAChangeIsNotWholeDays) {
  testenv::ScopedEnv env(kNewYork);
  CTime before(2024, 3, 10, 0, 0, 0);
  CTime after(2024, 3, 11, 0, 0, 0);
  CTimeSpan span = after - before;
  EXPECT_EQ(23 * 3600, span.GetTotalSeconds());
  EXPECT_EQ(0, span.GetDays());
  EXPECT_EQ(23, span.GetHours());
  EXPECT_TRUE(before < after);
  EXPECT_TRUE(after >= before);
  EXPECT_FALSE(before == after);
}

TEST(CTimeSpan, PartsAndTotals) {
  struct {
    CTimeSpan span;
    LONGLONG days, total_hours;
    LONG hours, minutes, seconds;
    const char* text;
  } const cases[] = {
      {CTimeSpan(1, 2, 3, 4), 1, 26, 2, 3, 4, "1 02:03:04"},
      {CTimeSpan(0, 0, 0, 90061), 1, 25, 1, 1, 1, "1 01:01:01"},  // seconds carry into days
      {CTimeSpan(0, 0, 0, 0), 0, 0, 0, 0, 0, "0 00:00:00"},
      {CTimeSpan(-1, 0, 0, 0), -1, -24, 0, 0, 0, "-1 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.days, c.span.GetDays());
    EXPECT_EQ(c.total_hours, c.span.GetTotalHours());
    EXPECT_EQ(c.hours, c.span.GetHours());
    EXPECT_EQ(c.minutes, c.span.GetMinutes());
    EXPECT_EQ(c.seconds, c.span.GetSeconds());
    EXPECT_EQ(c.text, c.span.Format("%D %H:%M:%S"));
  }
  EXPECT_EQ(CTimeSpan(2, 0, 0, 0), CTimeSpan(1, 0, 0, 0) + CTimeSpan(0, 24, 0, 0));
}

// A locale of another language, built for the test; false when this machine
// cannot build one.
bool use_german_time_names(testenv::ScopedEnv& env) {
  const std::string dir = env.path("locale");
  const std::string cmd =
      "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  env.set("LOCPATH", dir);
  if (!std::setlocale(LC_TIME, "de_DE.UTF-8")) return false;
  char buf[64];
  struct tm tm {};
  tm.tm_mon = 2;
  std::strftime(buf, sizeof buf, "%B", &tm);
  return std::string(buf) != "March";
}

// Log lines name months in English whatever the user's locale.
TEST(CTimeFormat, NamesAreEnglishUnderAnotherLocale) {
  testenv::ScopedEnv env(kBerlin);
  const bool german = use_german_time_names(env);
  CTime t(2024, 3, 5, 14, 7, 9);
  struct {
    const char* format;
    const char* text;
  } const cases[] = {
      {"%A, %B %d, %Y", "Tuesday, March 05, 2024"},
      {"%a %b %H:%M:%S", "Tue Mar 14:07:09"},
      {"%I:%M %p", "02:07 PM"},
      {"%#d.%#m.%y", "5.3.24"},           // '#' drops leading zeros
      {"%#x", "Tuesday, March 5, 2024"},  // the long date
      {"%c", "03/05/24 14:07:09"},
      {"%j %% %Z", "065 % CET"},
      {"%m/%d/%Y", "03/05/2024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.text, t.Format(c.format));
  }
  EXPECT_EQ("13:07", t.FormatGmt("%H:%M"));
  std::setlocale(LC_TIME, "C");
  if (!german) GTEST_SKIP() << "no German locale could be built here; checked in the C locale only";
}

TEST(CTimeCurrent, FollowsTheTestClockUntilReset) {
  testenv::ScopedEnv env;
  afx::set_current_time_source([] { return time_t(1719835200); });
  EXPECT_EQ(1719835200, CTime::GetCurrentTime().GetTime());
  afx::set_current_time_source(nullptr);
  EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1719835200);
}

}  // namespace
