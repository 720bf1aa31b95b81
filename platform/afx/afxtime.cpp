/*
 * Turns second counts into calendar parts and text, and builds them back from local calendar
 * parts. Calendar reads and formatting of a point in time go through a broken-down struct tm,
 * local or UTC, and stop early with 0 or an empty string when the stored time is -1. Both time
 * formatters then share one routine that expands the format letter by letter, while spans have a
 * smaller expander of their own. The current time comes from a replaceable clock, which is shared
 * by the whole process and guarded by a mutex.
 */
#include "platform/afx/afxtime.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1..12, since m - 1 indexes the table; the caller has to check the month first.
int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// A function-local static is built on first use, so the clock also works when called from another
// file's static initialiser.
std::mutex& clock_mutex() {
  static std::mutex m;
  return m;
}

std::function<time_t()>& clock_source() {
  static std::function<time_t()> f;
  return f;
}

std::string two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// A number of a '#' conversion: without its leading zeros.
std::string unpadded(const std::string& s) {
  // Stopping one short of the end keeps a lone zero: "05" gives "5", and "00" gives "0".
  size_t n = 0;
  while (n + 1 < s.size() && s[n] == '0') ++n;
  return s.substr(n);
}

std::string strftime_one(const char* spec, const struct tm& tm) {
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, spec, &tm);
  // strftime returns 0 when the result does not fit, and the buffer's contents are then
  // unspecified; building from n yields an empty string in that case.
  return std::string(buf, n);
}

// strftime with the names that do not depend on the locale done here, so
// a log reads the same under any LC_TIME.
std::string format_tm(const char* fmt, const struct tm& tm) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    bool alt = false;
    if (*p == '#') {
      alt = true;
      ++p;
    }
    // A format ending in "%" or "%#" stops here; otherwise the loop's ++p would step past the
    // terminating NUL.
    if (*p == '\0') break;
    const char c = *p;
    std::string piece;
    switch (c) {
      case 'a': piece = std::string(kDayNames[tm.tm_wday], 3); break;
      case 'A': piece = kDayNames[tm.tm_wday]; break;
      case 'b':
      case 'h': piece = std::string(kMonthNames[tm.tm_mon], 3); break;
      case 'B': piece = kMonthNames[tm.tm_mon]; break;
      case 'p': piece = tm.tm_hour < 12 ? "AM" : "PM"; break;
      case 'c':
        // Here '#' selects the long form instead of stripping zeros. The nested call goes only one
        // level deep, because neither format contains %c or %x.
        piece = alt ? format_tm("%A, %B %#d, %Y, %H:%M:%S", tm) : format_tm("%m/%d/%y %H:%M:%S", tm);
        alt = false;
        break;
      case 'x':
        piece = alt ? format_tm("%A, %B %#d, %Y", tm) : format_tm("%m/%d/%y", tm);
        alt = false;
        break;
      case 'X': piece = format_tm("%H:%M:%S", tm); break;
      case 'd': piece = two(tm.tm_mday); break;
      case 'm': piece = two(tm.tm_mon + 1); break;
      case 'H': piece = two(tm.tm_hour); break;
      case 'M': piece = two(tm.tm_min); break;
      case 'S': piece = two(tm.tm_sec); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 01.
      case 'I': piece = two(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12); break;
      case 'y': piece = two(tm.tm_year % 100); break;
      case '%': piece = "%"; break;
      default: {
        const char spec[3] = {'%', c, '\0'};
        piece = strftime_one(spec, tm);
      }
    }
    out += alt ? unpadded(piece) : piece;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- CTimeSpan

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(static_cast<time_t>(lDays) * 86400 + static_cast<time_t>(nHours) * 3600 +
                 static_cast<time_t>(nMins) * 60 + nSecs) {}

// A span of 93784 seconds is 1 day, 2 hours, 3 minutes and 4 seconds, so "%D %H:%M:%S" gives "1
// 02:03:04". A lone "%" at the end and unknown letters are copied with their percent sign; a null
// format gives the empty string.
CString CTimeSpan::Format(LPCSTR pszFormat) const {
  std::string out;
  for (const char* p = pszFormat ? pszFormat : ""; *p; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D': out += std::to_string(GetDays()); break;
      case 'H': out += two(GetHours()); break;
      case 'M': out += two(GetMinutes()); break;
      case 'S': out += two(GetSeconds()); break;
      case '%': out += '%'; break;
      default: out += '%'; out += *p;
    }
  }
  return CString(out);
}

// -------------------------------------------------------------------- CTime

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) : m_time(-1) {
  // The month test must come before the day test, whose table lookup relies on it. Returning early
  // leaves m_time at -1, the same value mktime returns on failure, so both count as the invalid
  // time.
  if (nYear < 1900 || nYear > 3000 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > days_in_month(nYear, nMonth) ||
      nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
    return;
  }
  struct tm tm {};
  tm.tm_year = nYear - 1900;
  tm.tm_mon = nMonth - 1;
  tm.tm_mday = nDay;
  tm.tm_hour = nHour;
  tm.tm_min = nMin;
  tm.tm_sec = nSec;
  tm.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
  m_time = std::mktime(&tm);
}

// The clock runs while the mutex is held, so an installed clock must not call this method or
// set_current_time_source: the mutex is not recursive.
CTime CTime::GetCurrentTime() {
  std::lock_guard<std::mutex> lock(clock_mutex());
  const auto& source = clock_source();
  return CTime(source ? source() : std::time(nullptr));
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (!ptm || !IsValidTime(m_time)) return nullptr;
  return localtime_r(&m_time, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (!ptm || !IsValidTime(m_time)) return nullptr;
  return gmtime_r(&m_time, ptm);
}

// Defines one getter per use; expr reads the local variable tm, so that name must match in the
// uses below.
#define AFX_TIME_PART_(name, expr)  \
  int CTime::name() const {         \
    struct tm tm;                   \
    if (!GetLocalTm(&tm)) return 0; \
    return expr;                    \
  }
AFX_TIME_PART_(GetYear, tm.tm_year + 1900)
AFX_TIME_PART_(GetMonth, tm.tm_mon + 1)
AFX_TIME_PART_(GetDay, tm.tm_mday)
AFX_TIME_PART_(GetHour, tm.tm_hour)
AFX_TIME_PART_(GetMinute, tm.tm_min)
AFX_TIME_PART_(GetSecond, tm.tm_sec)
AFX_TIME_PART_(GetDayOfWeek, tm.tm_wday + 1)
#undef AFX_TIME_PART_

CString CTime::Format(LPCSTR pszFormat) const {
  struct tm tm;
  if (!GetLocalTm(&tm)) return CString();
  return CString(format_tm(pszFormat ? pszFormat : "", tm));
}

CString CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm tm;
  if (!GetGmtTm(&tm)) return CString();
  return CString(format_tm(pszFormat ? pszFormat : "", tm));
}

void afx::set_current_time_source(std::function<time_t()> clock) {
  std::lock_guard<std::mutex> lock(clock_mutex());
  clock_source() = std::move(clock);
}
