#pragma once
// What a valuation leaves in a company file, gathered into one value so that
// runs can be compared with each other: QuickBooks' own quantity and value of
// every item at the end of each day, the posted "FIFO valuation" adjustments
// with their lines, the stored progress and the build values stored on
// builds (read with tests/support/company.h); and the requests of an event log.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/company.h"
#include "tests/support/testenv.h"

namespace systest {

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

/// The books of the company file over the given days ("YYYY-MM-DD").
/// No session may hold the file.
inline Books ReadBooks(const std::string& qbw, const std::vector<std::string>& days) {
  Books books;
  books.valuation = testcompany::books_over(qbw, days);
  for (const testcompany::Posted& p : testcompany::posted_adjustments(qbw)) {
    std::string text = p.date + " " + p.account + "/" + p.class_name + "/" + p.customer + ":";
    for (const auto& [item, value] : p.lines) text += " " + item + " " + value + ";";
    books.adjustments.push_back(text);
  }
  std::sort(books.adjustments.begin(), books.adjustments.end());
  books.progress = testcompany::progress(qbw);
  books.buildValues = testcompany::stored_values(qbw, "BuildAssembly", "BuildValue");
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
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      out.push_back(text.substr(at, nl - at));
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
