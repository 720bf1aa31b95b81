#pragma once
// The class library's point in time (seconds since 1970, UTC) read and built
// in local time through the C run time (TZ decides the zone), and its span of
// seconds. Adding a span moves by exact seconds: across a daylight-saving
// change one day of 24 hours lands an hour off the same clock time.

#include "platform/afx/afxstr.h"

#include <ctime>
#include <functional>

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t seconds) : m_timeSpan(seconds) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  /// The hour, minute and second parts of the span (-23..23, -59..59).
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_timeSpan; }

  /// %D days, %H hours, %M minutes, %S seconds (two digits each but days),
  /// %% a percent sign; other bytes are copied.
  CString Format(LPCSTR pszFormat) const;

  CTimeSpan operator+(CTimeSpan s) const { return CTimeSpan(m_timeSpan + s.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan s) const { return CTimeSpan(m_timeSpan - s.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan s) {
    m_timeSpan += s.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan s) {
    m_timeSpan -= s.m_timeSpan;
    return *this;
  }
  bool operator==(CTimeSpan s) const { return m_timeSpan == s.m_timeSpan; }
  bool operator!=(CTimeSpan s) const { return m_timeSpan != s.m_timeSpan; }
  bool operator<(CTimeSpan s) const { return m_timeSpan < s.m_timeSpan; }
  bool operator>(CTimeSpan s) const { return m_timeSpan > s.m_timeSpan; }
  bool operator<=(CTimeSpan s) const { return m_timeSpan <= s.m_timeSpan; }
  bool operator>=(CTimeSpan s) const { return m_timeSpan >= s.m_timeSpan; }

 private:
  time_t m_timeSpan = 0;
};

/// A point in time. The default is time 0 (1 January 1970 00:00:00 UTC).
///
/// Built from parts: the local date and clock time; nDST is the C run time's
/// daylight-saving flag (1: the clock time is daylight time, 0: standard time,
/// -1: the C run time decides from the zone's rules). A clock time in the gap
/// of a spring-forward change is moved as mktime moves it.
///
/// Invalid parts give the invalid time: year outside 1900..3000, month
/// outside 1..12, a day that the month does not have (30 February), hour
/// outside 0..23, minute or second outside 0..59, or a time mktime cannot
/// represent. The invalid time has GetTime() == -1; its calendar getters
/// return 0 and Format gives the empty string. (So that 1969-12-31 23:59:59
/// UTC, time -1, counts as invalid too; nothing here uses dates before 1970.)
class CTime {
 public:
  CTime() = default;
  CTime(time_t time) : m_time(time) {}
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

  /// The current time, or the test clock's when one is set.
  static CTime GetCurrentTime();
  /// A valid time (any but -1).
  static BOOL IsValidTime(time_t t) { return t != static_cast<time_t>(-1); }

  time_t GetTime() const { return m_time; }
  /// The local calendar parts; null for the invalid time.
  struct tm* GetLocalTm(struct tm* ptm) const;
  struct tm* GetGmtTm(struct tm* ptm) const;

  int GetYear() const;
  int GetMonth() const;  // 1..12
  int GetDay() const;    // 1..31
  int GetHour() const;   // 0..23
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday

  /// strftime of the local time, with the English month and day names and
  /// AM/PM whatever the locale. The class library's '#' flag ("%#d") drops
  /// leading zeros. %c, %x and %X give "%m/%d/%y %H:%M:%S", "%m/%d/%y" and
  /// "%H:%M:%S". %z and %Z give the zone's offset and name.
  CString Format(LPCSTR pszFormat) const;
  /// As Format, of the time in UTC.
  CString FormatGmt(LPCSTR pszFormat) const;

  CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan s) {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

 private:
  time_t m_time = 0;
};

namespace afx {

/// Makes CTime::GetCurrentTime read the given clock (a test's fake clock);
/// an empty function restores the system clock.
void set_current_time_source(std::function<time_t()> clock);

}  // namespace afx
