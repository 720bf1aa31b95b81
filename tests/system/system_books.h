#pragma once
// What a valuation leaves in a company file, read straight from the stand-in
// QuickBooks so that runs can be compared with each other: QuickBooks' own
// quantity and value of every item at the end of each day, the posted
// "FIFO valuation" adjustments with their lines, the stored progress and the
// build values stored on builds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "qbstandin/money.h"
#include "qbstandin/valuation.h"
#include "qbstandin/xml.h"
#include "tests/support/testenv.h"

namespace systest {

const char kOwner[] = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";

inline std::string Fixture(const std::string& file) {
  std::string text = testenv::read_file(testenv::fixtures_dir() + "/" + file);
  EXPECT_FALSE(text.empty()) << file;
  return text;
}

/// A new company file `name`.qbw in the test's folder (an old one of that
/// name is replaced, with its lock file).
inline std::string MakeCompany(const testenv::ScopedEnv& env, const std::string& name, const std::string& text) {
  const std::string qbw = env.path(name + ".qbw");
  std::remove(qbw.c_str());
  for (const char* suffix : {"-wal", "-shm"}) std::remove((qbw + suffix).c_str());
  qbstandin::create_company_from_fixture(text, qbw);
  return qbw;
}

struct Books {
  // "2024-05-06 Widget" -> "4 9.00": QuickBooks' position at the day's end
  std::map<std::string, std::string> valuation;
  // one text per posted "FIFO valuation" adjustment, sorted:
  // "date account/class/customer: item value-difference; ..."
  std::vector<std::string> adjustments;
  // our company values: name -> value
  std::map<std::string, std::string> progress;
  // build RefNumber -> stored "BuildValue" ("none" without one)
  std::map<std::string, std::string> buildValues;

  bool operator==(const Books& o) const {
    return valuation == o.valuation && adjustments == o.adjustments && progress == o.progress &&
           buildValues == o.buildValues;
  }
};

inline std::string Ref(const qbstandin::xml::Element& ret, const char* name) {
  const qbstandin::xml::Element* e = ret.child(name);
  return e != nullptr ? e->child_text("FullName") : std::string();
}

/// The books of the company file over the given days ("YYYY-MM-DD").
/// No session may hold the file.
inline Books ReadBooks(const std::string& qbw, const std::vector<std::string>& days) {
  qbstandin::CompanyFile file(qbw);
  Books books;
  qbstandin::Valuation valuation(file);
  for (const std::string& day : days)
    for (const qbstandin::ItemPosition& p : valuation.positions(day))
      books.valuation[day + " " + p.full_name] =
          qbstandin::format_quantity(p.quantity) + " " + qbstandin::format_money(p.value);
  for (const qbstandin::Record& r : file.records("InventoryAdjustment")) {
    if (r.memo != "FIFO valuation") continue;
    const qbstandin::xml::Element ret = qbstandin::xml::parse_element(r.ret);
    std::string text = ret.child_text("TxnDate") + " " + Ref(ret, "AccountRef") + "/" + Ref(ret, "ClassRef") + "/" +
                       Ref(ret, "CustomerRef") + ":";
    for (const qbstandin::xml::Element* line : ret.children_named("InventoryAdjustmentLineRet"))
      text += " " + Ref(*line, "ItemRef") + " " + line->child_text("ValueDifference") + ";";
    books.adjustments.push_back(text);
  }
  std::sort(books.adjustments.begin(), books.adjustments.end());
  for (const qbstandin::DataExtValue& v : file.data_ext_values("Company", {kOwner})) books.progress[v.name] = v.value;
  for (const qbstandin::Record& r : file.records("BuildAssembly")) {
    std::string value = "none";
    for (const qbstandin::DataExtValue& v : file.data_ext_values(r.id, {kOwner}))
      if (v.name == "BuildValue") value = v.value;
    books.buildValues[qbstandin::xml::parse_element(r.ret).child_text("RefNumber")] = value;
  }
  return books;
}

/// The books as lines, for a readable difference in a failure message.
inline std::string Describe(const Books& b) {
  std::string out;
  for (const auto& v : b.valuation) out += "valuation " + v.first + " " + v.second + "\n";
  for (const auto& a : b.adjustments) out += "posted " + a + "\n";
  for (const auto& p : b.progress) out += "stored " + p.first + " " + p.second + "\n";
  for (const auto& v : b.buildValues) out += "build " + v.first + " " + v.second + "\n";
  return out;
}

/// The lines of one description missing from the other ("-") and extra ("+").
inline std::string Difference(const Books& expected, const Books& actual) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> e = lines(Describe(expected)), a = lines(Describe(actual));
  std::vector<std::string> missing, extra;
  std::set_difference(e.begin(), e.end(), a.begin(), a.end(), std::back_inserter(missing));
  std::set_difference(a.begin(), a.end(), e.begin(), e.end(), std::back_inserter(extra));
  std::string out;
  for (const auto& l : missing) out += "- " + l + "\n";
  for (const auto& l : extra) out += "+ " + l + "\n";
  return out;
}

/// Each request of an event log ("qbevent.log") as its element name and
/// the first date or data-extension name it holds:
/// "GeneralSummaryReportQueryRq 2024-05-05", "DataExtAddRq LastExecTime".
inline std::vector<std::string> Requests(const std::string& log) {
  std::vector<std::string> out;
  const std::string mark = "<QBXMLMsgsRq";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t name = log.find('<', log.find('>', at)) + 1;
    std::string text = log.substr(name, log.find_first_of(" >", name) - name);
    const size_t end = log.find("</QBXMLMsgsRq>", at);
    for (const std::string tag : {"<FromTxnDate>", "<FromReportDate>", "<TxnDate>", "<DataExtName>"}) {
      const size_t d = log.find(tag, at);
      if (d < end) {
        text += " " + log.substr(d + tag.size(), log.find('<', d + tag.size()) - d - tag.size());
        break;
      }
    }
    out.push_back(text);
  }
  return out;
}

}  // namespace systest
