// One day's valuation through whole runs against the stand-in QuickBooks:
// the FIFO value of what is left after a sale against QuickBooks' average
// cost, the adjustments posted per account and class, pending sales, days
// with nothing to value, and a refused post that ends the day and the run.
// Figures are worked by hand in the fixtures.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "qbstandin/company.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST(DayValuation, SaleLeavesTheNewestLotsAndBooksTheGap) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_newest_lots_left_after_sale.xml");
  // QuickBooks' average cost before the run: 8 left at 6.00.
  EXPECT_EQ("8 48.00", testcompany::books(qbw, "2024-03-03").at("Widget"));

  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ("2024-03-03 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));

  // One adjustment for the one sale that is not pending.
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("2024-03-03", posted[0].date);
  EXPECT_EQ("Cost of Goods Sold", posted[0].account);
  EXPECT_EQ("", posted[0].class_name);
  EXPECT_EQ("Marina Cafe", posted[0].customer);
  EXPECT_EQ((Lines{{"Widget", "8.00"}}), posted[0].lines);
  // The 8 newest units at 7.00.
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));

  // The posted text is the new total, formatted to the cent.
  const std::string events = testenv::read_file(quarneltest::on_disk(doc->GetDataFolder()) + "/qbevent.log");
  EXPECT_EQ(1, Count(events, "<NewValue>56.00</NewValue>"));

  // Everything of the day is gone with it.
  EXPECT_EQ(nullptr, doc->m_pDayInvoices);
  EXPECT_EQ(nullptr, doc->m_pDayBuildTxns);
}

TEST(DayValuation, ForeignBillsAreLotsAndBooksAtTheirHomeCurrencyValue) {
  // The two bills of the sale fixture from a vendor in another currency:
  // 40.00 at 1.25 and 50.00 at 1.40 are 50.00 and 70.00 at home, so FIFO
  // keeps 8 @ 7.00 = 56.00 and QuickBooks 8 at its average 6.00 = 48.00:
  // one adjustment of +8.00, as with home-currency bills of those values.
  testenv::ScopedEnv env;
  std::string text = testcompany::fixture("fifo_newest_lots_left_after_sale.xml");
  text =
      testenv::replaced(text, "<Company>",
                        "<Company><PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                        "</MultiCurrencyPreferences></PreferencesRet>");
  text = testenv::replaced(text, "<RefNumber>B-1</RefNumber>",
                           "<RefNumber>B-1</RefNumber><ExchangeRate>1.25</ExchangeRate>");
  text = testenv::replaced(text, "<Amount>50.00</Amount>", "<Amount>40.00</Amount>");
  text = testenv::replaced(text, "<RefNumber>B-2</RefNumber>",
                           "<RefNumber>B-2</RefNumber><ExchangeRate>1.40</ExchangeRate>");
  text = testenv::replaced(text, "<Amount>70.00</Amount>", "<Amount>50.00</Amount>");
  const std::string qbw = testcompany::make_company(env, "foreign", text);
  EXPECT_EQ("8 48.00", testcompany::books(qbw, "2024-03-03").at("Widget"));

  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ(1, doc->m_bMultiCurrency);
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ((Lines{{"Widget", "8.00"}}), posted[0].lines);
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(DayValuation, ItemWhoseNameHoldsATabIsFoundInTheReportAndValued) {
  // The report names the item in an attribute; a tab written raw there
  // would be read back as a space and the item never found.
  testenv::ScopedEnv env;
  std::string text = testcompany::fixture("fifo_newest_lots_left_after_sale.xml");
  for (const char* field : {"<Name>Widget</Name>", "<FullName>Widget</FullName>"}) {
    const std::string from(field);
    std::string to = from;
    to.replace(to.find("Widget"), 6, "Blue&#9;Widget");
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  const std::string qbw = testcompany::make_company(env, "tab", text);

  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ((Lines{{"Blue\tWidget", "8.00"}}), posted[0].lines);
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Blue\tWidget"));
}

TEST(DayValuation, DayWithoutSalesReadsNoValuationAndStillCounts) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_newest_lots_left_after_sale.xml");
  auto doc = quarneltest::open_doc(qbw);
  // March 1 and 2 only bring stock in.
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2)) << doc->m_strError;
  EXPECT_EQ("2024-03-02 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));
  const std::string log = quarneltest::on_disk(doc->GetDataFolder()) + "/qbevent.log";
  EXPECT_EQ(0, Count(testenv::read_file(log), "GeneralSummaryReportQueryRq"));
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());

  ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 3)) << doc->m_strError;
  EXPECT_LT(0, Count(testenv::read_file(log), "GeneralSummaryReportQueryRq"));
  EXPECT_EQ(1u, testcompany::posted_adjustments(qbw).size());
}

TEST(DayValuation, SaleIsPostedPerAccountAndClass) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_sale_over_two_accounts_and_classes.xml");
  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;

  // In the order of the account list and, within it, of the class list;
  // each line of Widget carries half of its gap of 6.00.
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(3u, posted.size());
  struct Expected {
    const char* account;
    const char* className;
    Lines lines;
  };
  const Expected expected[] = {
      {"Cost of Goods Sold", "", {{"Widget", "3.00"}}},
      {"Cost of Goods Sold", "Retail", {{"Widget", "3.00"}}},
      {"COGS Hardware", "", {{"Bolt", "2.50"}}},
  };
  for (size_t i = 0; i < posted.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].account, posted[i].account);
    EXPECT_EQ(expected[i].className, posted[i].class_name);
    EXPECT_EQ("Ship Repairs", posted[i].customer);
    EXPECT_EQ(expected[i].lines, posted[i].lines);
  }
  const auto books = testcompany::books(qbw, "2024-03-03");
  EXPECT_EQ("4 32.00", books.at("Widget"));
  EXPECT_EQ("15 25.00", books.at("Bolt"));
}

TEST(DayValuation, InactiveItemStillInStockIsBookedOnItsOwnAccount) {
  // QuickBooks' valuation lists an inactive item as long as it holds
  // stock, and it can still be sold: it must carry its accounts, and its
  // cost-of-goods-sold account must be one the sale is grouped by.
  struct Case {
    const char* what;
    const char* edition;
    const char* lampRecord;  // the record type Old Lamp is made as
  };
  const Case cases[] = {
      {"inventory part", "QB_Pro", "ItemInventoryRet"},
      {"inventory part, assemblies valued", "QB_Premier", "ItemInventoryRet"},
      {"assembly", "QB_Premier", "ItemInventoryAssemblyRet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::ScopedEnv env;
    std::string text = testcompany::fixture("fifo_sale_of_inactive_item.xml");
    const size_t lamp = text.find("<ItemInventoryRet>\n    <Name>Old Lamp</Name>");
    ASSERT_NE(std::string::npos, lamp);
    const size_t lampEnd = text.find("</ItemInventoryRet>", lamp);
    text.replace(lampEnd, strlen("</ItemInventoryRet>"), std::string("</") + c.lampRecord + ">");
    text.replace(lamp, strlen("<ItemInventoryRet>"), std::string("<") + c.lampRecord + ">");
    const std::string qbw = testcompany::make_company(env, "inactive", text);

    auto doc = quarneltest::open_doc(qbw, c.edition);
    ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
    const auto posted = testcompany::posted_adjustments(qbw);
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ("Cost of Goods Sold", posted[0].account);
    EXPECT_EQ((Lines{{"Widget", "2.00"}}), posted[0].lines);
    EXPECT_EQ("COGS Discontinued", posted[1].account);
    EXPECT_EQ("Ship Repairs", posted[1].customer);
    EXPECT_EQ((Lines{{"Old Lamp", "1.00"}}), posted[1].lines);
    const auto books = testcompany::books(qbw, "2024-03-03");
    EXPECT_EQ("6 20.00", books.at("Widget"));
    EXPECT_EQ("3 13.00", books.at("Old Lamp"));
  }
}

TEST(DayValuation, SaleLineOfAnInactiveClassBooksItsShare) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_sale_in_inactive_class.xml");
  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ("Retail", posted[0].class_name);
  EXPECT_EQ((Lines{{"Widget", "1.00"}}), posted[0].lines);
  EXPECT_EQ("Trade", posted[1].class_name);
  EXPECT_EQ((Lines{{"Widget", "1.00"}}), posted[1].lines);
  EXPECT_EQ("6 20.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(DayValuation, RefusedPostEndsTheDayAndTheRun) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_newest_lots_left_after_sale.xml");
  const char kRefusal[] = "There is an invalid reference to QuickBooks Account \"Cost of Goods Sold\".";
  {
    qbstandin::CompanyFile file(qbw);
    qbstandin::Fault fault;
    fault.request_name = "InventoryAdjustmentAddRq";
    fault.status_code = 3140;
    fault.status_message = kRefusal;
    file.set_faults({fault});
  }
  auto doc = quarneltest::open_doc(qbw);
  EXPECT_FALSE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3));
  EXPECT_STREQ(kRefusal, doc->m_strError);
  // The days before stay valued and stored; the failed one does not.
  EXPECT_EQ("2024-03-02 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());
  EXPECT_EQ("8 48.00", testcompany::books(qbw, "2024-03-03").at("Widget"));

  // Once QuickBooks takes it, the next run values the failed day.
  {
    qbstandin::CompanyFile file(qbw);
    file.set_faults({});
  }
  ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ("2024-03-03 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));
  EXPECT_EQ(1u, testcompany::posted_adjustments(qbw).size());
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

// QuickBooks refuses a query or the valuation report with an error status:
// the lists would lack records (the sale, the items, the bills) or the day
// would read as one without stock, and the day would be stored as valued
// with its adjustment lost for good. The run fails with QuickBooks' message
// instead, and once QuickBooks answers the next run books the day.
TEST(DayValuation, RefusedQueryOrReportFailsTheRunWithQuickBooksMessage) {
  const char kRefusal[] = "The record is in use by another user.";
  struct {
    const char* request;
    const char* stored;  // the last valued day afterwards ("none": started only)
  } const cases[] = {
      {"GeneralSummaryReportQueryRq", "2024-03-02 23:59:59"},
      {"InvoiceQueryRq", "none"},
      {"ItemInventoryQueryRq", "none"},
      {"BillQueryRq", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    testenv::ScopedEnv env;
    const std::string qbw = testcompany::make_company_from(env, "fifo_newest_lots_left_after_sale.xml");
    auto doc = quarneltest::open_doc(qbw);
    ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
    doc->m_pStartDate = new CTime(2024, 3, 1, 0, 0, 0);
    ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
    {
      qbstandin::CompanyFile file(qbw);
      qbstandin::Fault fault;
      fault.request_name = c.request;
      fault.status_code = 3170;
      fault.status_message = kRefusal;
      file.set_faults({fault});
    }
    EXPECT_FALSE(quarneltest::next_run(*doc, 2024, 3, 3));
    EXPECT_STREQ(kRefusal, doc->m_strError);
    EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());
    doc.reset();
    auto reopened = quarneltest::open_doc(qbw);
    EXPECT_EQ(c.stored, quarneltest::shown(reopened->m_pLastUpToDate));

    {
      qbstandin::CompanyFile file(qbw);
      file.set_faults({});
    }
    ASSERT_TRUE(quarneltest::next_run(*reopened, 2024, 3, 3)) << reopened->m_strError;
    EXPECT_EQ(1u, testcompany::posted_adjustments(qbw).size());
    EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
  }
}

TEST(DayValuation, StockOutAdjustmentIsPostedOnItsOwnAccountAndClass) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_stock_out_adjustment.xml");
  auto doc = quarneltest::open_doc(qbw);
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("Shrinkage", posted[0].account);
  EXPECT_EQ("Retail", posted[0].class_name);
  EXPECT_EQ("", posted[0].customer);
  EXPECT_EQ((Lines{{"Widget", "8.00"}}), posted[0].lines);
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(DayValuation, ItemsOutsideTheRunsItemListsHaveNoAccounts) {
  testenv::ScopedEnv env;
  CQuarnelDoc doc;
  doc.m_pItems = new CQbObjectList;
  auto record = [&doc](const char* name, const char* cogs) {
    CQbObject* r = new CQbObject;
    r->SetType("ItemInventory");
    r->Add("FullName", name);
    if (cogs != nullptr) {
      CQbFieldList* ref = new CQbFieldList;
      ref->Add("FullName", cogs);
      r->Add("COGSAccountRef", ref);
    }
    doc.m_pItems->Add(r);
  };
  record("Widget", "COGS Old");
  // A later record of the same name wins; one without the reference gives
  // an empty name.
  record("Widget", "Cost of Goods Sold");
  record("Bolt", nullptr);

  CQuarnelItemList items;
  for (const char* name : {"Widget", "Bolt", "Old Gadget"}) {
    CQuarnelItem* item = new CQuarnelItem;
    item->m_strName = name;
    items.Add(item);
  }
  EXPECT_TRUE(doc.AssignItemAccounts(&items));
  EXPECT_STREQ("Cost of Goods Sold", items.GetAt(0)->m_strCogsAccount);
  EXPECT_STREQ("", items.GetAt(1)->m_strCogsAccount);
  // An item the run's lists do not hold.
  EXPECT_STREQ("", items.GetAt(2)->m_strCogsAccount);
  EXPECT_STREQ("", items.GetAt(2)->m_strAssetAccount);
  delete doc.m_pItems;
  doc.m_pItems = nullptr;
}

TEST(DayValuation, FailedOpeningValuationEndsTheRun) {
  // The sale reaches into stock from before the start, so the day needs
  // QuickBooks' opening valuation. When that request fails, the day must
  // fail rather than be stored with Widget short of its oldest units.
  testenv::ScopedEnv env;
  const char kFixture[] = "fifo_sale_from_opening_stock.xml";
  int nOpening = 0;
  {
    const std::string qbw = testcompany::make_company_from(env, kFixture);
    auto doc = quarneltest::open_doc(qbw);
    ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2)) << doc->m_strError;
    EXPECT_EQ((Lines{{"Widget", "2.40"}}), testcompany::posted_adjustments(qbw).at(0).lines);
    // Which request of the session asked for the opening valuation.
    const std::string events = testenv::read_file(quarneltest::on_disk(doc->GetDataFolder()) + "/qbevent.log");
    const std::string mark = "<QBXMLMsgsRq";
    int n = 0;
    for (size_t at = events.find(mark); at != std::string::npos; at = events.find(mark, at + 1)) {
      n++;
      const size_t end = events.find("</QBXMLMsgsRq>", at);
      if (events.find("<FromReportDate>2024-02-29<", at) < end) nOpening = n;
    }
    ASSERT_LT(0, nOpening);
  }

  const std::string qbw = testcompany::make_company(env, "faulty", testcompany::fixture(kFixture));
  {
    qbstandin::CompanyFile file(qbw);
    qbstandin::Fault fault;
    fault.request_number = nOpening;
    fault.hresult = static_cast<int32_t>(0x80040400u);
    fault.description = "The opening valuation could not be read.";
    file.set_faults({fault});
  }
  auto doc = quarneltest::open_doc(qbw);
  EXPECT_FALSE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2));
  EXPECT_NE(std::string::npos, std::string(doc->m_strError).find("The opening valuation could not be read."))
      << doc->m_strError;
  EXPECT_EQ("2024-03-01 23:59:59", quarneltest::shown(doc->m_pLastUpToDate));
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());
}
