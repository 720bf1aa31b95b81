// A day after the last valued day that already holds value adjustments of
// ours (left by a run that failed before storing the day): the run takes
// them back before valuing the day, and stops on the day when QuickBooks
// refuses that.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qbstandin/company.h"
#include "tests/quarnel/quarnel_test_support.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The sale of March 2 needs +2.40 on Widget; a failed run left +1.00 of it.
std::string SaleWithLeftover() {
  std::string text = testcompany::fixture("fifo_sale_from_opening_stock.xml");
  const std::string leftover = "  <InventoryAdjustmentRet>\n"
                               "    <AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef>\n"
                               "    <TxnDate>2024-03-02</TxnDate><Memo>FIFO valuation</Memo>\n"
                               "    <InventoryAdjustmentLineRet><ItemRef><FullName>Widget</FullName></ItemRef>"
                               "<QuantityDifference>0</QuantityDifference><ValueDifference>1.00</ValueDifference>"
                               "</InventoryAdjustmentLineRet>\n"
                               "  </InventoryAdjustmentRet>\n";
  text.insert(text.rfind("</Company>"), leftover);
  return text;
}

}  // namespace

TEST(LeftoverAdjustments, AreTakenBackBeforeTheDayIsValued) {
  struct Case {
    const char* name;
    bool refuseDelete;
    bool valued;
    const char* lastUpTo;
    Lines posted;  // every "FIFO valuation" adjustment afterwards
  };
  const Case cases[] = {
      // the leftover goes and the day gets the one adjustment of a clean run
      {"taken back", false, true, "2024-03-02", {{"Widget", "2.40"}}},
      // a refused delete stops the day: nothing posted, the day not stored
      {"delete refused", true, false, "2024-03-01", {{"Widget", "1.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::ScopedEnv env;
    const std::string qbw = testcompany::make_company(env, "leftover", SaleWithLeftover());
    if (c.refuseDelete) {
      qbstandin::CompanyFile file(qbw);
      qbstandin::Fault fault;
      fault.request_name = "TxnDelRq";
      fault.status_code = 3170;
      fault.status_message = "The transaction is in use.";
      file.set_faults({fault});
    }
    auto doc = quarneltest::open_doc(qbw);
    EXPECT_EQ(c.valued, quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2) == TRUE) << doc->m_strError;
    ASSERT_NE(nullptr, doc->m_pLastUpToDate);
    EXPECT_EQ(c.lastUpTo, std::string(static_cast<LPCTSTR>(doc->m_pLastUpToDate->Format("%Y-%m-%d"))));
    if (c.refuseDelete) {
      EXPECT_NE(std::string::npos, std::string(doc->m_strError).find("The transaction is in use.")) << doc->m_strError;
    }
    doc.reset();
    const std::vector<testcompany::Posted> posted = testcompany::posted_adjustments(qbw);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ("2024-03-02", posted[0].date);
    EXPECT_EQ(c.posted, posted[0].lines);
    if (c.valued) {
      EXPECT_EQ("6 18.00", testcompany::books(qbw, "2024-03-02").at("Widget"));
    }
  }
}
