#include "qbstandin/valuation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "qbstandin/fixture.h"
#include "tests/qbstandin/books.h"

namespace qbstandin {
namespace {

using testbooks::Books;

// Figures are held as text and compared with the formatted result, so the format counts too: an
// item with nothing on hand must read "0" and "0.00".
struct Expected {
  const char* date;
  const char* quantity;
  const char* value;
};

// Asks for each day separately, in the order listed. A day needs no transaction of its own; its
// figures are then those of the latest day before it. Mismatches do not stop the loop, so one run
// shows all the days that went wrong.
void expect_books(Valuation& v, const std::string& item, const std::vector<Expected>& days) {
  for (const Expected& e : days) {
    SCOPED_TRACE(e.date);
    ItemPosition p = v.position(item, e.date);
    EXPECT_EQ(e.quantity, format_quantity(p.quantity));
    EXPECT_EQ(e.value, format_money(p.value));
  }
}

TEST(StandInValuation, AverageCostThroughPurchasesSalesReturnsAndAdjustments) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "10", "25.00");
  b.purchase("2011-01-02", {{widget, "5", "20.00"}}, "ItemReceipt");
  b.sale("2011-01-03", widget, "4");                  // avg 45/15 = 3.00, cost 12.00
  b.sale("2011-01-04", widget, "1", "CreditMemo");    // back at avg 33/11 = 3.00
  b.adjustment("2011-01-05", widget, "-2", "");       // at avg 36/12 = 3.00: -6.00
  b.adjustment("2011-01-06", widget, "0", "5.00");    // value only
  b.sale("2011-01-07", widget, "3", "SalesReceipt");  // avg 35/10 = 3.50, cost 10.50
  b.purchase("2011-01-08", {{widget, "2", "7.00"}}, "Check");
  Valuation v(b.file());
  expect_books(v, widget,
               {
                   {"2010-12-31", "0", "0.00"},  // before any transaction
                   {"2011-01-01", "10", "25.00"},
                   {"2011-01-02", "15", "45.00"},  // 25 + 20
                   {"2011-01-03", "11", "33.00"},  // 45 - 4 * 3.00
                   {"2011-01-04", "12", "36.00"},  // 33 + 1 * 3.00
                   {"2011-01-05", "10", "30.00"},  // 36 - 2 * 3.00
                   {"2011-01-06", "10", "35.00"},  // 30 + 5.00
                   {"2011-01-07", "7", "24.50"},   // 35 - 3 * 3.50
                   {"2011-01-08", "9", "31.50"},   // 24.50 + 7.00
                   {"2012-06-30", "9", "31.50"},
               });
}

TEST(StandInValuation, EachSaleRoundsItsCostHalfAwayFromZero) {
  Books b;
  const std::string nut = b.item("Nut");
  b.purchase("2011-02-01", nut, "3", "10.00");
  b.sale("2011-02-02", nut, "1");  // 10.00 / 3 = 3.333.. -> 3.33
  b.sale("2011-02-03", nut, "1");  // 6.67 / 2 = 3.335 -> 3.34
  // Rounding must not leave cents behind: the costs 3.33, 3.34 and 3.33 add up to the 10.00 paid,
  // and the item ends at 0 with value 0.00.
  b.sale("2011-02-04", nut, "1");  // the last one takes what is left: 3.33
  Valuation v(b.file());
  expect_books(v, nut,
               {
                   {"2011-02-02", "2", "6.67"},
                   {"2011-02-03", "1", "3.33"},
                   {"2011-02-04", "0", "0.00"},
               });
}

TEST(StandInValuation, BuildTakesComponentsAtAverageAndAddsTheirSum) {
  Books b;
  const std::string bolt = b.item("Bolt");
  const std::string nut = b.item("Nut");
  const std::string gadget = b.item("Gadget", "ItemInventoryAssembly");
  b.purchase("2011-03-01", {{bolt, "10", "10.00"}, {nut, "3", "10.00"}});
  b.build("2011-03-02", gadget, "2", {{bolt, "4"}, {nut, "1"}});  // 4 * 1.00 + 10.00 / 3 -> 3.33
  b.sale("2011-03-03", gadget, "1");                              // 7.33 / 2 = 3.665 -> 3.67
  Valuation v(b.file());
  expect_books(v, bolt, {{"2011-03-02", "6", "6.00"}});
  expect_books(v, nut, {{"2011-03-02", "2", "6.67"}});
  expect_books(v, gadget, {{"2011-03-01", "0", "0.00"}, {"2011-03-02", "2", "7.33"}, {"2011-03-03", "1", "3.66"}});
}

TEST(StandInValuation, PendingSalesMoveNothing) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "10", "20.00");
  b.sale("2011-01-02", widget, "4", "Invoice", /*pending=*/true);
  // Held by pointer so that it can be destroyed before the second Valuation is made. The first one
  // sees pending sales both at its start and as they arrive; the second finds them all in the
  // file.
  auto watching = std::make_unique<Valuation>(b.file());
  expect_books(*watching, widget, {{"2011-01-02", "10", "20.00"}});
  // Written while the books are kept, too.
  b.sale("2011-01-02", widget, "1", "SalesReceipt", /*pending=*/true);
  b.sale("2011-01-02", widget, "1", "CreditMemo", /*pending=*/true);
  expect_books(*watching, widget, {{"2011-01-02", "10", "20.00"}});
  watching.reset();
  Valuation fresh(b.file());
  expect_books(fresh, widget, {{"2011-01-02", "10", "20.00"}});
}

TEST(StandInValuation, SameDayTransactionsGoInEntryOrder) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "10", "10.00");
  b.sale("2011-01-02", widget, "5");               // entered first: at 1.00, cost 5.00
  b.purchase("2011-01-02", widget, "5", "20.00");  // then 5 for 20.00
  Valuation v(b.file());
  // 10.00 - 5.00 + 20.00; the other order would give 30.00 - 5 * 2.00 = 20.00.
  expect_books(v, widget, {{"2011-01-02", "10", "25.00"}});
}

TEST(StandInValuation, SaleBeyondStockGoesAtTheLastAverage) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "2", "6.00");
  b.sale("2011-01-02", widget, "5");  // 5 * 3.00 = 15.00 although only 2 are there
  b.sale("2011-01-03", widget, "1");  // still the last average: 3.00
  // 4.00 each: fills the 4 short (16.00 against the 12.00 they were sold at),
  // 2 left at 4.00.
  b.purchase("2011-01-04", widget, "6", "24.00");
  Valuation v(b.file());
  expect_books(v, widget, {{"2011-01-02", "-3", "-9.00"}, {"2011-01-03", "-4", "-12.00"}, {"2011-01-04", "2", "8.00"}});
}

// A purchase onto a negative quantity first fills the units sold short at its
// own unit cost (the difference to what they were sold at is cost of goods
// sold, not stock): the asset keeps amount x units left / quantity bought.
TEST(StandInValuation, PurchaseOntoNegativeStockFillsTheShortfallAtItsOwnCost) {
  struct Case {
    const char* name;
    const char* purchase_cost;                             // of the item record; empty: none
    std::vector<std::pair<const char*, const char*>> ops;  // ("buy" | "sell", "qty amount")
    std::vector<Expected> books;
  };
  const Case cases[] = {
      // 10 at 2.00; 15 sold at 2.00 = 30.00; 20 at 3.00: 5 fill the shortfall
      // (15.00 against 10.00 sold, 5.00 to cost of goods), 15 left at 3.00.
      {"sold beyond stock, then restocked",
       "",
       {{"buy", "10 20.00"}, {"sell", "15"}, {"buy", "20 60.00"}},
       {{"2011-01-02", "-5", "-10.00"}, {"2011-01-03", "15", "45.00"}}},
      // Never held stock: sold at the record's purchase cost, 3 x 5.00; 3 at
      // 4.00 fill it exactly (12.00 against 15.00): nothing left, no value.
      {"never stocked, sold at its purchase cost",
       "5.00",
       {{"sell", "3"}, {"buy", "3 12.00"}},
       {{"2011-01-01", "-3", "-15.00"}, {"2011-01-02", "0", "0.00"}}},
      // 1 at 100.00; 2 sold at 100.00; 1 at 125.00 fills the one short.
      {"filled to zero",
       "",
       {{"buy", "1 100.00"}, {"sell", "2"}, {"buy", "1 125.00"}},
       {{"2011-01-02", "-1", "-100.00"}, {"2011-01-03", "0", "0.00"}}},
      // 3 for 10.00 (3.333..); 6 sold at 20.00. One bought for 4.00 leaves 2
      // short: the filled one leaves the shortfall at its average,
      // -10.00 x 2 / 3 = -6.666.. -> -6.67 (half away from zero). Then 3 for
      // 10.00 fill the 2 and leave 1 at 10.00 x 1 / 3 = 3.33, which a sale
      // takes at that average.
      {"partial fill, then a fill with a unit left",
       "",
       {{"buy", "3 10.00"}, {"sell", "6"}, {"buy", "1 4.00"}, {"buy", "3 10.00"}, {"sell", "1"}},
       {{"2011-01-02", "-3", "-10.00"},
        {"2011-01-03", "-2", "-6.67"},
        {"2011-01-04", "1", "3.33"},
        {"2011-01-05", "0", "0.00"}}},
      // Still short after two purchases: each takes its units out at the
      // shortfall's average, 3.00; a purchase cost without a use (it held stock).
      {"still short after two purchases",
       "9.00",
       {{"buy", "1 3.00"}, {"sell", "5"}, {"buy", "1 1.00"}, {"buy", "2 50.00"}},
       {{"2011-01-02", "-4", "-12.00"}, {"2011-01-03", "-3", "-9.00"}, {"2011-01-04", "-1", "-3.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    const std::string extra =
        *c.purchase_cost ? std::string("<PurchaseCost>") + c.purchase_cost + "</PurchaseCost>" : std::string();
    const std::string widget = b.item("Widget", "ItemInventory", extra);
    int day = 0;
    for (const auto& [op, figures] : c.ops) {
      const std::string date = "2011-01-0" + std::to_string(++day);
      const std::string text = figures;
      const std::string quantity = text.substr(0, text.find(' '));
      if (std::string(op) == "buy") {
        b.purchase(date, widget, quantity, text.substr(text.find(' ') + 1));
      } else {
        b.sale(date, widget, quantity);
      }
    }
    Valuation v(b.file());
    expect_books(v, widget, c.books);
  }
}

// Every way stock comes in fills a negative quantity so: 10 at 2.00, 15 sold
// at 2.00, then 20 for 60.00 leave 15 at 45.00.
TEST(StandInValuation, EveryKindOfPurchaseFillsNegativeStock) {
  const char* const kinds[] = {"Bill", "ItemReceipt", "Check", "InventoryAdjustment", "BuildAssembly"};
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    Books b;
    const std::string item = b.item("Gadget", kind == "BuildAssembly" ? "ItemInventoryAssembly" : "ItemInventory");
    const std::string bolt = b.item("Bolt");
    b.purchase("2011-01-01", item, "10", "20.00");
    b.sale("2011-01-02", item, "15");
    if (kind == "InventoryAdjustment") {
      b.adjustment("2011-01-03", item, "20", "60.00");
    } else if (kind == "BuildAssembly") {
      b.purchase("2011-01-03", bolt, "40", "60.00");
      b.build("2011-01-03", item, "20", {{bolt, "40"}});  // 40 bolts at 1.50
    } else {
      b.purchase("2011-01-03", {{item, "20", "60.00"}}, kind);
    }
    Valuation v(b.file());
    expect_books(v, item, {{"2011-01-02", "-5", "-10.00"}, {"2011-01-03", "15", "45.00"}});
    expect_books(v, bolt, {{"2011-01-03", "0", "0.00"}});
  }
}

// Sales before an item ever held stock follow its record's purchase cost, also
// when the record changes while the books are kept.
TEST(StandInValuation, SaleBeforeAnyStockFollowsThePurchaseCostOfTheItemRecord) {
  Books b;
  const std::string widget = b.item("Widget", "ItemInventory", "<PurchaseCost>5.00</PurchaseCost>");
  const std::string bare = b.item("Bare");
  b.sale("2011-01-01", widget, "3");
  b.sale("2011-01-01", bare, "3");
  Valuation v(b.file());
  expect_books(v, widget, {{"2011-01-01", "-3", "-15.00"}});
  expect_books(v, bare, {{"2011-01-01", "-3", "0.00"}});  // no purchase cost: nothing
  Record r = *b.file().find(widget);
  r.ret.replace(r.ret.find("5.00"), 4, "6.125");
  {
    CompanyFile::Transaction t(b.file());
    b.file().update(r);
    t.commit();
  }
  expect_books(v, widget, {{"2011-01-01", "-3", "-18.38"}});  // 3 x 6.125 = 18.375
}

// A company from a fixture, for books that need item or preference records
// the Books helper does not write.
std::unique_ptr<CompanyFile> company(testenv::ScopedEnv& env, const std::string& records,
                                     const std::string& preferences = "") {
  const std::string path = env.path("fixture.qbw");
  create_company_from_fixture("<Company>" + preferences +
                                  "<AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType>"
                                  "</AccountRet><ItemInventoryRet><Name>Widget</Name></ItemInventoryRet>" +
                                  records + "</Company>",
                              path);
  return std::make_unique<CompanyFile>(path);
}

std::string widget_of(CompanyFile& file) { return file.find_by_name("ItemInventory", "Widget")->id; }

const char* const kMultiCurrencyOn =
    "<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
    "<HomeCurrencyRef><FullName>US Dollar</FullName></HomeCurrencyRef></MultiCurrencyPreferences></PreferencesRet>";

std::string widget_line(const std::string& quantity, const std::string& amount) {
  return "<ItemLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>" + quantity + "</Quantity>" + amount +
         "</ItemLineRet>";
}

TEST(StandInValuation, ForeignPurchasesAreBookedAtTheirHomeCurrencyValue) {
  // Each purchase line's amount is in the vendor's currency; QuickBooks books
  // amount x ExchangeRate, rounded to the cent. Sales, returns and
  // adjustments are in the home currency already.
  const std::string history =
      "<BillRet><TxnDate>2024-05-01</TxnDate><ExchangeRate>1.25</ExchangeRate>" +
      widget_line("10", "<Amount>100.00</Amount>") +
      "</BillRet>"  // 125.00
      "<ItemReceiptRet><TxnDate>2024-05-02</TxnDate><ExchangeRate>0.7634</ExchangeRate>" +
      widget_line("3", "<Cost>3.333</Cost>") +
      "</ItemReceiptRet>"  // 10.00 (9.999) x 0.7634 = 7.634 -> 7.63
      "<CheckRet><TxnDate>2024-05-03</TxnDate><ExchangeRate>1.005</ExchangeRate><ItemGroupLineRet>" +
      widget_line("1", "<Amount>33.33</Amount>") +
      "</ItemGroupLineRet></CheckRet>"  // 33.49665 -> 33.50
      "<BillRet><TxnDate>2024-05-04</TxnDate>" +
      widget_line("2", "<Amount>10.00</Amount>") +
      "</BillRet>"  // a home-currency vendor: no rate
      "<InvoiceRet><TxnDate>2024-05-05</TxnDate><InvoiceLineRet><ItemRef><FullName>Widget</FullName></ItemRef>"
      "<Quantity>4</Quantity><Amount>400.00</Amount></InvoiceLineRet></InvoiceRet>"
      "<InventoryAdjustmentRet><AccountRef><FullName>Inventory Asset</FullName></AccountRef>"
      "<TxnDate>2024-05-06</TxnDate><InventoryAdjustmentLineRet><ItemRef><FullName>Widget</FullName></ItemRef>"
      "<QuantityDifference>0</QuantityDifference><ValueDifference>1.00</ValueDifference>"
      "</InventoryAdjustmentLineRet></InventoryAdjustmentRet>";
  {
    testenv::ScopedEnv env;
    auto file = company(env, history, kMultiCurrencyOn);
    Valuation v(*file);
    expect_books(v, widget_of(*file),
                 {
                     {"2024-05-01", "10", "125.00"},
                     {"2024-05-02", "13", "132.63"},
                     {"2024-05-03", "14", "166.13"},
                     {"2024-05-04", "16", "176.13"},
                     {"2024-05-05", "12", "132.10"},  // 4 x 176.13 / 16 = 44.0325 -> 44.03
                     {"2024-05-06", "12", "133.10"},
                 });
  }
  {
    // Without multicurrency every amount is home currency and the rate is not read.
    testenv::ScopedEnv env;
    auto file = company(env, history);
    Valuation v(*file);
    expect_books(v, widget_of(*file),
                 {{"2024-05-01", "10", "100.00"}, {"2024-05-03", "14", "143.33"}, {"2024-05-04", "16", "153.33"}});
  }
}

TEST(StandInValuation, BuildAddsItsComponentsWithoutBooksAtTheirPurchaseCost) {
  // QuickBooks charges a non-inventory, service or other-charge component at
  // the item's purchase cost (SalesOrPurchase/Price or
  // SalesAndPurchase/PurchaseCost), beside the inventory components at
  // their average.
  testenv::ScopedEnv env;
  auto file = company(
      env, "<ItemNonInventoryRet><Name>Label</Name><SalesOrPurchase><Price>0.125</Price></SalesOrPurchase>"
           "</ItemNonInventoryRet>"
           "<ItemServiceRet><Name>Assembly Labour</Name><SalesAndPurchase><SalesPrice>40.00</SalesPrice>"
           "<PurchaseCost>12.50</PurchaseCost></SalesAndPurchase></ItemServiceRet>"
           "<ItemOtherChargeRet><Name>Crate</Name><SalesOrPurchase><Price>1.10</Price></SalesOrPurchase>"
           "</ItemOtherChargeRet>"
           "<ItemOtherChargeRet><Name>Markup</Name><SalesOrPurchase><PricePercent>10</PricePercent></SalesOrPurchase>"
           "</ItemOtherChargeRet>"
           "<ItemInventoryAssemblyRet><Name>Kit</Name></ItemInventoryAssemblyRet>"
           "<BillRet><TxnDate>2024-03-01</TxnDate>" +
               widget_line("3", "<Amount>10.00</Amount>") +
               "</BillRet>"
               "<BuildAssemblyRet><ItemInventoryAssemblyRef><FullName>Kit</FullName></ItemInventoryAssemblyRef>"
               "<TxnDate>2024-03-02</TxnDate><IsPending>false</IsPending><QuantityToBuild>2</QuantityToBuild>"
               "<ComponentItemLineRet><ItemRef><FullName>Widget</FullName></ItemRef><QuantityNeeded>2</QuantityNeeded>"
               "</ComponentItemLineRet>"  // 2 x 10.00 / 3 -> 6.67
               "<ComponentItemLineRet><ItemRef><FullName>Label</FullName></ItemRef><QuantityNeeded>3</QuantityNeeded>"
               "</ComponentItemLineRet>"  // 0.375 -> 0.38
               "<ComponentItemLineRet><ItemRef><FullName>Assembly Labour</FullName></ItemRef>"
               "<QuantityNeeded>0.5</QuantityNeeded></ComponentItemLineRet>"  // 6.25
               "<ComponentItemLineRet><ItemRef><FullName>Crate</FullName></ItemRef><QuantityNeeded>2</QuantityNeeded>"
               "</ComponentItemLineRet>"  // 2.20
               "<ComponentItemLineRet><ItemRef><FullName>Markup</FullName></ItemRef><QuantityNeeded>1</QuantityNeeded>"
               "</ComponentItemLineRet>"  // a percentage is no cost
               "</BuildAssemblyRet>"
               "<InvoiceRet><TxnDate>2024-03-03</TxnDate><InvoiceLineRet><ItemRef><FullName>Kit</FullName></ItemRef>"
               "<Quantity>1</Quantity></InvoiceLineRet></InvoiceRet>");
  Valuation v(*file);
  const std::string kit = file->find_by_name("ItemInventoryAssembly", "Kit")->id;
  expect_books(v, widget_of(*file), {{"2024-03-02", "1", "3.33"}});
  // 6.67 + 0.38 + 6.25 + 2.20 = 15.50; one sold at 7.75.
  expect_books(v, kit, {{"2024-03-02", "2", "15.50"}, {"2024-03-03", "1", "7.75"}});
  // The items without books still have none.
  EXPECT_EQ(2u, v.positions("2024-03-03").size());
  EXPECT_TRUE(v.position(file->find_by_name("ItemNonInventory", "Label")->id, "2024-03-03").value.cents == 0);
}

TEST(StandInValuation, OnlyInventoryAndAssemblyItemsHaveBooks) {
  Books b;
  const std::string widget = b.item("Widget");
  const std::string labour = b.item("Labour", "ItemService");
  b.purchase("2011-01-01", {{widget, "1", "1.00"}, {labour, "2", "50.00"}});
  Valuation v(b.file());
  std::vector<ItemPosition> all = v.positions("2011-01-01");
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ("Widget", all[0].full_name);
  // Asking for an item without books is not an error. It yields a zero quantity and an empty type,
  // and the type is what tells it from an inventory item that has no stock.
  ItemPosition p = v.position(labour, "2011-01-01");
  EXPECT_TRUE(p.quantity.is_zero());
  EXPECT_TRUE(p.type.empty());
}

TEST(StandInValuation, PositionsComeByFullNameAndType) {
  Books b;
  // The items are created out of name order, so the sorted result cannot come from the order of
  // entry. Only Zed has a transaction; the others must be listed all the same.
  const std::string zed = b.item("Zed");
  b.item("Gear", "ItemInventoryAssembly");
  b.item("Alpha:Sub");
  b.item("Alpha");
  b.purchase("2011-01-01", zed, "1", "1.00");
  Valuation v(b.file());
  std::vector<std::string> names;
  for (const ItemPosition& p : v.positions("2011-01-01")) names.push_back(p.full_name);
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Alpha:Sub", "Gear", "Zed"}), names);
  // The second argument narrows the list to the given item types; without it both kinds come back.
  std::vector<ItemPosition> assemblies = v.positions("2011-01-01", {"ItemInventoryAssembly"});
  ASSERT_EQ(1u, assemblies.size());
  EXPECT_EQ("Gear", assemblies[0].full_name);
}

TEST(StandInValuation, BackdatedPurchaseChangesLaterDays) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "10", "10.00");
  b.sale("2011-01-03", widget, "5");
  Valuation v(b.file());
  // Not just a sanity check: it makes the Valuation work out the 3rd before the backdated purchase
  // arrives, so the next check fails if old figures are kept.
  expect_books(v, widget, {{"2011-01-03", "5", "5.00"}});
  b.purchase("2011-01-02", widget, "10", "40.00");  // entered last, dated before the sale
  expect_books(v, widget,
               {
                   {"2011-01-01", "10", "10.00"},
                   {"2011-01-02", "20", "50.00"},
                   {"2011-01-03", "15", "37.50"},  // 50.00 - 5 * 2.50
               });
}

TEST(StandInValuation, ValueAdjustmentChangesItsDayAndLaterUntilDeleted) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "10", "30.00");
  b.sale("2011-01-03", widget, "5");
  Valuation v(b.file());
  expect_books(v, widget, {{"2011-01-02", "10", "30.00"}, {"2011-01-03", "5", "15.00"}});
  // A NewValue of 20.00 on the 2nd is recorded as the difference to the 30.00 then on hand.
  const std::string fix = b.adjustment("2011-01-02", widget, "0", "-10.00");
  expect_books(v, widget, {{"2011-01-01", "10", "30.00"}, {"2011-01-02", "10", "20.00"}, {"2011-01-03", "5", "10.00"}});
  b.remove(fix);
  expect_books(v, widget, {{"2011-01-02", "10", "30.00"}, {"2011-01-03", "5", "15.00"}});
}

TEST(StandInValuation, ComponentChangesReachTheAssemblyBuiltFromIt) {
  Books b;
  const std::string bolt = b.item("Bolt");
  const std::string gadget = b.item("Gadget", "ItemInventoryAssembly");
  b.purchase("2011-03-01", bolt, "10", "10.00");
  b.build("2011-03-05", gadget, "1", {{bolt, "2"}});
  Valuation v(b.file());
  expect_books(v, gadget, {{"2011-03-05", "1", "2.00"}});
  b.purchase("2011-03-02", bolt, "10", "30.00");  // the average becomes 40 / 20 = 2.00
  // Gadget has no new transaction of its own. Its build has to be costed again because the bolts
  // in it now cost 2 * 2.00, so a change to a component must also reach the items built from it.
  expect_books(v, gadget, {{"2011-03-05", "1", "4.00"}});
  expect_books(v, bolt, {{"2011-03-05", "18", "36.00"}});
}

TEST(StandInValuation, AnotherConnectionsWriteIsSeen) {
  Books b;
  const std::string widget = b.item("Widget");
  b.purchase("2011-01-01", widget, "1", "1.00");
  Valuation v(b.file());
  expect_books(v, widget, {{"2011-01-01", "1", "1.00"}});
  {
    // A second CompanyFile on the same path, which the Valuation has no direct tie to; the write
    // can be noticed only through the file itself.
    CompanyFile other(b.path());
    Record r;
    r.type = "Bill";
    r.id = "99-1290000000";
    r.txn_date = "2011-01-01";
    // Written without Books, so the id and date appear both in the record's fields and in its XML
    // and have to agree.
    r.ret = "<BillRet><TxnID>99-1290000000</TxnID><TxnDate>2011-01-01</TxnDate><ItemLineRet><ItemRef><ListID>" +
            widget + "</ListID></ItemRef><Quantity>2</Quantity><Amount>4.00</Amount></ItemLineRet></BillRet>";
    // The insert is made inside a transaction and committed before the block closes `other`, so
    // the check below reads finished data: 1 + 2 units, 1.00 + 4.00.
    CompanyFile::Transaction t(other);
    other.insert(r);
    t.commit();
  }
  expect_books(v, widget, {{"2011-01-01", "3", "5.00"}});
}

TEST(StandInValuation, UnitOfMeasureLinesCountInBaseUnits) {
  Books b;
  Record set;
  set.type = "UnitOfMeasureSet";
  set.id = "80000099-1290000000";
  set.full_name = "Count";
  set.ret = "<UnitOfMeasureSetRet><ListID>80000099-1290000000</ListID><Name>Count</Name><BaseUnit><Name>Each</Name>"
            "</BaseUnit><RelatedUnit><Name>Box</Name><ConversionRatio>12</ConversionRatio></RelatedUnit>"
            "</UnitOfMeasureSetRet>";
  {
    CompanyFile::Transaction t(b.file());
    b.file().insert(set);
    t.commit();
  }
  const std::string widget = b.item("Widget", "ItemInventory",
                                    "<UnitOfMeasureSetRef><ListID>80000099-1290000000</ListID></UnitOfMeasureSetRef>");
  b.purchase("2011-01-01", widget, "24", "48.00");
  Record sale = *b.file().find(b.sale("2011-01-02", widget, "1"));
  sale.ret.insert(sale.ret.find("</Quantity>") + 11, "<UnitOfMeasure>Box</UnitOfMeasure>");
  {
    CompanyFile::Transaction t(b.file());
    b.file().update(sale);
    t.commit();
  }
  Valuation v(b.file());
  expect_books(v, widget, {{"2011-01-02", "12", "24.00"}});  // a box of 12 at 2.00
}

// ---- The cache against a plain replay worked out by the test itself ----

struct Op {
  std::string id;
  std::string date;
  int seq;
  char kind;  // 'p' purchase, 's' sale, 'r' return, 'q' quantity adjustment, 'v' value adjustment, 'b' build
  int item;
  int64_t quantity;  // whole units
  int64_t cents;
};

// Books by item index at the end of `date`: every op dated up to it, in date
// and entry order, with sales at the average of the last stock on hand (at
// the item's purchase cost, in cents, before it ever held stock), and
// purchases onto a negative quantity filling it at their own unit cost.
std::vector<std::pair<int64_t, int64_t>> plain_replay(std::vector<Op> ops, const std::string& date, int items,
                                                      int assembly, const std::vector<int64_t>& purchase_costs) {
  std::sort(ops.begin(), ops.end(),
            [](const Op& a, const Op& b) { return a.date != b.date ? a.date < b.date : a.seq < b.seq; });
  struct State {
    int64_t qty = 0, value = 0, avg_qty = 0, avg_value = 0;
  };
  std::vector<State> s(static_cast<size_t>(items));
  auto move = [&](int item, int64_t qty, int64_t cents) {
    State& st = s[static_cast<size_t>(item)];
    st.qty += qty;
    st.value += cents;
    if (st.qty > 0) {
      st.avg_qty = st.qty;
      st.avg_value = st.value;
    }
  };
  auto buy = [&](int item, int64_t qty, int64_t cents) {
    State& st = s[static_cast<size_t>(item)];
    if (st.qty >= 0 || qty <= 0) return move(item, qty, cents);
    const int64_t left = st.qty + qty;
    // Whole units: the leftover at the purchase's unit cost, or while still
    // short the shortage's average kept; either rounded half away from zero.
    const int64_t after = left >= 0 ? round_cents(Money{cents}, Quantity{left}, Quantity{qty}).cents
                                    : round_cents(Money{st.value}, Quantity{left}, Quantity{st.qty}).cents;
    move(item, qty, after - st.value);
  };
  auto at_average = [&](int item, int64_t qty) {
    const State& st = s[static_cast<size_t>(item)];
    if (st.avg_qty == 0) return purchase_costs[static_cast<size_t>(item)] * qty;
    return round_cents(Money{st.avg_value}, Quantity{qty * Quantity::kScale}, Quantity{st.avg_qty * Quantity::kScale})
        .cents;
  };
  for (const Op& op : ops) {
    if (op.date > date) break;
    switch (op.kind) {
      case 'p': buy(op.item, op.quantity, op.cents); break;
      case 'v': move(op.item, op.quantity, op.cents); break;
      case 's': move(op.item, -op.quantity, at_average(op.item, -op.quantity)); break;
      case 'r':
      case 'q': move(op.item, op.quantity, at_average(op.item, op.quantity)); break;
      case 'b': {
        const int64_t cost = -at_average(op.item, -op.quantity * 2);  // two of the component per assembly
        move(op.item, -op.quantity * 2, -cost);
        buy(assembly, op.quantity, cost);
        break;
      }
    }
  }
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const State& st : s) out.emplace_back(st.qty, st.value);
  return out;
}

// 150 random writes (by `kinds`, one of ten picked per write) and, after
// each, the cache's books against plain_replay's.
void expect_cache_agrees_with_plain_replay(const char (&kinds)[11]) {
  Books b;
  std::vector<std::string> ids = {b.item("A"), b.item("B", "ItemInventory", "<PurchaseCost>2.50</PurchaseCost>"),
                                  b.item("C"), b.item("Kit", "ItemInventoryAssembly")};
  const std::vector<int64_t> purchase_costs = {0, 250, 0, 0};
  const int assembly = 3;
  Valuation v(b.file());
  std::vector<Op> ops;
  uint32_t rng = 12345;
  auto next = [&](uint32_t n) {
    rng = rng * 1103515245u + 12345u;
    return (rng >> 16) % n;
  };
  auto day = [](uint32_t d) {
    char text[16];
    std::snprintf(text, sizeof text, "2011-01-%02u", d + 1);
    return std::string(text);
  };
  int seq = 0;
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const uint32_t action = next(10);
    if (action == 0 && !ops.empty()) {
      const size_t at = next(static_cast<uint32_t>(ops.size()));
      b.remove(ops[at].id);
      ops.erase(ops.begin() + static_cast<long>(at));
    } else if (action == 1 && !ops.empty()) {
      Op& op = ops[next(static_cast<uint32_t>(ops.size()))];
      op.date = day(next(20));
      b.move(op.id, op.date);
    } else {
      Op op;
      op.date = day(next(20));
      op.seq = ++seq;
      op.item = static_cast<int>(next(assembly + 1));
      op.quantity = 1 + next(7);
      op.cents = 0;
      op.kind = kinds[next(10)];
      if (op.item == assembly && op.kind == 'b') op.kind = 's';
      if (op.kind == 'b') op.quantity = 1 + next(2);
      const std::string& item = ids[static_cast<size_t>(op.item)];
      const std::string q = std::to_string(op.quantity);
      switch (op.kind) {
        case 'p':
          op.cents = 100 + next(5000);
          op.id = b.purchase(op.date, item, q, format_money(Money{op.cents}));
          break;
        case 's': op.id = b.sale(op.date, item, q); break;
        case 'r': op.id = b.sale(op.date, item, q, "CreditMemo"); break;
        case 'q':
          op.quantity = -op.quantity;
          op.id = b.adjustment(op.date, item, std::to_string(op.quantity), "");
          break;
        case 'v':
          op.quantity = 0;
          op.cents = static_cast<int64_t>(next(2000)) - 1000;
          op.id = b.adjustment(op.date, item, "0", format_money(Money{op.cents}));
          break;
        case 'b': op.id = b.build(op.date, ids[assembly], q, {{item, std::to_string(op.quantity * 2)}}); break;
      }
      ops.push_back(op);
    }
    for (uint32_t d : {0u, next(20), 19u}) {
      const std::string date = day(d);
      auto expected = plain_replay(ops, date, assembly + 1, assembly, purchase_costs);
      for (size_t i = 0; i < ids.size(); ++i) {
        ItemPosition p = v.position(ids[i], date);
        ASSERT_EQ(expected[i].first * Quantity::kScale, p.quantity.units) << date << " item " << i;
        ASSERT_EQ(expected[i].second, p.value.cents) << date << " item " << i;
      }
    }
  }
}

TEST(StandInValuation, CacheAgreesWithAPlainReplayAfterEveryWrite) {
  ASSERT_NO_FATAL_FAILURE(expect_cache_agrees_with_plain_replay("ppppssrqvb"));
  // Mostly sales: stock goes short and purchases fill it, builds included.
  ASSERT_NO_FATAL_FAILURE(expect_cache_agrees_with_plain_replay("ppsssssqvb"));
}

}  // namespace
}  // namespace qbstandin
