// The valuation document against the stand-in QuickBooks: opening company
// files in each edition, reading the stored progress back in each of its
// states, storing the start date and the valued days, the preferences, and
// the day boundaries across daylight-saving changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "qbstandin/company.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

const char kSingleUserText[] = "Please switch your QuickBooks application to single-user mode.\n"
                               "This is a requirement of this software application.";

const char kAssemblyWarning[] =
    "Assembly items are not supported in this edition and no calculation will be performed on them.  You can "
    "select to continue with this edition but calculation will only be performed on items other than the "
    "assembly item.";

// The accounts come first because the item refers to them by name. The text is passed as extra
// records to CompanyWithProgress, which by itself gives a company without assembly items.
const char kAssemblyItem[] =
    "  <AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>\n"
    "  <AccountRet><Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType></AccountRet>\n"
    "  <AccountRet><Name>Sales</Name><AccountType>Income</AccountType></AccountRet>\n"
    "  <ItemInventoryAssemblyRet><Name>Kit</Name>"
    "<IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
    "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
    "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef>"
    "</ItemInventoryAssemblyRet>\n";

class QuarnelDocTest : public ::testing::Test {
 protected:
  // The document is returned and the result of the open is left in opened_, so a test checks
  // opened_ right after the call. The edition is set before the open because the session mode and
  // the assembly warning depend on it.
  std::unique_ptr<CQuarnelDoc> Open(const std::string& qbw, const char* edition = "QB_Pro") {
    auto doc = std::make_unique<CQuarnelDoc>();
    doc->SetEdition(edition);
    doc->m_strPath = qbw.c_str();
    opened_ = doc->OpenCompanyFile(qbw.c_str());
    return doc;
  }

  testenv::ScopedEnv env_;
  int opened_ = 0;
};

}  // namespace

TEST_F(QuarnelDocTest, ReadsEachStateOfTheStoredProgress) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> values;
    const char* start;  // expected m_pStartDate
    const char* upTo;   // expected m_pLastUpToDate
    int noStartDate;
  };
  const Case cases[] = {
      // never valued: no values at all
      {"never valued", {}, "none", "none", 1},
      // started: the up-to date is the end of the day before the start
      {"started",
       {{"StartDate", "2011-01-01T00:00:00+00:00"},
        {"LastExecTime", "2011-02-03T10:20:30+00:00"},
        {"LastUpToDate", "2010-12-31T23:59:59+00:00"}},
       "2011-01-01 00:00:00",
       "none",
       0},
      // an up-to day equal to the start day stays, moved to its last second
      {"valued on the start day",
       {{"StartDate", "2011-01-01T00:00:00+00:00"}, {"LastUpToDate", "2011-01-01T08:00:00+00:00"}},
       "2011-01-01 00:00:00",
       "2011-01-01 23:59:59",
       0},
      // valued for some days
      {"valued",
       {{"StartDate", "2011-01-01T00:00:00+00:00"}, {"LastUpToDate", "2011-03-10T23:59:59+00:00"}},
       "2011-01-01 00:00:00",
       "2011-03-10 23:59:59",
       0},
      // after a full removal: "0" everywhere, but the values exist
      {"removed", {{"StartDate", "0"}, {"LastExecTime", "0"}, {"LastUpToDate", "0"}}, "none", "none", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string qbw =
        testcompany::make_company(env_, "progress" + std::to_string(n++), quarneltest::company_with_progress(c.values));
    auto doc = Open(qbw, "QB_Premier");
    ASSERT_EQ(1, opened_) << doc->m_strError;
    EXPECT_EQ(c.start, quarneltest::shown(doc->m_pStartDate));
    EXPECT_EQ(c.upTo, quarneltest::shown(doc->m_pLastUpToDate));
    EXPECT_EQ(c.noStartDate, doc->m_bNoStartDate);
    EXPECT_STREQ("Progress Books", doc->m_pCompany->GetString("CompanyName"));
  }
}

TEST_F(QuarnelDocTest, FirstValuationStoresStartAndDayBeforeThenModifies) {
  const std::string qbw = testcompany::make_company(env_, "fresh", quarneltest::company_with_progress({}));
  {
    auto doc = Open(qbw);
    ASSERT_EQ(1, opened_) << doc->m_strError;
    ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
    doc->m_pStartDate = new CTime(2011, 1, 5, 0, 0, 0);
    ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  }
  auto stored = testcompany::progress(qbw);
  EXPECT_EQ("2011-01-05T00:00:00+00:00", stored["StartDate"]);
  EXPECT_EQ("2011-01-04T23:59:59+00:00", stored["LastUpToDate"]);
  EXPECT_EQ(25u, stored["LastExecTime"].size()) << stored["LastExecTime"];

  // reopened: started, nothing valued; storing a day modifies the value
  {
    auto doc = Open(qbw);
    ASSERT_EQ(1, opened_) << doc->m_strError;
    EXPECT_EQ("2011-01-05 00:00:00", quarneltest::shown(doc->m_pStartDate));
    EXPECT_EQ("none", quarneltest::shown(doc->m_pLastUpToDate));
    EXPECT_EQ(0, doc->SaveUpToDate());  // nothing to store yet
    doc->m_pLastUpToDate = new CTime(2011, 1, 7, 23, 59, 59);
    ASSERT_EQ(1, doc->SaveUpToDate()) << doc->m_strError;
  }
  EXPECT_EQ("2011-01-07T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
  auto doc = Open(qbw);
  EXPECT_EQ("2011-01-07 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));
}

// A start whose storing failed after "StartDate" leaves the file with some
// of the three values; the next store adds those missing and modifies those
// held, and later stores modify them all.
TEST_F(QuarnelDocTest, PartlyStoredStartIsCompletedByTheNextStore) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> held;
    bool storeStart;  // the dialog stores the start again, else valued days
    const char* lastUpTo;
  };
  const Case cases[] = {
      // "LastExecTime" refused, start chosen again in the same session
      {"start only, start stored again",
       {{"StartDate", "2011-01-05T00:00:00+00:00"}},
       true,
       "2011-01-04T23:59:59+00:00"},
      // "LastUpToDate" refused
      {"no last day, start stored again",
       {{"StartDate", "2011-01-05T00:00:00+00:00"}, {"LastExecTime", "2011-01-05T09:00:00+00:00"}},
       true,
       "2011-01-04T23:59:59+00:00"},
      // reopened: taken as started, the first valued day stored
      {"start only, days stored", {{"StartDate", "2011-01-05T00:00:00+00:00"}}, false, "2011-01-07T23:59:59+00:00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string qbw =
        testcompany::make_company(env_, "partly" + std::to_string(n++), quarneltest::company_with_progress(c.held));
    {
      auto doc = Open(qbw);
      ASSERT_EQ(1, opened_) << doc->m_strError;
      EXPECT_EQ(0, doc->m_bNoStartDate);
      if (c.storeStart) {
        delete doc->m_pStartDate;
        doc->m_pStartDate = new CTime(2011, 1, 5, 0, 0, 0);
        ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
        ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;  // now a modify of all
      } else {
        doc->m_pLastUpToDate = new CTime(2011, 1, 6, 23, 59, 59);
        ASSERT_EQ(1, doc->SaveUpToDate()) << doc->m_strError;
        *doc->m_pLastUpToDate = CTime(2011, 1, 7, 23, 59, 59);
        ASSERT_EQ(1, doc->SaveUpToDate()) << doc->m_strError;  // now a modify
      }
    }
    auto stored = testcompany::progress(qbw);
    EXPECT_EQ("2011-01-05T00:00:00+00:00", stored["StartDate"]);
    EXPECT_EQ(25u, stored["LastExecTime"].size()) << stored["LastExecTime"];
    EXPECT_EQ(c.lastUpTo, stored["LastUpToDate"]);
  }
}

TEST_F(QuarnelDocTest, DefinesEachDataExtensionOnce) {
  const std::string qbw = testcompany::make_company(env_, "defs", quarneltest::company_with_progress({}));
  auto doc = Open(qbw);
  ASSERT_EQ(1, opened_) << doc->m_strError;
  // the three company definitions exist already; a second call adds nothing
  ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
  ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
  doc.reset();
  qbstandin::CompanyFile file(qbw);
  std::map<std::string, std::string> defs;
  for (const auto& d : file.data_ext_defs())
    if (d.owner_id == QB_OWNER_ID) defs[d.name] = d.type + " " + (d.assign_to.empty() ? "" : d.assign_to[0]);
  const std::map<std::string, std::string> expected = {{"BuildValue", "STR255TYPE BuildAssembly"},
                                                       {"LastExecTime", "STR255TYPE Company"},
                                                       {"LastUpToDate", "STR255TYPE Company"},
                                                       {"StartDate", "STR255TYPE Company"}};
  EXPECT_EQ(expected, defs);
}

TEST_F(QuarnelDocTest, StartAfterFullRemovalModifiesAndLeavesUpToDate) {
  const std::string qbw = testcompany::make_company(
      env_, "removed",
      quarneltest::company_with_progress({{"StartDate", "0"}, {"LastExecTime", "0"}, {"LastUpToDate", "0"}}));
  {
    auto doc = Open(qbw);
    ASSERT_EQ(1, opened_) << doc->m_strError;
    ASSERT_EQ(0, doc->m_bNoStartDate);
    doc->m_pStartDate = new CTime(2012, 6, 1, 0, 0, 0);
    ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  }
  auto stored = testcompany::progress(qbw);
  EXPECT_EQ("2012-06-01T00:00:00+00:00", stored["StartDate"]);
  EXPECT_NE("0", stored["LastExecTime"]);
  EXPECT_EQ("0", stored["LastUpToDate"]);
}

TEST_F(QuarnelDocTest, OnlyAnErrorStatusFailsAStore) {
  struct Case {
    const char* fault;  // QuickBooks' answer to every value modify
    int saved;
    const char* error;
  };
  const Case cases[] = {
      // refused: the stored day stays the one before
      {"statusCode=\"3120\" statusMessage=\"Object not found.\"", 0, "Object not found."},
      // a warning: QuickBooks processed the request
      {"statusCode=\"530\" statusMessage=\"The field is not supported.\"", 1, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string qbw = testcompany::make_company(
        env_, "answer" + std::to_string(n++),
        quarneltest::company_with_progress(
            {{"StartDate", "2011-01-01T00:00:00+00:00"}, {"LastUpToDate", "2010-12-31T23:59:59+00:00"}},
            std::string("  <StandIn><Fault requestName=\"DataExtModRq\" ") + c.fault + "/></StandIn>\n"));
    auto doc = Open(qbw);
    ASSERT_EQ(1, opened_) << doc->m_strError;
    doc->m_pLastUpToDate = new CTime(2011, 1, 1, 23, 59, 59);
    EXPECT_EQ(c.saved, doc->SaveUpToDate());
    EXPECT_STREQ(c.error, doc->m_strError);
    EXPECT_EQ(c.saved, doc->SaveStartDate());
    EXPECT_STREQ(c.error, doc->m_strError);
    doc.reset();
    // the stand-in answers with the status alone and stores nothing
    EXPECT_EQ("2010-12-31T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
  }
}

TEST_F(QuarnelDocTest, DayBeforeTheStartKeepsToTheCalendarAcrossClockChanges) {
  env_.set_zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    const char* what;
    int month, day;
    const char *start, *upTo;
  };
  const Case cases[] = {
      // the start day has 25 hours: 24 hours back from its end is still on it
      {"fall back", 11, 7, "2010-11-07T00:00:00-05:00", "2010-11-06T23:59:59-05:00"},
      // the start day has 23 hours
      {"spring forward", 3, 14, "2010-03-14T00:00:00-05:00", "2010-03-13T23:59:59-05:00"},
      // summer time: the offset stays the standard one
      {"summer", 7, 1, "2010-07-01T00:00:00-05:00", "2010-06-30T23:59:59-05:00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string qbw =
        testcompany::make_company(env_, "dst" + std::to_string(n++), quarneltest::company_with_progress({}));
    {
      auto doc = Open(qbw);
      ASSERT_EQ(1, opened_) << doc->m_strError;
      doc->m_pStartDate = new CTime(2010, c.month, c.day, 0, 0, 0);
      ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
    }
    auto stored = testcompany::progress(qbw);
    EXPECT_EQ(c.start, stored["StartDate"]);
    EXPECT_EQ(c.upTo, stored["LastUpToDate"]);
    // and it reads back as nothing valued yet
    auto doc = Open(qbw);
    EXPECT_EQ("none", quarneltest::shown(doc->m_pLastUpToDate));
  }
}

TEST_F(QuarnelDocTest, SessionModeFollowsTheEdition) {
  const std::string shared =
      testcompany::make_company(env_, "shared", testcompany::fixture("open_in_multi_user_mode.xml"));
  struct Case {
    const char* edition;
    int opened;
    const char* error;
  };
  const Case cases[] = {
      {"QB_Pro", 0, kSingleUserText},
      {"", 0, kSingleUserText},
      {"QB_Premier", 0, kSingleUserText},
      // any mode: QuickBooks keeps the file in multi-user mode
      {"QBES", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    auto doc = Open(shared, c.edition);
    EXPECT_EQ(c.opened, opened_);
    EXPECT_STREQ(c.error, doc->m_strError);
    EXPECT_EQ(c.opened == 1, doc->m_pConnection != nullptr);
  }
}

TEST_F(QuarnelDocTest, OtherOpenFailuresShowTheLibraryMessage) {
  for (const char* edition : {"QB_Pro", "QBES"}) {
    SCOPED_TRACE(edition);
    auto doc = Open(env_.path("missing.qbw"), edition);
    EXPECT_EQ(0, opened_);
    EXPECT_EQ(nullptr, doc->m_pConnection);
    // The wording belongs to the library, so the test only asks that there is a text and that it
    // is not the single-user one, in either session mode.
    EXPECT_FALSE(doc->m_strError.IsEmpty());
    EXPECT_STRNE(kSingleUserText, doc->m_strError);
  }
}

TEST_F(QuarnelDocTest, ReopenReplacesConnectionAndPreferences) {
  const std::string multi = testcompany::make_company(
      env_, "multi",
      "<Company><CompanyRet><CompanyName>World Books</CompanyName></CompanyRet>"
      "<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
      "<HomeCurrencyRef><ListID>80000068-1</ListID><FullName>US Dollar</FullName></HomeCurrencyRef>"
      "</MultiCurrencyPreferences></PreferencesRet></Company>");
  const std::string plain = testcompany::make_company(env_, "plain", quarneltest::company_with_progress({}));

  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition("QB_Premier");
  ASSERT_EQ(1, doc->OpenCompanyFile(multi.c_str())) << doc->m_strError;
  EXPECT_EQ(1, doc->m_bMultiCurrency);
  EXPECT_STREQ("80000068-1", doc->m_strHomeCurrency);
  // the single-user session of the first file must be gone, or this open
  // of the same file would be refused
  ASSERT_EQ(1, doc->OpenCompanyFile(multi.c_str())) << doc->m_strError;
  ASSERT_EQ(1, doc->OpenCompanyFile(plain.c_str())) << doc->m_strError;
  EXPECT_EQ(0, doc->m_bMultiCurrency);
  EXPECT_STREQ("", doc->m_strHomeCurrency);
  EXPECT_STREQ("Progress Books", doc->m_pCompany->GetString("CompanyName"));
}

TEST_F(QuarnelDocTest, AssemblyWarningOnlyForProOnNeverValuedFiles) {
  const std::string fresh =
      testcompany::make_company(env_, "fresh", quarneltest::company_with_progress({}, kAssemblyItem));
  const std::string started = testcompany::make_company(
      env_, "started", quarneltest::company_with_progress({{"StartDate", "2011-01-01T00:00:00+00:00"}}, kAssemblyItem));
  const std::string noAssembly = testcompany::make_company(env_, "plain", quarneltest::company_with_progress({}));
  struct Case {
    const std::string* qbw;
    const char* edition;
    const char* error;
  };
  const Case cases[] = {
      {&fresh, "QB_Pro", kAssemblyWarning},
      {&fresh, "", kAssemblyWarning},
      {&fresh, "QB_Premier", ""},
      {&fresh, "QBES", ""},
      // an unknown edition values no assemblies, yet gets no warning
      {&fresh, "QB_Other", ""},
      {&started, "QB_Pro", ""},
      {&noAssembly, "QB_Pro", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.qbw + " " + c.edition);
    auto doc = Open(*c.qbw, c.edition);
    EXPECT_EQ(1, opened_);
    EXPECT_STREQ(c.error, doc->m_strError);
  }
}

TEST_F(QuarnelDocTest, RefusedAssemblyProbeOpensWithoutTheWarning) {
  // An edition without assemblies may refuse their query: there is nothing
  // to warn of, and the file must still open to be valued. A failure of the
  // connection itself (the probe is the fourth request) still fails it.
  struct Case {
    const char* fault;
    int opened;
    const char* error;
  };
  const Case cases[] = {
      {"<Fault requestName=\"ItemInventoryAssemblyQueryRq\" statusCode=\"3250\" "
       "statusMessage=\"This feature is not enabled or not available in this version of QuickBooks.\"/>",
       1, ""},
      {"<Fault request=\"4\" hresult=\"0x80040400\" description=\"Broken assembly query.\"/>", 0,
       "Failure in sending XML : Error = 80040400, Broken assembly query.\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string qbw = testcompany::make_company(
        env_, "probe" + std::to_string(n++),
        quarneltest::company_with_progress({}, std::string(kAssemblyItem) + "  <StandIn>" + c.fault + "</StandIn>\n"));
    auto doc = Open(qbw, "QB_Pro");
    EXPECT_EQ(c.opened, opened_);
    EXPECT_STREQ(c.error, doc->m_strError);
  }
}

TEST_F(QuarnelDocTest, FailedCompanyOrPreferencesQueryFailsTheOpen) {
  struct Case {
    const char* fault;
    const char* error;
  };
  const Case cases[] = {
      // no company record: failure without a text
      {"<Fault requestName=\"CompanyQueryRq\" statusCode=\"3250\" statusMessage=\"Not available.\"/>", ""},
      {"<Fault requestName=\"PreferencesQueryRq\" statusCode=\"3250\" statusMessage=\"Not available.\"/>",
       "Fail to retrieve the file configuration."},
      // the request processor fails the company query (the second request)
      {"<Fault request=\"2\" hresult=\"0x80040400\" description=\"Broken company query.\"/>",
       "Failure in sending XML : Error = 80040400, Broken company query.\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string qbw = testcompany::make_company(
        env_, "fault" + std::to_string(n++),
        quarneltest::company_with_progress({}, std::string("  <StandIn>") + c.fault + "</StandIn>\n"));
    auto doc = Open(qbw);
    EXPECT_EQ(0, opened_);
    EXPECT_STREQ(c.error, doc->m_strError);
    // the connection stays: the file was opened, its records were not read
    EXPECT_NE(nullptr, doc->m_pConnection);
  }
}

TEST_F(QuarnelDocTest, EditionTests) {
  struct Case {
    const char* edition;
    int pro, premier, enterprise;
  };
  const Case cases[] = {
      {"", 1, 0, 0},
      {"QB_Pro", 1, 0, 0},
      {"QB_Premier", 0, 1, 0},
      {"QBES", 0, 0, 1},
      {"qbes", 0, 0, 0},  // exact comparison
      {"QB_Enterprise", 0, 0, 0},
  };
  CQuarnelDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    doc.SetEdition(c.edition);
    EXPECT_STREQ(c.edition, doc.GetEdition());
    EXPECT_EQ(c.pro, doc.IsProEdition());
    EXPECT_EQ(c.premier, doc.IsPremierEdition());
    EXPECT_EQ(c.enterprise, doc.IsEnterpriseEdition());
  }
}

TEST_F(QuarnelDocTest, MakesTheDataAndReportFolders) {
  CQuarnelDoc doc;
  EXPECT_EQ(env_.path(".local/share") + "/Corvane/Quarnel", quarneltest::on_disk(doc.GetDataFolder()));
  EXPECT_EQ(env_.path("Documents") + "/Corvane/Quarnel Reports", quarneltest::on_disk(doc.m_strReportFolder));
  EXPECT_TRUE(std::filesystem::is_directory(quarneltest::on_disk(doc.GetDataFolder())));
  EXPECT_TRUE(std::filesystem::is_directory(quarneltest::on_disk(doc.m_strReportFolder)));
}

TEST(QuarnelDocDays, BoundariesAndStepsAcrossClockChanges) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    const char* what;
    CTime t;
    const char *start, *end, *next;
  };
  const Case cases[] = {
      {"ordinary day", CTime(2010, 1, 5, 13, 14, 15), "2010-01-05 00:00:00", "2010-01-05 23:59:59",
       "2010-01-06 23:59:59"},
      // already the last second: the same time
      {"last second", CTime(2010, 1, 5, 23, 59, 59), "2010-01-05 00:00:00", "2010-01-05 23:59:59",
       "2010-01-06 23:59:59"},
      // 24 hours after its end is 00:59:59 of the 15th, which would skip the 14th
      {"day before spring forward", CTime(2010, 3, 13, 23, 59, 59), "2010-03-13 00:00:00", "2010-03-13 23:59:59",
       "2010-03-14 23:59:59"},
      {"spring forward day", CTime(2010, 3, 14, 12, 0, 0), "2010-03-14 00:00:00", "2010-03-14 23:59:59",
       "2010-03-15 23:59:59"},
      // 24 hours after its end is 22:59:59 of the 7th
      {"day before fall back", CTime(2010, 11, 6, 23, 59, 59), "2010-11-06 00:00:00", "2010-11-06 23:59:59",
       "2010-11-07 23:59:59"},
      {"fall back day, repeated hour", CTime(2010, 11, 7, 1, 30, 0), "2010-11-07 00:00:00", "2010-11-07 23:59:59",
       "2010-11-08 23:59:59"},
      {"year end", CTime(2010, 12, 31, 23, 59, 59), "2010-12-31 00:00:00", "2010-12-31 23:59:59",
       "2011-01-01 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTime start = CQuarnelDoc::StartOfDay(c.t);
    CTime end = CQuarnelDoc::EndOfDay(c.t);
    CTime next = CQuarnelDoc::NextDay(c.t);
    EXPECT_EQ(c.start, quarneltest::shown(&start));
    EXPECT_EQ(c.end, quarneltest::shown(&end));
    EXPECT_EQ(c.next, quarneltest::shown(&next));
  }
}

TEST_F(QuarnelDocTest, OperationsWithoutAnOpenFileFail) {
  struct Case {
    const char* what;
    // A lambda that captures nothing converts to a plain function pointer, so the table can hold
    // the calls directly. The result of Process is cast to match the others, which return int.
    int (*call)(CQuarnelDoc&);
  };
  const Case cases[] = {
      {"DefineDataExtensions", [](CQuarnelDoc& d) { return d.DefineDataExtensions(); }},
      {"SaveStartDate", [](CQuarnelDoc& d) { return d.SaveStartDate(); }},
      {"SaveUpToDate", [](CQuarnelDoc& d) { return d.SaveUpToDate(); }},
      {"ReadPreferences", [](CQuarnelDoc& d) { return d.ReadPreferences(); }},
      {"Process",
       [](CQuarnelDoc& d) {
         CTime upTo(2011, 1, 3, 23, 59, 59);
         return static_cast<int>(d.Process(&upTo));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a new document, so the error text cannot be left over from the case
    // before.
    CQuarnelDoc doc;
    // Both dates are set so that the missing file is the only reason to fail. Without a last day,
    // SaveUpToDate would return 0 in any case.
    doc.m_pStartDate = new CTime(2011, 1, 1, 0, 0, 0);
    doc.m_pLastUpToDate = new CTime(2011, 1, 1, 23, 59, 59);
    EXPECT_EQ(0, c.call(doc));
    EXPECT_STREQ("No QuickBooks company file is open.", doc.m_strError);
  }
}

// A build without NDEBUG stops where a held day is off its hour; a release
// build runs the store, which fails for want of a file.
TEST_F(QuarnelDocTest, HeldDaysOffTheirHourStopTheCheckedBuild) {
  const char kAsserts[] = "Assertion .* failed";
  {
    CQuarnelDoc doc;
    doc.m_pStartDate = new CTime(2011, 1, 1, 12, 0, 0);
    EXPECT_DEBUG_DEATH(EXPECT_EQ(0, doc.SaveStartDate()), kAsserts);
  }
  {
    CQuarnelDoc doc;
    doc.m_pLastUpToDate = new CTime(2011, 1, 1, 0, 0, 0);
    EXPECT_DEBUG_DEATH(EXPECT_EQ(0, doc.SaveUpToDate()), kAsserts);
  }
}

TEST_F(QuarnelDocTest, WithoutSystemFoldersNothingLandsAtTheDiskRoot) {
  // the system cannot name (or make) the application-data and documents
  // folders: a file stands where they would go
  testenv::write_file(env_.path("blocked"), "not a folder\n");
  env_.set("XDG_DATA_HOME", env_.path("blocked/data"));
  env_.set("XDG_DOCUMENTS_DIR", env_.path("blocked/documents"));
  const std::string qbw =
      testcompany::make_company(env_, "rootless",
                                quarneltest::company_with_progress({{"StartDate", "2011-01-01T00:00:00+00:00"},
                                                                    {"LastUpToDate", "2010-12-31T23:59:59+00:00"}}));
  const std::filesystem::path work = env_.path("work");
  std::optional<testenv::WorkingFolder> inWork(std::in_place, work.string());

  auto doc = Open(qbw, "QB_Premier");
  EXPECT_STREQ("", doc->GetDataFolder());
  EXPECT_STREQ("", doc->m_strReportFolder);
  EXPECT_EQ(1, opened_) << doc->m_strError;
  CTime upTo(2011, 1, 3, 23, 59, 59);
  EXPECT_FALSE(doc->Process(&upTo));
  EXPECT_STREQ("The folder for the valuation reports could not be found.", doc->m_strError);
  EXPECT_EQ(nullptr, doc->m_pLastUpToDate);
  doc.reset();
  inWork.reset();

  // the request log went to the working folder, the activity log nowhere
  EXPECT_TRUE(std::filesystem::exists(work / "qbevent.log"));
  EXPECT_FALSE(std::filesystem::exists(work / "activity.txt"));
  EXPECT_EQ("2010-12-31T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
}
