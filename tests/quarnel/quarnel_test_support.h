#pragma once
// The valuation document driven the way the main dialog drives it, against
// company files of the stand-in QuickBooks (tests/support/company.h makes
// them and reads back what a run left in them), and small texts the document's
// tests compare: paths as on disk, times as shown, a company with progress.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"

namespace quarneltest {

/// A document with the company file open in the given edition.
inline std::unique_ptr<CQuarnelDoc> open_doc(const std::string& qbw, const char* edition = "QB_Pro") {
  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition(edition);
  doc->m_strPath = qbw.c_str();
  EXPECT_EQ(1, doc->OpenCompanyFile(qbw.c_str())) << doc->m_strError;
  return doc;
}

/// A first valuation of the file from `start` up to `upTo` (both "y-m-d"
/// as three numbers), the way the main dialog starts one.
inline BOOL first_run(CQuarnelDoc& doc, int sy, int sm, int sd, int uy, int um, int ud) {
  EXPECT_EQ(1, doc.DefineDataExtensions()) << doc.m_strError;
  delete doc.m_pStartDate;
  doc.m_pStartDate = new CTime(sy, sm, sd, 0, 0, 0);
  EXPECT_EQ(1, doc.SaveStartDate()) << doc.m_strError;
  const CTime upTo(uy, um, ud, 23, 59, 59);
  return doc.Process(&upTo);
}

/// A further valuation up to the end of that day.
inline BOOL next_run(CQuarnelDoc& doc, int uy, int um, int ud) {
  const CTime upTo(uy, um, ud, 23, 59, 59);
  return doc.Process(&upTo);
}

/// Our value `name` on the transaction of `type` with that RefNumber; "none"
/// when it has none.
inline std::string stored_value(const std::string& qbw, const std::string& type, const std::string& refNumber,
                                const std::string& name) {
  const auto values = testcompany::stored_values(qbw, type, name);
  const auto found = values.find(refNumber);
  return found != values.end() ? found->second : "no such transaction";
}

/// A path the document built with '\' as the disk wants it.
inline std::string on_disk(const CString& path) { return testenv::on_disk(static_cast<LPCTSTR>(path)); }

/// "yyyy-mm-dd hh:mm:ss" of a local time, or "none".
inline std::string shown(const CTime* t) {
  if (t == nullptr) return "none";
  return std::string(static_cast<LPCTSTR>(t->Format("%Y-%m-%d %H:%M:%S")));
}

/// Our company data-extension definitions and, when values are given (name
/// and value, empty value for none), those values; then `rest` (records).
inline std::string company_with_progress(const std::vector<std::pair<std::string, std::string>>& values,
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

}  // namespace quarneltest
