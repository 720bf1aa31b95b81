#pragma once
// Company files for tests against the stand-in QuickBooks, and what the
// programs left in them, read straight from the file: made in the test's
// private home from the fixture texts of tests/fixtures; read back as
// QuickBooks' own books of a day, the posted "FIFO valuation" adjustments,
// the progress stored on the company and values stored on transactions.
// No session may hold a file while it is read.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/testenv.h"

namespace testcompany {

/// The owner id of the programs' data extensions.
extern const char kOwner[];

/// A fixture of tests/fixtures as text; a missing or empty one fails the test.
std::string fixture(const std::string& file);

/// A new company file `name`.qbw in the test's folder made from fixture text
/// (an old one of that name is replaced, with SQLite's side files).
std::string make_company(const testenv::ScopedEnv& env, const std::string& name, const std::string& text);
/// A new company file made from the fixture file of that name, named after it.
std::string make_company_from(const testenv::ScopedEnv& env, const std::string& fixture_file);

/// QuickBooks' books at the end of `day` ("YYYY-MM-DD"): item full name ->
/// "quantity value" (value to the cent), of the given item types
/// ("ItemInventory", "ItemInventoryAssembly"; both when empty).
std::map<std::string, std::string> books(const std::string& qbw, const std::string& day,
                                         const std::vector<std::string>& types = {});

/// The books at the end of each of `days`: "day item" -> "quantity value".
std::map<std::string, std::string> books_over(const std::string& qbw, const std::vector<std::string>& days);

/// One posted "FIFO valuation" adjustment as QuickBooks keeps it.
struct Posted {
  std::string date, account, class_name, customer;  // full names; empty when absent
  // item full name -> value difference booked, in line order
  std::vector<std::pair<std::string, std::string>> lines;
};
/// The posted "FIFO valuation" adjustments, in entry order.
std::vector<Posted> posted_adjustments(const std::string& qbw);
/// Every inventory adjustment as "date memo", in entry order.
std::vector<std::string> adjustments(const std::string& qbw);

/// Our data-extension values on the company: name -> value.
std::map<std::string, std::string> progress(const std::string& qbw);
/// Our data-extension value `name` on every transaction of `type`:
/// RefNumber -> value, "none" for a transaction without one.
std::map<std::string, std::string> stored_values(const std::string& qbw, const std::string& type,
                                                 const std::string& name);

}  // namespace testcompany
