// The library's exception and its value conversions: names, dates in both
// directions with the zone suffix, amounts and escaping.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"

namespace {

std::unique_ptr<CTime> local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return std::make_unique<CTime>(y, mo, d, h, mi, s, -1);
}

}  // namespace

TEST(QbException, CopyKeepsTheMessageWithItsLineBreaks) {
  CString caught;
  try {
    throw CQbException("Error during parsing: 'x'\nException message is:  \nbad\n");
  } catch (CQbException e) {
    CQbException copy(e);
    caught = copy.GetErrorMessage();
  }
  EXPECT_STREQ("Error during parsing: 'x'\nException message is:  \nbad\n", caught);
  EXPECT_STREQ("", CQbException("").GetErrorMessage());
}

TEST(QbNames, SuffixesAreAddedAndStripped) {
  EXPECT_STREQ("Ret", MakeRetName(""));
  EXPECT_STREQ("ItemInventoryRet", MakeRetName("ItemInventory"));
  EXPECT_STREQ("InvoiceMod", MakeModName("Invoice"));
  EXPECT_STREQ("DataExtDefAdd", MakeAddName("DataExtDef"));
  EXPECT_STREQ("ItemQueryRq", MakeQueryRqName("Item"));
  EXPECT_STREQ("InvoiceModRq", MakeModRqName("Invoice"));
  EXPECT_STREQ("DataExtAddRq", MakeAddRqName("DataExt"));

  EXPECT_STREQ("Company", StripRetName("CompanyRet"));
  EXPECT_STREQ("", StripRetName("Ab"));
  EXPECT_STREQ("", StripRetName("Ret"));
  EXPECT_STREQ("Invo", StripRetName("Invoice"));  // the ending is not checked
}

TEST(QbEscape, ReplacesTheFiveCharactersAmpersandFirst) {
  struct {
    const char* text;
    const char* escaped;
  } const cases[] = {
      {"a&b'c\"d<e>f", "a&amp;b&apos;c&quot;d&lt;e&gt;f"},  // all five
      {"&lt;", "&amp;lt;"},                                 // an entity already there is escaped again
      {"\"\"", "&quot;&quot;"},                             // every occurrence
      {"<&>", "&lt;&amp;&gt;"},                             // inserted ampersands are not escaped twice
      {"Bolt M4, 10 mm", "Bolt M4, 10 mm"},                 // nothing to do
      {"", ""},
      {"Caf\xc3\xa9 <M\xc3\xbcller>", "Caf\xc3\xa9 &lt;M\xc3\xbcller&gt;"},  // UTF-8 passes unchanged
      {"tab\there\nline", "tab\there\nline"},                                // control characters pass
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.escaped, EscapeXml(c.text));
  }
}

TEST(QbAmount, TwoDecimalsWithoutSeparators) {
  EXPECT_STREQ("1234.50", FormatAmount(1234.5f));
  EXPECT_STREQ("0.00", FormatAmount(0.0f));
  EXPECT_STREQ("-17.25", FormatAmount(-17.25f));
  EXPECT_STREQ("1234567.00", FormatAmount(1234567.0f));
  EXPECT_FLOAT_EQ(2.5f, TextToFloat("2.5"));
  EXPECT_FLOAT_EQ(0.0f, TextToFloat("abc"));
  EXPECT_FLOAT_EQ(12.0f, TextToFloat("12abc"));
}

TEST(QbDates, NullFormatsAsZero) {
  testenv::ScopedEnv env;
  EXPECT_STREQ("0", FormatQbDate(nullptr));
  EXPECT_STREQ("0", FormatQbDateTime(nullptr));
  auto day = local(2011, 1, 5, 13, 4, 5);
  EXPECT_STREQ("2011-01-05", FormatQbDate(day.get()));
}

// The suffix is the zone's standard offset, never the daylight one: that is
// what existing company files hold.
TEST(QbDates, ZonedDateTimeCarriesTheStandardOffset) {
  struct {
    const char* tz;
    int month, day;
    const char* text;
  } const cases[] = {
      {"IST-5:30", 12, 31, "2010-12-31T23:59:59+05:30"},                   // east, half hour
      {"EST5EDT,M3.2.0,M11.1.0", 12, 31, "2010-12-31T23:59:59-05:00"},     // west, winter
      {"EST5EDT,M3.2.0,M11.1.0", 7, 15, "2010-07-15T23:59:59-05:00"},      // west, summer: still -05:00
      {"CET-1CEST,M3.5.0,M10.5.0/3", 7, 15, "2010-07-15T23:59:59+01:00"},  // east, summer
      {"UTC0", 12, 31, "2010-12-31T23:59:59+00:00"},                       // UTC counts as east
      {"NST3:30", 12, 31, "2010-12-31T23:59:59-03:30"},                    // west, half hour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    testenv::ScopedEnv env(c.tz);
    auto t = local(2010, c.month, c.day, 23, 59, 59);
    EXPECT_STREQ(c.text, FormatQbDateTime(t.get()));
  }
}

TEST(QbDates, ParsersNeedTheFullLengthAndIgnoreTheZone) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  struct {
    const char* text;
    const char* dateTime;  // ParseQbDateTime
    const char* date;      // ParseQbDate
  } const cases[] = {
      {"2011-01-25T06:35:38-05:00", "2011-01-25 06:35:38", "2011-01-25 00:00:00"},
      {"2011-01-25T06:35:38+09:00", "2011-01-25 06:35:38", "2011-01-25 00:00:00"},  // suffix ignored
      {"2011-07-04T23:59:59-05:00", "2011-07-04 23:59:59", "2011-07-04 00:00:00"},  // summer
      {"2011-01-25T06:35:38-05:0", "null", "2011-01-25 00:00:00"},                  // 24 characters
      {"2011-01-25T06:35:38", "null", "2011-01-25 00:00:00"},                       // no zone
      {"2011-01-25", "null", "2011-01-25 00:00:00"},
      {"2011-01-2", "null", "null"},  // 9 characters
      {"0", "null", "null"},          // stored "no date"
      {"", "null", "null"},
      // Parts that make no calendar date give no date rather than another day.
      {"2011-13-01", "null", "null"},
      {"2011-02-30T00:00:00-05:00", "null", "null"},
      {"yyyy-mm-ddThh:mm:ss+00:00", "null", "null"},
      {"2011-01-25T25:00:00-05:00", "null", "2011-01-25 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<CTime> dt(ParseQbDateTime(c.text));
    std::unique_ptr<CTime> d(ParseQbDate(c.text));
    EXPECT_EQ(c.dateTime, local_parts(dt.get()));
    EXPECT_EQ(c.date, local_parts(d.get()));
  }
}

TEST(QbDates, ZonedTextReadsBackAsTheSameLocalTime) {
  testenv::ScopedEnv env("IST-5:30");
  auto t = local(2012, 3, 9, 23, 59, 59);
  std::unique_ptr<CTime> back(ParseQbDateTime(FormatQbDateTime(t.get())));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(t->GetTime(), back->GetTime());
}

// The days both programs walk: the next and the previous calendar day at its
// last second, also where the day between is 23 or 25 hours long, and the
// dates they show.
TEST(QbDays, StepsKeepToTheCalendarAcrossClockChanges) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  struct {
    const char* what;
    int y, m, d, hh;
    const char* previous;
    const char* next;
    const char* shown;
  } const cases[] = {
      {"an ordinary day", 2010, 6, 10, 0, "2010-06-09 23:59:59", "2010-06-11 23:59:59", "06/10/2010"},
      {"the day the clocks go forward", 2010, 3, 14, 23, "2010-03-13 23:59:59", "2010-03-15 23:59:59", "03/14/2010"},
      {"after the clocks went forward", 2010, 3, 15, 0, "2010-03-14 23:59:59", "2010-03-16 23:59:59", "03/15/2010"},
      {"the day the clocks go back", 2010, 11, 7, 0, "2010-11-06 23:59:59", "2010-11-08 23:59:59", "11/07/2010"},
      {"after the clocks went back", 2010, 11, 8, 23, "2010-11-07 23:59:59", "2010-11-09 23:59:59", "11/08/2010"},
      {"the first of a year", 2011, 1, 1, 12, "2010-12-31 23:59:59", "2011-01-02 23:59:59", "01/01/2011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = local(c.y, c.m, c.d, c.hh);
    EXPECT_STREQ(c.previous, QbPreviousDay(*t).Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_STREQ(c.next, QbNextDay(*t).Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_STREQ(c.shown, FormatShownDate(*t));
    EXPECT_STREQ(c.shown, FormatShownDate(QbStartOfDay(*t)));
    EXPECT_STREQ("00:00:00", QbStartOfDay(*t).Format("%H:%M:%S"));
    EXPECT_STREQ("23:59:59", QbEndOfDay(*t).Format("%H:%M:%S"));
  }
}

TEST(QbDays, TxnDateRangeNamesBothDaysWithoutTime) {
  CQbFieldList filter;
  filter.AddTxnDateRange(CTime(2010, 6, 11, 23, 59, 59, -1), CTime(2010, 6, 30, 0, 0, 0, -1));
  EXPECT_STREQ("<TxnDateRangeFilter><FromTxnDate>2010-06-11</FromTxnDate><ToTxnDate>2010-06-30</ToTxnDate>"
               "</TxnDateRangeFilter>",
               filter.ToXml());
}
