#include "qbstandin/money.h"

// Decimal texts in and out of the fixed-point types. Arithmetic that could
// overflow 64 bits (value times quantity) is done in 128 bits and rounded once.

#include <cstdlib>

namespace qbstandin {
namespace {

// Largest value that can take one more digit (and a rounding step) safely.
constexpr int64_t kMaxMagnitude = (INT64_MAX - 10) / 10;
// Magnitude (exclusive) of the amounts and quantities taken from outside.
constexpr int64_t kLimit = 10000000000;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// n / d rounded half away from zero; d must not be zero.
__int128 divide_rounded(__int128 n, __int128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 q = n / d;
  __int128 r = n % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += (n < 0) ? -1 : 1;
  return q;
}

// A decimal text scaled by 10^decimals, the digits past that rounded half away
// from zero. Accepts an optional sign, digits with at most one point, and white
// space around it (schema decimals collapse white space).
std::optional<int64_t> parse_scaled(const std::string& text, int decimals) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  size_t i = begin;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  int digits = 0;
  int fraction_digits = 0;
  bool point = false;
  bool round_up = false;
  bool past_precision = false;
  for (; i < end; ++i) {
    char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (point && fraction_digits >= decimals) {
      // Only the first dropped digit decides: half away from zero.
      if (!past_precision) round_up = c >= '5';
      past_precision = true;
      continue;
    }
    if (value > kMaxMagnitude) return std::nullopt;
    value = value * 10 + (c - '0');
    if (point) ++fraction_digits;
  }
  if (digits == 0) return std::nullopt;
  for (; fraction_digits < decimals; ++fraction_digits) {
    if (value > kMaxMagnitude) return std::nullopt;
    value *= 10;
  }
  if (round_up) ++value;
  return negative ? -value : value;
}

std::string format_scaled(int64_t value, int64_t scale, int min_decimals, int max_decimals) {
  std::string out;
  // Work on the unsigned magnitude so INT64_MIN cannot overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t whole = magnitude / static_cast<uint64_t>(scale);
  uint64_t fraction = magnitude % static_cast<uint64_t>(scale);
  if (value < 0) out += '-';
  out += std::to_string(whole);
  std::string digits(static_cast<size_t>(max_decimals), '0');
  for (int k = max_decimals - 1; k >= 0; --k) {
    digits[static_cast<size_t>(k)] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  size_t keep = digits.size();
  while (keep > static_cast<size_t>(min_decimals) && digits[keep - 1] == '0') --keep;
  if (keep > 0) out += '.' + digits.substr(0, keep);
  return out;
}

}  // namespace

std::optional<Money> parse_money(const std::string& text) {
  auto cents = parse_scaled(text, 2);
  if (!cents) return std::nullopt;
  return Money{*cents};
}

std::optional<Quantity> parse_quantity(const std::string& text) {
  auto units = parse_scaled(text, 5);
  if (!units) return std::nullopt;
  return Quantity{*units};
}

std::optional<ExchangeRate> parse_exchange_rate(const std::string& text) {
  auto units = parse_scaled(text, 9);
  if (!units || *units <= 0) return std::nullopt;
  return ExchangeRate{*units};
}

std::string format_money(Money m) { return format_scaled(m.cents, 100, 2, 2); }

std::string format_quantity(Quantity q) { return format_scaled(q.units, Quantity::kScale, 0, 5); }

bool within_limits(Money m) { return m.cents > -kLimit * 100 && m.cents < kLimit * 100; }

bool within_limits(Quantity q) { return q.units > -kLimit * Quantity::kScale && q.units < kLimit * Quantity::kScale; }

Money round_cents(Money value, Quantity part, Quantity whole) {
  __int128 n = static_cast<__int128>(value.cents) * part.units;
  return Money{static_cast<int64_t>(divide_rounded(n, whole.units))};
}

Money to_home_currency(Money amount, ExchangeRate rate) {
  __int128 n = static_cast<__int128>(amount.cents) * rate.units;
  return Money{static_cast<int64_t>(divide_rounded(n, ExchangeRate::kScale))};
}

}  // namespace qbstandin
