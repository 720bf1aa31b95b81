// Attributes written into request start tags, and their getters.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"

TEST(QbAttrList, WritesABlankBeforeEveryAttribute) {
  CQbAttrList list;
  EXPECT_STREQ("", list.ToXml());
  EXPECT_EQ(0, list.Add("iterator", "Continue"));
  EXPECT_EQ(1, list.Add("iteratorID", "{a&b}"));
  EXPECT_STREQ(" iterator=\"Continue\" iteratorID=\"{a&amp;b}\"", list.ToXml());
  EXPECT_STREQ("<iterator>Continue</iterator><iteratorID>{a&amp;b}</iteratorID>", list.ToElementsXml());

  CQbAttr quoted("v", "say \"hi\" <now>");
  EXPECT_STREQ("v=\"say &quot;hi&quot; &lt;now&gt;\"", quoted.ToXml());
  // A reader turns tab, line feed and carriage return written raw into
  // spaces; as references they stay what they were. An element keeps them.
  CQbAttr spaced("v", "a\tb\nc\rd");
  EXPECT_STREQ("v=\"a&#9;b&#10;c&#13;d\"", spaced.ToXml());
  EXPECT_STREQ("<v>a\tb\nc\rd</v>", spaced.ToElementXml());
  EXPECT_STREQ("500", CQbAttr("MaxReturned", 500).GetValue());

  std::unique_ptr<CQbAttrList> copy(list.Clone());
  EXPECT_STREQ(list.ToXml(), copy->ToXml());
}

TEST(QbAttrList, MissingAttributesGiveTheNothingValues) {
  testenv::ScopedEnv env;
  CQbAttrList list;
  list.Add("iteratorID", "abc");
  list.Add("iteratorRemainingCount", "700");
  list.Add("iteratorRemainingCount", "1");  // repeated names: the first wins
  EXPECT_EQ(700, list.GetInt("iteratorRemainingCount"));
  EXPECT_FLOAT_EQ(700.0f, list.GetFloat("iteratorRemainingCount"));
  EXPECT_EQ(0, list.GetInt("iteratorID"));
  EXPECT_STREQ("", list.GetString("retCount"));
  EXPECT_EQ(-1, list.GetInt("retCount"));
  EXPECT_FLOAT_EQ(-1.0f, list.GetFloat("retCount"));
  EXPECT_EQ(nullptr, list.GetDate("retCount"));
  EXPECT_EQ(nullptr, list.GetDateTime("retCount"));
  EXPECT_EQ(nullptr, list.Find("iteratorid"));  // names match case-sensitively
}

TEST(QbAttr, DatesNeedNoZoneOrTime) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  struct {
    const char* value;
    const char* dateTime;
    const char* date;
  } const cases[] = {
      {"2011-01-25", "2011-01-25 00:00:00", "2011-01-25 00:00:00"},  // midnight, no minimum length
      {"2011-01-25T06:35:38", "2011-01-25 06:35:38", "2011-01-25 00:00:00"},
      {"2011-07-25T06:35:38+09:00", "2011-07-25 06:35:38", "2011-07-25 00:00:00"},  // suffix ignored
      {"2011-01", "null", "null"},                                                  // too short for a date
      {"2011-02-29", "null", "null"},                                               // no such day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CQbAttr attr("when", c.value);
    std::unique_ptr<CTime> dt(attr.GetDateTime());
    std::unique_ptr<CTime> d(attr.GetDate());
    EXPECT_EQ(c.dateTime, local_parts(dt.get()));
    EXPECT_EQ(c.date, local_parts(d.get()));
  }
  CTime when(2011, 3, 2, 1, 2, 3, -1);
  CQbAttrList list;
  list.Add("d", when, FALSE);
  list.Add("t", when, TRUE);
  EXPECT_STREQ(" d=\"2011-03-02\" t=\"2011-03-02T01:02:03\"", list.ToXml());
}
