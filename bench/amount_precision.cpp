// How far a booked value difference can be off in cents, by the item's value.
// The valuation holds amounts in single precision: QuickBooks' value of an
// item read from its report text, the FIFO value, and the change booked. One
// item, consumed wholly by one sale, goes through the program's own
// tolerance test (CQuarnelItem::NeedsAdjustment) and booking
// (CValueAdjustList::AddItemChange, ToArrays: the "%.2f" text posted as the
// new value); the difference QuickBooks then books (posted value less its
// own) is compared with the true gap between the two values, both exact in
// cents. The FIFO value enters as the float nearest to it, which is the best
// case: a FIFO value summed from many lots can only be further off.
//
// Prints, per range of item values, the largest error of a booked difference,
// the share of booked differences that are off, and the shares of gaps of
// 0.01 booked and of 0.02 and more left unbooked; then, by powers of two,
// the lowest item value at which a cent was seen off.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Quarnel/quarnelitem.h"
#include "Quarnel/valueadjust.h"

namespace {

struct Outcome {
  bool booked;
  int64_t booked_cents;  // what QuickBooks books: posted value less its own
};

// QuickBooks holds `qb_cents`; FIFO says `fifo_cents`.
Outcome Book(int64_t qb_cents, int64_t fifo_cents) {
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(qb_cents / 100),
                static_cast<long long>(qb_cents % 100));
  CQuarnelItem item;
  item.m_strName = "Item";
  item.m_fQbQty = 10;
  item.m_fQbValue = static_cast<float>(atof(text));  // as the report's text is read
  item.m_fOnHandValue = static_cast<float>(static_cast<double>(fifo_cents) / 100);
  item.m_fLotQty = 10;
  item.m_fUsedQty = 1;
  if (!item.NeedsAdjustment()) return {false, 0};
  item.m_fNewValue = item.m_fQbValue;  // the first change starts from QuickBooks' value
  CValueAdjustList list;
  list.AddItemChange(&item, item.m_fUsedQty);
  CStringArray names, values;
  list.ToArrays(names, values);
  const double posted = atof(values.GetAt(0));
  return {true, std::llround(posted * 100) - qb_cents};
}

struct Range {
  int64_t low_cents, high_cents;
  int64_t worst_cents = 0;  // largest error of a booked difference
  int64_t booked = 0, off = 0;
  int64_t cent_gaps = 0, cent_gaps_booked = 0;    // gaps of 0.01
  int64_t edge_gaps = 0, edge_gaps_unbooked = 0;  // gaps of 0.02
  int64_t big_gaps = 0, big_gaps_unbooked = 0;    // gaps of 0.03 and more
};

void Measure(Range& r, std::mt19937_64& random, int samples) {
  // Small gaps, the sizes, and gaps up to 1% of the value.
  const int64_t fixed_gaps[] = {1, 2, 3, 5, 10, 25, 100, 740025};
  std::uniform_int_distribution<int64_t> value(r.low_cents, r.high_cents - 1);
  for (int i = 0; i < samples; i++) {
    const int64_t fifo = value(random);
    std::vector<int64_t> gaps(std::begin(fixed_gaps), std::end(fixed_gaps));
    gaps.push_back(std::uniform_int_distribution<int64_t>(1, fifo / 100 + 1)(random));
    for (int64_t gap : gaps) {
      for (int sign : {1, -1}) {
        const int64_t qb = fifo - sign * gap;
        if (qb <= 0) continue;
        const Outcome o = Book(qb, fifo);
        if (gap == 1) {
          r.cent_gaps++;
          if (o.booked) r.cent_gaps_booked++;
        } else if (gap == 2) {
          r.edge_gaps++;
          if (!o.booked) r.edge_gaps_unbooked++;
        } else {
          r.big_gaps++;
          if (!o.booked) r.big_gaps_unbooked++;
        }
        if (!o.booked) continue;
        r.booked++;
        const int64_t error = std::llabs(o.booked_cents - (fifo - qb));
        if (error > 0) r.off++;
        if (error > r.worst_cents) r.worst_cents = error;
      }
    }
  }
}

std::string Money(int64_t cents) {
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

double Percent(int64_t part, int64_t whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

int main() {
  std::mt19937_64 random(19);
  const int kSamples = 20000;

  std::printf("Booked value differences by the item's value (%d values per range, each with 9 gaps either way)\n\n",
              kSamples);
  std::printf("%-26s %8s %8s %12s %12s %12s\n", "item value", "worst", "booked", "gap 0.01", "gap 0.02", "gap >=0.03");
  std::printf("%-26s %8s %8s %12s %12s %12s\n", "", "(cents)", "off", "booked", "unbooked", "unbooked");
  for (int64_t low = 100000; low < 10000000000LL; low *= 10) {  // 1,000.00 .. 100,000,000.00
    Range r{low, low * 10};
    Measure(r, random, kSamples);
    std::printf("%-26s %8lld %7.2f%% %12.2f%% %11.2f%% %11.2f%%\n",
                (Money(r.low_cents) + " - " + Money(r.high_cents)).c_str(), static_cast<long long>(r.worst_cents),
                Percent(r.off, r.booked), Percent(r.cent_gaps_booked, r.cent_gaps),
                Percent(r.edge_gaps_unbooked, r.edge_gaps), Percent(r.big_gaps_unbooked, r.big_gaps));
  }

  // Between two powers of two the float spacing is the same, so these
  // ranges show where each kind of error begins.
  std::printf("\n%-26s %10s %8s %12s %12s %12s\n", "item value", "spacing", "worst", "gap 0.01", "gap 0.02",
              "gap >=0.03");
  int64_t cents_off = -1, big_unbooked = -1;
  for (int k = 10; k <= 26; k++) {
    Range r{(int64_t{1} << k) * 100, (int64_t{1} << (k + 1)) * 100};
    Measure(r, random, kSamples);
    std::printf("%-26s %10g %8lld %11.2f%% %11.2f%% %11.2f%%\n",
                (Money(r.low_cents) + " - " + Money(r.high_cents)).c_str(), std::ldexp(1.0, k - 23),
                static_cast<long long>(r.worst_cents), Percent(r.cent_gaps_booked, r.cent_gaps),
                Percent(r.edge_gaps_unbooked, r.edge_gaps), Percent(r.big_gaps_unbooked, r.big_gaps));
    if (cents_off < 0 && r.worst_cents > 0) cents_off = r.low_cents;
    if (big_unbooked < 0 && r.big_gaps_unbooked > 0) big_unbooked = r.low_cents;
  }
  std::printf("\nA booked difference is first off by a cent or more from an item value of %s;\n",
              cents_off >= 0 ? Money(cents_off).c_str() : "(never, up to 134217728.00)");
  std::printf("a gap of 0.03 or more first goes unbooked from an item value of %s.\n",
              big_unbooked >= 0 ? Money(big_unbooked).c_str() : "(never, up to 134217728.00)");
  return 0;
}
