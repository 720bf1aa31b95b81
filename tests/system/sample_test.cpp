// The README's sample company in every edition: valued from March 1 to
// March 28, the valuation removed after March 14, valued to the 28th again,
// then removed wholly. Each removal leaves the books it promises: those of a
// valuation up to the 14th, then those of the sample before any valuation.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "Strikel/strikeldoc.h"
#include "tests/support/testenv.h"
#include "tests/system/system_books.h"

namespace {

// The day before the start, then every day of the valued period.
std::vector<std::string> Days() {
  std::vector<std::string> days = {"2024-02-29"};
  char text[16];
  for (int d = 1; d <= 28; ++d) {
    snprintf(text, sizeof text, "2024-03-%02d", d);
    days.push_back(text);
  }
  return days;
}

std::string Sample(const testenv::ScopedEnv& env, const std::string& name) {
  return testcompany::make_company(env, name, testenv::read_file(SAMPLE_COMPANY));
}

// A valuation session: from March 1 on a file never valued, up to the day.
void Value(const std::string& qbw, const char* edition, int upToDay) {
  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition(edition);
  doc->m_strPath = qbw.c_str();
  doc->m_strTitle = "sample";
  ASSERT_EQ(1, doc->OpenCompanyFile(qbw.c_str())) << doc->m_strError;
  if (doc->m_pStartDate == nullptr) {
    ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
    doc->m_pStartDate = new CTime(2024, 3, 1, 0, 0, 0);
    ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  }
  const CTime upTo(2024, 3, upToDay, 23, 59, 59);
  EXPECT_TRUE(doc->Process(&upTo)) << doc->m_strError;
}

// A removal session: after the day, or wholly (day 0).
void Remove(const std::string& qbw, int afterDay) {
  CStrikelDoc doc;
  ASSERT_EQ(1, doc.OpenCompanyFile(qbw.c_str())) << doc.m_strError;
  const int done = afterDay > 0 ? doc.RemoveValuationAfter(CStrikelDoc::EndOfDay(CTime(2024, 3, afterDay, 12, 0, 0)))
                                : doc.RemoveAllValuation();
  EXPECT_EQ(1, done) << doc.m_strError;
}

}  // namespace

TEST(SampleCompany, ValuedToThe28thThenRemovedAfterThe14thAndWhollyInEveryEdition) {
  testenv::ScopedEnv env;
  const std::vector<std::string> days = Days();
  const systest::Books original = systest::ReadBooks(Sample(env, "original"), days);
  for (const char* edition : {"QB_Pro", "QB_Premier", "QBES"}) {
    SCOPED_TRACE(edition);
    const std::string upTo14 = Sample(env, std::string("to14") + edition);
    Value(upTo14, edition, 14);
    const systest::Books valued14 = systest::ReadBooks(upTo14, days);

    const std::string qbw = Sample(env, edition);
    Value(qbw, edition, 28);
    const systest::Books valued28 = systest::ReadBooks(qbw, days);
    EXPECT_FALSE(valued28.adjustments.empty());
    EXPECT_NE(original.valuation, valued28.valuation);

    // After the 14th: the books of a valuation up to the 14th (the builds
    // after it keep the values stored on them until they are valued again).
    Remove(qbw, 14);
    const systest::Books removed14 = systest::ReadBooks(qbw, days);
    EXPECT_EQ(valued14.valuation, removed14.valuation) << systest::Difference(valued14, removed14);
    EXPECT_EQ(valued14.adjustments, removed14.adjustments) << systest::Difference(valued14, removed14);
    EXPECT_EQ(valued14.progress.at("LastUpToDate"), removed14.progress.at("LastUpToDate"));
    EXPECT_EQ(valued14.progress.at("StartDate"), removed14.progress.at("StartDate"));

    // Valued again to the 28th: the books of the first valuation.
    Value(qbw, edition, 28);
    const systest::Books again = systest::ReadBooks(qbw, days);
    EXPECT_EQ(valued28.valuation, again.valuation) << systest::Difference(valued28, again);
    EXPECT_EQ(valued28.adjustments, again.adjustments) << systest::Difference(valued28, again);
    EXPECT_EQ(valued28.buildValues, again.buildValues);

    // Wholly: QuickBooks' own books of the sample, nothing of ours posted
    // and the progress reset.
    Remove(qbw, 0);
    const systest::Books removed = systest::ReadBooks(qbw, days);
    EXPECT_EQ(original.valuation, removed.valuation) << systest::Difference(original, removed);
    EXPECT_TRUE(removed.adjustments.empty()) << systest::Describe(removed);
    // (a shared open also leaves the mark of its last run)
    for (const char* name : {"LastExecTime", "LastUpToDate", "StartDate"})
      EXPECT_EQ("0", removed.progress.at(name)) << name;
  }
}
