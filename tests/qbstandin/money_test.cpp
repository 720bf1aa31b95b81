/*
 * Checks exact decimal arithmetic on whole numbers: text is parsed into cents or into
 * hundred-thousandths of a unit, written back as text, and used to take a proportional share of an
 * amount. Most tests walk a table and trace the row, so a failure names its input. One rounding
 * rule runs through parsing and sharing: halves go away from zero, on both sides of it.
 */
#include "qbstandin/money.h"

#include <gtest/gtest.h>

namespace qbstandin {
namespace {

// For rejected text the cents column is just a filler and is not compared. Note that digits are
// needed on one side of the point only, while a lone sign or point is refused.
TEST(StandInMoney, ParsesAmountsRoundingPastTheCent) {
  struct {
    const char* text;
    bool ok;
    int64_t cents;
  } const cases[] = {
      {"-197.02", true, -19702}, {"27", true, 2700},
      {"3.5", true, 350},        {".5", true, 50},
      {"4.", true, 400},         {"+1.00", true, 100},
      {" 12.30\n", true, 1230},  // schema decimals collapse white space
      {"0.125", true, 13},       // half away from zero
      {"-0.125", true, -13},     // ... on both sides of zero
      {"0.1249", true, 12},      // only the first dropped digit decides
      {"2.994999", true, 299},   {"", false, 0},
      {"-", false, 0},           {".", false, 0},
      {"1.2.3", false, 0},       {"1,000.00", false, 0},              // no grouping in qbXML
      {"12a", false, 0},         {"99999999999999999999", false, 0},  // beyond 64 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = parse_money(c.text);
    // A mismatch here ends the whole test; otherwise m holds a value exactly when the row expects
    // one.
    ASSERT_EQ(c.ok, m.has_value());
    if (m) {
      EXPECT_EQ(c.cents, m->cents);
    }
  }
}

// One unit is 0.00001, so 12 becomes 1200000, and the sixth decimal decides the rounding.
TEST(StandInMoney, ParsesQuantitiesToFiveDecimals) {
  struct {
    const char* text;
    bool ok;
    int64_t units;
  } const cases[] = {
      {"12", true, 1200000}, {"-2.5", true, -250000},
      {"0.00001", true, 1},  {"0.000005", true, 1},  // rounded half away from zero
      {"0.000004", true, 0}, {"abc", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto q = parse_quantity(c.text);
    ASSERT_EQ(c.ok, q.has_value());
    if (q) {
      EXPECT_EQ(c.units, q->units);
    }
  }
}

// Money keeps two decimals, whereas quantities drop trailing zeros and, for whole numbers, the
// point.
TEST(StandInMoney, FormatsTheWayRepliesWriteNumbers) {
  EXPECT_EQ("-197.02", format_money(Money{-19702}));
  EXPECT_EQ("0.00", format_money(Money{0}));
  EXPECT_EQ("-0.05", format_money(Money{-5}));
  EXPECT_EQ("1234567.80", format_money(Money{123456780}));
  EXPECT_EQ("12", format_quantity(Quantity{1200000}));
  EXPECT_EQ("2.5", format_quantity(Quantity{250000}));
  EXPECT_EQ("-0.125", format_quantity(Quantity{-12500}));
  EXPECT_EQ("0.00001", format_quantity(Quantity{1}));
  EXPECT_EQ("0", format_quantity(Quantity{0}));
}

// The share is value * part / whole. Both quantities have the same scale, so it cancels out: 999 *
// 30000 / 90000 is 333.
TEST(StandInMoney, RoundsShareOfValueHalfAwayFromZero) {
  struct {
    const char* what;
    int64_t value_cents;
    const char* part;
    const char* whole;
    int64_t expected_cents;
  } const cases[] = {
      {"a third of 10.00 is 3.333..", 1000, "1", "3", 333},
      {"two thirds of 10.00 is 6.666..", 1000, "2", "3", 667},
      {"half a cent rounds up", 1, "1", "2", 1},
      {"minus half a cent rounds down", -1, "1", "2", -1},
      {"a negative part: 10.00 * -1/3", 1000, "-1", "3", -333},
      {"a negative whole: 10.00 * 2/-3", 1000, "2", "-3", -667},
      {"5.00 * 1/8 = 0.625", 500, "1", "8", 63},
      {"all of it", 12345, "7.5", "7.5", 12345},
      {"fractional quantities: 9.99 * 0.3/0.9", 999, "0.3", "0.9", 333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected_cents,
              round_cents(Money{c.value_cents}, *parse_quantity(c.part), *parse_quantity(c.whole)).cents);
  }
}

TEST(StandInMoney, RoundsLargeProductsWithoutOverflow) {
  // 9e13 cents times 1e11 units overflows 64 bits; the share itself does not.
  Money value{90000000000000};
  // The product is 9e24, while a signed 64-bit integer ends near 9.2e18; divided by 3e11 it is
  // 3e13, which fits again.
  Quantity part{100000000000};   // 1,000,000 units
  Quantity whole{300000000000};  // 3,000,000 units
  EXPECT_EQ(30000000000000, round_cents(value, part, whole).cents);
}

}  // namespace
}  // namespace qbstandin
