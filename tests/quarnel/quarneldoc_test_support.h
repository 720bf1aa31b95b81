#pragma once
// Company files for the document's tests, made in the test's private home
// from fixture text by the stand-in QuickBooks, and the stand-in's record of
// what a run left in them: our company data extensions, the valuation
// adjustments, and the program's own files.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "tests/support/testenv.h"

namespace doctest {

/// A new company file `name`.qbw in the test's folder.
inline std::string MakeCompany(const testenv::ScopedEnv& env, const std::string& name, const std::string& fixture) {
  const std::string qbw = env.path(name + ".qbw");
  qbstandin::create_company_from_fixture(fixture, qbw);
  return qbw;
}

/// A fixture of tests/fixtures as text.
inline std::string Fixture(const std::string& file) {
  std::string text = testenv::read_file(testenv::fixtures_dir() + "/" + file);
  EXPECT_FALSE(text.empty()) << file;
  return text;
}

/// The company's data extensions of our owner: name -> value.
inline std::map<std::string, std::string> StoredProgress(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::map<std::string, std::string> values;
  for (const auto& v : file.data_ext_values("Company", {QB_OWNER_ID}))
    values[v.name] = v.value;
  return values;
}

/// A path the document built with '\' as the disk wants it.
inline std::string OnDisk(const CString& path) {
  std::string s(static_cast<LPCTSTR>(path));
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

/// Our company data-extension definitions and, when values are given (name
/// and value, empty value for none), those values; then `rest` (records).
inline std::string CompanyWithProgress(const std::vector<std::pair<std::string, std::string>>& values,
                                       const std::string& rest = "") {
  std::string text = "<?xml version=\"1.0\"?>\n<Company>\n  <CompanyRet><CompanyName>Progress Books</CompanyName>";
  for (const auto& v : values)
    text += "<DataExtRet><OwnerID>" QB_OWNER_ID "</OwnerID><DataExtName>" + v.first +
            "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + v.second +
            "</DataExtValue></DataExtRet>";
  text += "</CompanyRet>\n";
  for (const char* name : {"StartDate", "LastExecTime", "LastUpToDate"})
    text += std::string("  <DataExtDefRet><OwnerID>" QB_OWNER_ID "</OwnerID><DataExtName>") + name +
            "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Company</AssignToObject>"
            "</DataExtDefRet>\n";
  text += rest;
  text += "</Company>\n";
  return text;
}

/// "yyyy-mm-dd hh:mm:ss" of a local time, or "none".
inline std::string Shown(const CTime* t) {
  if (t == nullptr) return "none";
  return std::string(static_cast<LPCTSTR>(t->Format("%Y-%m-%d %H:%M:%S")));
}

}  // namespace doctest
