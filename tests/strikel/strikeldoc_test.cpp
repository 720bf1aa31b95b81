// The removal worker on its own against the stand-in QuickBooks: how the
// stored progress reads back, the day functions, and opens that fail.
#include "Strikel/strikeldoc.h"
#include "tests/support/company.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testcompany::make_company;

// Daylight time starts on the second Sunday of March and ends on the first Sunday of November, so
// in 2010 March 14 lasts 23 hours and November 7 lasts 25. The clock-change cases below depend on
// these dates.
const char kZone[] = "EST5EDT,M3.2.0,M11.1.0";

// A null text leaves the whole element out, which is not the same as storing "0": the first stands
// for a value that was never written, the second for one that was reset.
std::string value(const char* name, const char* text) {
  if (text == nullptr) return "";
  return std::string("<DataExtRet><OwnerID>") + testcompany::kOwner + "</OwnerID><DataExtName>" + name +
         "</DataExtName><DataExtValue>" + text + "</DataExtValue></DataExtRet>";
}

std::string definition(const char* name) {
  return std::string("<DataExtDefRet><OwnerID>") + testcompany::kOwner + "</OwnerID><DataExtName>" + name +
         "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Company</AssignToObject>"
         "</DataExtDefRet>";
}

// A company whose stored progress holds the given texts (null: no value).
std::string company(const char* start, const char* upTo, const std::string& standIn = "") {
  // LastExecTime takes the start text too, so a null start leaves out both values. The three
  // definitions are written in every case, even when no value goes with them.
  return "<Company>" + standIn + "<CompanyRet><CompanyName>Corner Shop</CompanyName>" + value("StartDate", start) +
         value("LastExecTime", start) + value("LastUpToDate", upTo) + "</CompanyRet>" + definition("StartDate") +
         definition("LastExecTime") + definition("LastUpToDate") + "</Company>";
}

// Takes a pointer because the document holds null for a date it does not have; "none" keeps that
// case comparable as text. A four-digit year gives 19 characters, well within the buffer.
std::string describe(const CTime* t) {
  if (t == nullptr) return "none";
  char text[32];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->GetYear(), t->GetMonth(), t->GetDay(), t->GetHour(),
           t->GetMinute(), t->GetSecond());
  return text;
}

TEST(StrikelDoc, StoredProgressReadsBackAsTheValuedPeriod) {
  // Set before any time is built or read back, since the expected texts are local times in this
  // zone.
  testenv::ScopedEnv env(kZone);
  struct Case {
    const char* what;
    const char* start;
    const char* upTo;
    const char* startRead;
    const char* upToRead;
  } const cases[] = {
      {"a valued period; the up-to day moves to its last second", "2010-03-01T00:00:00-05:00",
       "2010-03-31T12:00:00-05:00", "2010-03-01 00:00:00", "2010-03-31 23:59:59"},
      {"valued up to the start day itself", "2010-03-01T00:00:00-05:00", "2010-03-01T23:59:59-05:00",
       "2010-03-01 00:00:00", "2010-03-01 23:59:59"},
      {"started, nothing valued yet: the day before the start", "2010-03-01T00:00:00-05:00",
       "2010-02-28T23:59:59-05:00", "2010-03-01 00:00:00", "none"},
      {"after a full removal", "0", "0", "none", "none"},
      {"never valued: no values at all", nullptr, nullptr, "none", "none"},
      {"a start date alone", "2010-03-01T00:00:00-05:00", nullptr, "2010-03-01 00:00:00", "none"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = make_company(env, "progress" + std::to_string(++n), company(c.start, c.upTo));
    CStrikelDoc doc;
    // Stops the test on a failed open, because the lines below go through m_pCompany.
    ASSERT_EQ(1, doc.OpenCompanyFile(path.c_str())) << doc.m_strError;
    EXPECT_EQ("", std::string(doc.m_strError));
    EXPECT_EQ("Corner Shop", std::string(doc.m_pCompany->GetString("CompanyName")));
    EXPECT_EQ(c.startRead, describe(doc.m_pStartDate));
    // An up-to day before the start counts as no valued day: February 28 23:59:59 against a start
    // of March 1 00:00:00 gives "none", while March 1 23:59:59 is kept.
    EXPECT_EQ(c.upToRead, describe(doc.m_pLastUpToDate));
  }
}

TEST(StrikelDoc, DayFunctionsKeepToTheCalendarAcrossClockChanges) {
  testenv::ScopedEnv env(kZone);
  struct Case {
    const char* what;
    int y, m, d, hh, mm, ss;
    const char* end;
    const char* next;
  } const cases[] = {
      {"the first second of a day", 2010, 6, 10, 0, 0, 0, "2010-06-10 23:59:59", "2010-06-11 23:59:59"},
      {"already the last second", 2010, 6, 10, 23, 59, 59, "2010-06-10 23:59:59", "2010-06-11 23:59:59"},
      {"before the clocks go forward", 2010, 3, 13, 23, 59, 59, "2010-03-13 23:59:59", "2010-03-14 23:59:59"},
      {"before the clocks go back", 2010, 11, 6, 23, 59, 59, "2010-11-06 23:59:59", "2010-11-07 23:59:59"},
      {"the end of a year", 2010, 12, 31, 8, 0, 0, "2010-12-31 23:59:59", "2011-01-01 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The -1 leaves it to the runtime to decide whether daylight time applies on that date.
    CTime t(c.y, c.m, c.d, c.hh, c.mm, c.ss, -1);
    CTime end = CStrikelDoc::EndOfDay(t);
    // NextDay is given the last second of a day and must return the last second of the following
    // one. Adding 24 hours would miss it: from March 13 23:59:59 it gives March 15 00:59:59, and
    // from November 6 23:59:59 it gives November 7 22:59:59.
    CTime next = CStrikelDoc::NextDay(end);
    EXPECT_EQ(c.end, describe(&end));
    EXPECT_EQ(c.next, describe(&next));
  }
}

TEST(StrikelDoc, FailedOpensLeaveTheirReason) {
  testenv::ScopedEnv env(kZone);
  struct Case {
    const char* what;
    std::string standIn;
    bool connected;  // a connection is left
    bool message;    // m_strError holds a text
  } const cases[] = {
      // The removal always asks for single-user mode.
      {"QuickBooks has the file open in multi-user mode",
       "<StandIn><QuickBooksMode>MultiUser</QuickBooksMode></StandIn>", false, true},
      {"QuickBooks refuses the company query",
       "<StandIn><Fault requestName=\"CompanyQueryRq\" statusCode=\"3250\" statusMessage=\"Not available.\"/>"
       "</StandIn>",
       true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string valued = make_company(env, "valued" + std::to_string(++n),
                                            company("2010-03-01T00:00:00-05:00", "2010-03-31T23:59:59-05:00"));
    const std::string path = make_company(env, "failed" + std::to_string(n),
                                          company("2010-03-01T00:00:00-05:00", "2010-03-31T23:59:59-05:00", c.standIn));
    // The dates of the file opened before must not pass for this one's.
    CStrikelDoc doc;
    // The same document opens both files, so it holds real dates when the second open fails. With
    // a fresh document the null checks below would pass without proving anything.
    ASSERT_EQ(1, doc.OpenCompanyFile(valued.c_str())) << doc.m_strError;
    ASSERT_NE(nullptr, doc.m_pLastUpToDate);
    EXPECT_EQ(0, doc.OpenCompanyFile(path.c_str()));
    // The two failures differ in what they leave: the multi-user one has a text and no connection,
    // the refused query a connection and no text. A caller therefore cannot tell a failed open
    // from m_strError alone, only from the returned 0.
    EXPECT_EQ(c.connected, doc.m_pConnection != nullptr);
    EXPECT_EQ(c.message, !doc.m_strError.IsEmpty()) << doc.m_strError;
    EXPECT_EQ(nullptr, doc.m_pStartDate);
    EXPECT_EQ(nullptr, doc.m_pLastUpToDate);
  }
  // Without an open file nothing is sent and nothing breaks.
  CStrikelDoc doc;
  // This document has never opened a file, so both removals must return 0, the same result a
  // failed open gives.
  EXPECT_EQ(0, doc.RemoveAllValuation());
  EXPECT_EQ(0, doc.RemoveValuationAfter(CTime(2010, 3, 10, 23, 59, 59, -1)));
}

}  // namespace
