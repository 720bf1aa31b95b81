// Assembly builds through a whole run against the stand-in QuickBooks: a
// build valued from the FIFO cost of the component units it took, its value
// stored on the build, the value moved from the components into the
// assembly, and a sale of the assembly the same day. Figures are worked by
// hand in the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"
#include "qbstandin/company.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

TEST(AssemblyBuilds, BuildIsValuedFromItsComponentsFifoCost) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_from_component_lots.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;

  // 2 Widgets at 2.00, 4 Bolts at 0.50 and 2 Labels at 0.50.
  EXPECT_EQ("7.000000", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));
  EXPECT_EQ("none", quarneltest::stored_value(qbw, "BuildAssembly", "K-2", "BuildValue"));

  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(2u, posted.size());
  // The build comes first, on the assembly's asset account.
  EXPECT_EQ("2024-03-03", posted[0].date);
  EXPECT_EQ("Inventory Asset", posted[0].account);
  EXPECT_EQ("", posted[0].class_name);
  EXPECT_EQ("", posted[0].customer);
  const std::vector<std::pair<std::string, std::string>> build = {
      {"Widget", "2.00"}, {"Bolt", "1.00"}, {"Kit", "-3.00"}};
  EXPECT_EQ(build, posted[0].lines);
  // Then the sale books what is left of the Kit's gap: QuickBooks built
  // the Kits at 10.00 (the Labels at their purchase cost too), so one
  // left holds 5.00 there, 3.50 by FIFO, and the build took 3.00 already.
  EXPECT_EQ("Cost of Goods Sold", posted[1].account);
  EXPECT_EQ("Marina Cafe", posted[1].customer);
  const std::vector<std::pair<std::string, std::string>> sale = {{"Kit", "1.50"}};
  EXPECT_EQ(sale, posted[1].lines);

  const auto books = testcompany::books(qbw, "2024-03-03");
  EXPECT_EQ("6 20.00", books.at("Widget"));
  EXPECT_EQ("16 13.00", books.at("Bolt"));
  EXPECT_EQ("1 3.50", books.at("Kit"));
}

TEST(AssemblyBuilds, BuildFromAnAssemblyInStockIsValuedInTheSecondPass) {
  // The day's only build takes Cabinets held in stock: no build can be
  // valued in the first pass, which only settles the Cabinets. The passes
  // must go on to the second, where the build is valued and posted.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_from_assembly_in_stock.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2)) << doc->m_strError;

  EXPECT_EQ("12.000000", quarneltest::stored_value(qbw, "BuildAssembly", "C-1", "BuildValue"));
  // 2 Cabinets at 4.00 and 2 Frames at 2.00.
  EXPECT_EQ("12.000000", quarneltest::stored_value(qbw, "BuildAssembly", "S-1", "BuildValue"));

  std::vector<std::string> suiteAdjustments;
  for (const auto& p : testcompany::posted_adjustments(qbw))
    for (const auto& line : p.lines)
      if (line.first == "Suite") suiteAdjustments.push_back(p.date + " " + p.account);
  // The build moves the Frames' FIFO cost into the Suite; the sale books
  // the rest of the Suite's gap.
  const std::vector<std::string> expected = {"2024-03-02 Inventory Asset", "2024-03-02 Cost of Goods Sold"};
  EXPECT_EQ(expected, suiteAdjustments);

  const auto books = testcompany::books(qbw, "2024-03-02");
  EXPECT_EQ("1 6.00", books.at("Suite"));
  EXPECT_EQ("1 4.00", books.at("Cabinet"));
  EXPECT_EQ("12 44.00", books.at("Frame"));
}

// QuickBooks refuses to store a build's value: a later run could not read it
// back and would take the Kits at another cost. The day fails with
// QuickBooks' message, posting nothing; once QuickBooks takes the value the
// next run stores it and books the day.
TEST(AssemblyBuilds, RefusedBuildValueFailsTheDay) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_from_component_lots.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
  doc->m_pStartDate = new CTime(2024, 3, 1, 0, 0, 0);
  ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  const char kRefusal[] = "There was an error when saving a data extension named \"BuildValue\".";
  {
    qbstandin::CompanyFile file(qbw);
    qbstandin::Fault fault;
    fault.request_name = "DataExtAddRq";
    fault.status_code = 3180;
    fault.status_message = kRefusal;
    file.set_faults({fault});
  }
  EXPECT_FALSE(quarneltest::next_run(*doc, 2024, 3, 3));
  EXPECT_STREQ(kRefusal, doc->m_strError);
  EXPECT_EQ("none", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());
  ASSERT_NE(nullptr, doc->m_pLastUpToDate);
  EXPECT_EQ(2, doc->m_pLastUpToDate->GetDay());

  {
    qbstandin::CompanyFile file(qbw);
    file.set_faults({});
  }
  ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ("7.000000", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));
  EXPECT_EQ(2u, testcompany::posted_adjustments(qbw).size());
  EXPECT_EQ("1 3.50", testcompany::books(qbw, "2024-03-03").at("Kit"));
}

TEST(AssemblyBuilds, ProEditionValuesNoBuilds) {
  // Without the editions that value assemblies the build is not read: no
  // value is stored and the assembly is left alone.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_from_component_lots.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Pro");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ("none", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));
  for (const auto& p : testcompany::posted_adjustments(qbw))
    for (const auto& line : p.lines) EXPECT_NE("Kit", line.first);
}

namespace {

// A build record of the day held in memory.
CQbObject* Build(const char* id, const char* assembly, const char* qty,
                 std::initializer_list<std::pair<const char*, const char*>> components) {
  CQbObject* b = new CQbObject;
  b->SetType("BuildAssembly");
  b->Add("TxnID", id);
  CQbFieldList* ref = new CQbFieldList;
  ref->Add("FullName", assembly);
  b->Add("ItemInventoryAssemblyRef", ref);
  b->Add("TxnDate", "2024-03-03");
  b->Add("QuantityToBuild", qty);
  for (const auto& c : components) {
    CQbFieldList* line = new CQbFieldList;
    line->AddRef("ItemRef", "FullName", c.first);
    line->Add("QuantityNeeded", c.second);
    b->Add("ComponentItemLineRet", line);
  }
  return b;
}

CQuarnelItem* Item(CQuarnelItemList& list, const char* name, float componentQty, float componentValue) {
  CQuarnelItem* item = new CQuarnelItem;
  item->m_strName = name;
  item->m_fComponentQty = componentQty;
  item->m_fComponentValue = componentValue;
  list.Add(item);
  return item;
}

}  // namespace

TEST(AssemblyBuilds, AssemblyUsedAsComponentWaitsForItsOwnBuild) {
  // Pack is built from Kits that are built the same day: the Kit build is
  // valued in pass 0, the Pack build only in pass 1, once Kit is settled.
  testenv::ScopedEnv env;
  CQuarnelDoc doc;
  CQbObjectList records;
  records.Add(Build("T-2", "Pack", "1", {{"Kit", "2"}, {"Service Call", "1"}}));
  records.Add(Build("T-1", "Kit", "2", {{"Widget", "4"}}));
  doc.m_pDayBuildTxns = new CTxnList;
  doc.m_pDayBuildTxns->AddTxns(TXN_BUILD_ASSEMBLY, &records);

  CQuarnelItemList inventory;
  Item(inventory, "Widget", 4, 12)->m_bSettled = 1;
  CQuarnelItemList assemblies;
  CQuarnelItem* kit = Item(assemblies, "Kit", 2, 0);
  CQuarnelItem* pack = Item(assemblies, "Pack", 0, 0);

  EXPECT_EQ(2, doc.ValueBuilds(&inventory, &assemblies, 0));
  CTxn* packBuild = doc.m_pDayBuildTxns->GetAt(0);
  CTxn* kitBuild = doc.m_pDayBuildTxns->GetAt(1);
  EXPECT_TRUE(kitBuild->m_bBuildValueKnown);
  EXPECT_FLOAT_EQ(12, kitBuild->m_fBuildValue);
  EXPECT_FALSE(packBuild->m_bBuildValueKnown);
  EXPECT_TRUE(kit->m_bWantLots);
  EXPECT_FALSE(pack->m_bWantLots);
  EXPECT_FLOAT_EQ(2, kit->m_fBuiltQty);

  // Between the passes the walk would give Kit its build lot: 2 at 6.00.
  kit->m_fComponentValue = 12;
  doc.ValueBuilds(&inventory, &assemblies, 1);
  EXPECT_TRUE(packBuild->m_bBuildValueKnown);
  // Service Call is in neither list nor a purchase cost: it adds nothing.
  EXPECT_FLOAT_EQ(12, packBuild->m_fBuildValue);
  EXPECT_EQ(1, pack->m_nBuildPass);
  EXPECT_EQ(0, kit->m_nBuildPass);
  EXPECT_TRUE(doc.m_pDayBuildTxns->AllBuildsValued());
  delete doc.m_pDayBuildTxns;
  doc.m_pDayBuildTxns = nullptr;
}

TEST(AssemblyBuilds, BuildOfAnAssemblyTheDayDoesNotListStaysUnvalued) {
  // The build waits for an item that never comes; the passes must still
  // end, the build keeps no value and is not posted, and the day is valued.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_of_unlisted_assembly.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  ASSERT_NE(nullptr, doc->m_pLastUpToDate);
  EXPECT_EQ(CTime(2024, 3, 3, 23, 59, 59), *doc->m_pLastUpToDate);
  EXPECT_EQ("none", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));

  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("Cost of Goods Sold", posted[0].account);
  EXPECT_EQ("Marina Cafe", posted[0].customer);
  const std::vector<std::pair<std::string, std::string>> sale = {{"Widget", "0.33"}};
  EXPECT_EQ(sale, posted[0].lines);
  EXPECT_EQ("1 3.33", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(AssemblyBuilds, ComponentLineOfNoUnitsAddsNothing) {
  // Widget is named with no units, so the day's builds gave it an empty
  // component layer; the build is worth what the Bolts cost.
  testenv::ScopedEnv env;
  CQuarnelDoc doc;
  CQbObjectList records;
  records.Add(Build("T-1", "Kit", "1", {{"Widget", "0"}, {"Bolt", "2"}}));
  doc.m_pDayBuildTxns = new CTxnList;
  doc.m_pDayBuildTxns->AddTxns(TXN_BUILD_ASSEMBLY, &records);
  CQuarnelItemList inventory;
  Item(inventory, "Widget", 0, 0)->m_bSettled = 1;
  Item(inventory, "Bolt", 2, 3)->m_bSettled = 1;
  CQuarnelItemList assemblies;
  Item(assemblies, "Kit", 0, 0);

  doc.ValueBuilds(&inventory, &assemblies, 0);
  CTxn* build = doc.m_pDayBuildTxns->GetAt(0);
  EXPECT_TRUE(build->m_bBuildValueKnown);
  EXPECT_FLOAT_EQ(3, build->m_fBuildValue);
  delete doc.m_pDayBuildTxns;
  doc.m_pDayBuildTxns = nullptr;
}

TEST(AssemblyBuilds, ConsumptionCountsWhatTheDayTookOutOfStock) {
  struct Qty {
    const char* item;
    const char* qty;
  };
  struct Case {
    const char* what;
    int code;
    const char* line;     // line element
    const char* qtyName;  // quantity element of a line
    std::vector<Qty> lines;
    const char* group;  // line-group element, or null: lines at top level
    const char* pending;
    float used;  // Widget's used quantity, worked by hand
  };
  const Case cases[] = {
      {"invoice",
       TXN_INVOICE,
       "InvoiceLineRet",
       "Quantity",
       {{"Widget", "3"}, {"Widget", "1.5"}},
       nullptr,
       "false",
       4.5f},
      {"invoice lines in a group",
       TXN_INVOICE,
       "InvoiceLineRet",
       "Quantity",
       {{"Widget", "2"}},
       "InvoiceLineGroupRet",
       "false",
       2},
      {"sales receipt", TXN_SALES_RECEIPT, "SalesReceiptLineRet", "Quantity", {{"Widget", "4"}}, nullptr, "false", 4},
      // A return brings units back.
      {"credit memo", TXN_CREDIT_MEMO, "CreditMemoLineRet", "Quantity", {{"Widget", "2"}}, nullptr, "false", -2},
      {"credit memo lines in a group",
       TXN_CREDIT_MEMO,
       "CreditMemoLineRet",
       "Quantity",
       {{"Widget", "2"}},
       "CreditMemoLineGroupRet",
       "false",
       -2},
      // Stock that came in is a lot, not consumption.
      {"adjustment",
       TXN_INVENTORY_ADJUSTMENT,
       "InventoryAdjustmentLineRet",
       "QuantityDifference",
       {{"Widget", "-3"}, {"Widget", "5"}},
       nullptr,
       nullptr,
       3},
      {"build component",
       TXN_BUILD_ASSEMBLY,
       "ComponentItemLineRet",
       "QuantityNeeded",
       {{"Widget", "2"}},
       nullptr,
       "false",
       2},
      {"pending invoice", TXN_INVOICE, "InvoiceLineRet", "Quantity", {{"Widget", "3"}}, nullptr, "true", 0},
      {"other items and no quantity",
       TXN_INVOICE,
       "InvoiceLineRet",
       "Quantity",
       {{"Gadget", "3"}, {"widget", "3"}, {"Widget", nullptr}},
       nullptr,
       "false",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::ScopedEnv env;
    CQuarnelDoc doc;
    CQbObjectList records;
    CQbObject* record = new CQbObject;
    record->SetType("Txn");
    record->Add("TxnDate", "2024-03-03");
    if (c.pending != nullptr) record->Add("IsPending", c.pending);
    CQbFieldList* group = nullptr;
    if (c.group != nullptr) {
      group = new CQbFieldList;
      group->AddRef("ItemGroupRef", "FullName", "Set");
    }
    for (const Qty& q : c.lines) {
      CQbFieldList* line = new CQbFieldList;
      line->AddRef("ItemRef", "FullName", q.item);
      if (q.qty != nullptr) line->Add(c.qtyName, q.qty);
      if (group != nullptr)
        group->Add(c.line, line);
      else
        record->Add(c.line, line);
    }
    if (group != nullptr) record->Add(c.group, group);
    records.Add(record);
    CTxnList day;
    day.AddTxns(c.code, &records);

    CQuarnelItemList items;
    CQuarnelItem* widget = Item(items, "Widget", 0, 0);
    EXPECT_TRUE(doc.AddConsumption(&items, &day));
    EXPECT_FLOAT_EQ(c.used, widget->m_fUsedQty);
  }
}

TEST(AssemblyBuilds, NewBuildValueReplacesOneLeftByAnEarlierValuation) {
  // A valuation since removed left 9.00 on the build. Valuing the build
  // again must store its new value, or later runs would take the Kit's
  // lot at the old one.
  testenv::ScopedEnv env;
  std::string text = testcompany::fixture("fifo_build_from_component_lots.xml");
  const std::string own = std::string("<OwnerID>") + QB_OWNER_ID + "</OwnerID>";
  const size_t buildEnd = text.find("</BuildAssemblyRet>");
  ASSERT_NE(std::string::npos, buildEnd);
  text.insert(buildEnd, "<DataExtRet>" + own +
                            "<DataExtName>BuildValue</DataExtName><DataExtValue>9.000000</DataExtValue></DataExtRet>");
  text.insert(text.find("</Company>"), "<DataExtDefRet>" + own +
                                           "<DataExtName>BuildValue</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                           "<AssignToObject>BuildAssembly</AssignToObject></DataExtDefRet>");
  const std::string qbw = testcompany::make_company(env, "stale", text);
  ASSERT_EQ("9.000000", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));

  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 3)) << doc->m_strError;
  EXPECT_EQ("7.000000", quarneltest::stored_value(qbw, "BuildAssembly", "K-1", "BuildValue"));
  EXPECT_EQ("1 3.50", testcompany::books(qbw, "2024-03-03").at("Kit"));
}

namespace {

// The fixture's text with its builds entered in the given order (indices
// into the builds as the fixture lists them).
std::string WithBuildsInOrder(const std::string& text, const std::vector<size_t>& order) {
  const std::string open = "<BuildAssemblyRet>";
  const std::string close = "</BuildAssemblyRet>";
  std::vector<std::string> builds;
  const size_t first = text.find(open);
  size_t at = first;
  size_t end = first;
  while (at != std::string::npos) {
    end = text.find(close, at) + close.size();
    builds.push_back(text.substr(at, end - at));
    at = text.find(open, end);
  }
  std::string ordered;
  for (size_t i : order) ordered += builds.at(i) + "\n";
  return text.substr(0, first) + ordered + text.substr(end);
}

// For every order of entering the fixture's builds (named in the order the
// fixture lists them), its company with the builds so entered, valued from
// March 1 up to March 2, 2024 in the Premier edition, then `check`ed.
void ValueInEveryEntryOrder(
    testenv::ScopedEnv& env, const char* fixture, const std::vector<const char*>& names,
    const std::function<void(const std::string& qbw, const std::vector<size_t>& order)>& check) {
  const std::string text = testcompany::fixture(fixture);
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  do {
    std::string shown;
    for (size_t i : order) shown += std::string(names[i]) + " ";
    SCOPED_TRACE("entered " + shown);
    const std::string qbw = testcompany::make_company(env, "order", WithBuildsInOrder(text, order));
    {
      auto doc = quarneltest::open_doc(qbw, "QB_Premier");
      ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2)) << doc->m_strError;
    }
    check(qbw, order);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace

TEST(AssemblyBuilds, SameDayBuildsOfOneAssemblyGiveOneValuationInEveryEntryOrder) {
  // X is built twice, from W and from Y built the same day, and is the
  // component of Z. Z's build may be valued only once both of X's are:
  // otherwise it takes X's layer with half its lots and the books keep a
  // value on X's 0 units. Every entry order gives the same build values.
  testenv::ScopedEnv env;
  const auto check = [](const std::string& qbw, const std::vector<size_t>& order) {
    const std::map<std::string, std::string> values = {
        {"Y-1", "1.000000"}, {"X-1", "1.000000"}, {"X-2", "1.000000"}, {"Z-1", "2.000000"}};
    EXPECT_EQ(values, testcompany::stored_values(qbw, "BuildAssembly", "BuildValue"));
    auto books = testcompany::books(qbw, "2024-03-02");
    // Where a build is entered before the build of its component, QuickBooks
    // takes the component below zero and books the later fill's cost to cost
    // of goods sold, not into the assembly; what the day moves into Z then
    // misses it (the README says so). Every other item still ends at FIFO.
    const auto at = [&order](size_t build) { return std::find(order.begin(), order.end(), build) - order.begin(); };
    const bool componentShort = at(2) < at(0) || at(2) < at(3) || at(0) < at(1);
    std::map<std::string, std::string> expected = {{"W", "9 58.00"}, {"Y", "0 0.00"}, {"X", "0 0.00"}, {"Z", "2 2.00"}};
    if (componentShort) {
      expected.erase("Z");
      books.erase("Z");
    }
    EXPECT_EQ(expected, books);
  };
  ValueInEveryEntryOrder(env, "fifo_same_day_builds_of_one_assembly.xml", {"X-2", "Y-1", "Z-1", "X-1"}, check);
}

TEST(AssemblyBuilds, RunningValueOfExactlyZeroIsKept) {
  // In the natural order B's build takes B's running value to 0.00; the
  // build of C must move B's remaining gap on from there, not from
  // QuickBooks' value again. Every entry order gives the same books.
  testenv::ScopedEnv env;
  const auto check = [](const std::string& qbw, const std::vector<size_t>&) {
    const std::map<std::string, std::string> values = {{"A-1", "2.000000"}, {"B-1", "2.000000"}, {"C-1", "1.000000"}};
    EXPECT_EQ(values, testcompany::stored_values(qbw, "BuildAssembly", "BuildValue"));
    const std::map<std::string, std::string> expected = {
        {"W", "18 38.00"}, {"A", "0 0.00"}, {"B", "1 1.00"}, {"C", "0 0.00"}};
    EXPECT_EQ(expected, testcompany::books(qbw, "2024-03-02"));
  };
  ValueInEveryEntryOrder(env, "fifo_build_chain_running_value_zero.xml", {"A-1", "B-1", "C-1"}, check);
}

TEST(AssemblyBuilds, InactiveComponentIsValuedAtItsPurchaseCost) {
  // QuickBooks lists active items only unless asked for all: a service made
  // inactive since the build would cost it nothing.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, "fifo_build_with_inactive_service.xml");
  auto doc = quarneltest::open_doc(qbw, "QB_Premier");
  ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 2)) << doc->m_strError;

  // 6 Frames at 2.00 and 3 Labour at 12.50.
  EXPECT_EQ("49.500000", quarneltest::stored_value(qbw, "BuildAssembly", "C-1", "BuildValue"));
  // FIFO and QuickBooks agree: nothing is moved (the build's group still
  // posts its assembly line of no change).
  for (const auto& posted : testcompany::posted_adjustments(qbw))
    for (const auto& line : posted.lines) EXPECT_EQ("0.00", line.second) << posted.account << " " << line.first;
  const auto books = testcompany::books(qbw, "2024-03-02");
  EXPECT_EQ("0 0.00", books.at("Frame"));
  EXPECT_EQ("2 33.00", books.at("Cabinet"));
}
