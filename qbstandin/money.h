#pragma once
// Exact numbers for the stand-in's books: money in cents and quantities in
// hundred-thousandths, both as 64-bit integers. Every value change is rounded
// to the cent in one place (round_cents), half away from zero; the running
// average itself is never rounded (it is value / quantity, kept as the pair).

#include <cstdint>
#include <optional>
#include <string>

namespace qbstandin {

struct Money {
  int64_t cents = 0;
  friend bool operator==(Money a, Money b) { return a.cents == b.cents; }
  friend bool operator!=(Money a, Money b) { return a.cents != b.cents; }
  friend Money operator+(Money a, Money b) { return {a.cents + b.cents}; }
  friend Money operator-(Money a, Money b) { return {a.cents - b.cents}; }
  Money& operator+=(Money b) {
    cents += b.cents;
    return *this;
  }
  Money& operator-=(Money b) {
    cents -= b.cents;
    return *this;
  }
  Money operator-() const { return {-cents}; }
};

struct Quantity {
  static constexpr int64_t kScale = 100000;
  int64_t units = 0;  // hundred-thousandths
  friend bool operator==(Quantity a, Quantity b) { return a.units == b.units; }
  friend bool operator!=(Quantity a, Quantity b) { return a.units != b.units; }
  friend Quantity operator+(Quantity a, Quantity b) { return {a.units + b.units}; }
  friend Quantity operator-(Quantity a, Quantity b) { return {a.units - b.units}; }
  Quantity& operator+=(Quantity b) {
    units += b.units;
    return *this;
  }
  Quantity& operator-=(Quantity b) {
    units -= b.units;
    return *this;
  }
  Quantity operator-() const { return {-units}; }
  bool is_zero() const { return units == 0; }
};

/// An exchange rate: home-currency units per foreign unit, to nine decimals.
struct ExchangeRate {
  static constexpr int64_t kScale = 1000000000;
  int64_t units = kScale;  // 1.0: a transaction in the home currency
};

/// Parses a qbXML amount ("-197.02", "27", "3.5"); nullopt when the text is no
/// decimal number. More than two decimals are rounded half away from zero.
std::optional<Money> parse_money(const std::string& text);
/// Parses a qbXML quantity ("12", "-2.5"); nullopt when it is no decimal number.
std::optional<Quantity> parse_quantity(const std::string& text);
/// Parses an ExchangeRate ("1.25", "0.7634"); nullopt unless it is a decimal
/// number above zero. Digits past the ninth decimal are rounded.
std::optional<ExchangeRate> parse_exchange_rate(const std::string& text);
/// "-197.02": two decimals, no grouping.
std::string format_money(Money m);
/// "12", "2.5", "-0.125": as few decimals as the value needs.
std::string format_quantity(Quantity q);

/// Whether an amount or quantity from outside (a request, a fixture) is below
/// 10^10 in magnitude, the stand-in's limit: the books add up a whole history
/// in 64 bits, and larger figures could overflow them.
bool within_limits(Money m);
bool within_limits(Quantity q);

/// value * part / whole, rounded to the cent half away from zero (a sale of
/// `part` out of `whole` on hand worth `value`). whole must not be zero.
Money round_cents(Money value, Quantity part, Quantity whole);

/// A foreign-currency amount in the home currency: amount * rate, rounded to
/// the cent half away from zero.
Money to_home_currency(Money amount, ExchangeRate rate);

}  // namespace qbstandin
