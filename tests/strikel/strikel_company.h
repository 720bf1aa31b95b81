#pragma once
// Company files for the removal tool's tests: made in the test's folder from
// fixture text, with helpers that edit the fixture text (take adjustments
// out to make the company that never had them, add the stand-in's faults)
// and that read back what the company file holds afterwards.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "qbstandin/valuation.h"
#include "tests/support/testenv.h"

namespace strikeltest {

const char kOwner[] = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";

inline std::string fixture(const std::string& file) {
  std::string text = testenv::read_file(testenv::fixtures_dir() + "/" + file);
  EXPECT_FALSE(text.empty()) << file;
  return text;
}

/// A new company file `name`.qbw in the test's folder.
inline std::string make_company(const testenv::ScopedEnv& env, const std::string& name, const std::string& text) {
  const std::string path = env.path(name + ".qbw");
  qbstandin::create_company_from_fixture(text, path);
  return path;
}

/// The fixture text without the inventory adjustments for which drop(memo, date) holds.
template <class Drop>
std::string without_adjustments(const std::string& text, Drop drop) {
  const std::string open = "<InventoryAdjustmentRet>", close = "</InventoryAdjustmentRet>";
  std::string out;
  size_t at = 0;
  for (size_t start; (start = text.find(open, at)) != std::string::npos;) {
    size_t end = text.find(close, start) + close.size();
    std::string block = text.substr(start, end - start);
    auto inner = [&](const std::string& tag) {
      size_t b = block.find("<" + tag + ">");
      if (b == std::string::npos) return std::string();
      b += tag.size() + 2;
      return block.substr(b, block.find("</" + tag + ">", b) - b);
    };
    out += text.substr(at, start - at);
    if (!drop(inner("Memo"), inner("TxnDate"))) out += block;
    at = end;
  }
  return out + text.substr(at);
}

/// The fixture text with the stand-in's settings (faults) added.
inline std::string with_standin(const std::string& text, const std::string& settings) {
  std::string out = text;
  out.insert(out.find("<Company>") + 9, "<StandIn>" + settings + "</StandIn>");
  return out;
}

/// The company's inventory adjustments as "date memo", in entry order.
inline std::vector<std::string> adjustments(const std::string& path) {
  qbstandin::CompanyFile file(path);
  std::vector<std::string> out;
  for (const qbstandin::Record& r : file.records("InventoryAdjustment")) out.push_back(r.txn_date + " " + r.memo);
  return out;
}

/// The company's data-extension values of our owner, by name.
inline std::map<std::string, std::string> progress(const std::string& path) {
  qbstandin::CompanyFile file(path);
  std::map<std::string, std::string> out;
  for (const qbstandin::DataExtValue& v : file.data_ext_values("Company", {kOwner})) out[v.name] = v.value;
  return out;
}

/// QuickBooks' quantity and value of every item at the end of each day.
inline std::string books(const std::string& path, const std::vector<std::string>& days) {
  qbstandin::CompanyFile file(path);
  qbstandin::Valuation valuation(file);
  std::string out;
  for (const std::string& day : days)
    for (const qbstandin::ItemPosition& p : valuation.positions(day))
      out += day + " " + p.full_name + " " + qbstandin::format_quantity(p.quantity) + " " +
             qbstandin::format_money(p.value) + "\n";
  return out;
}

}  // namespace strikeltest
