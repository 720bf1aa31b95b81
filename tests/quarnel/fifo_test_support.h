#pragma once
// Runs of the FIFO engine against the stand-in QuickBooks and what they left
// in the company file: the posted "FIFO valuation" adjustments as QuickBooks
// stored them, the books of a day (the stand-in's own average-cost replay),
// and values stored on transactions.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "qbstandin/money.h"
#include "qbstandin/valuation.h"
#include "qbstandin/xml.h"
#include "tests/support/testenv.h"

namespace fifotest {

inline std::string MakeCompany(const testenv::ScopedEnv& env, const std::string& fixtureFile) {
  const std::string text = testenv::read_file(testenv::fixtures_dir() + "/" + fixtureFile);
  EXPECT_FALSE(text.empty()) << fixtureFile;
  const std::string qbw = env.path(fixtureFile + ".qbw");
  qbstandin::create_company_from_fixture(text, qbw);
  return qbw;
}

/// A document with the company file open in the given edition.
inline std::unique_ptr<CQuarnelDoc> OpenDoc(const std::string& qbw, const char* edition = "QB_Pro") {
  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition(edition);
  doc->m_strPath = qbw.c_str();
  EXPECT_EQ(1, doc->OpenCompanyFile(qbw.c_str())) << doc->m_strError;
  return doc;
}

/// A first valuation of the file from `start` up to `upTo` (both "y-m-d"
/// as three numbers), the way the main dialog starts one.
inline BOOL FirstRun(CQuarnelDoc& doc, int sy, int sm, int sd, int uy, int um, int ud) {
  EXPECT_EQ(1, doc.DefineDataExtensions()) << doc.m_strError;
  delete doc.m_pStartDate;
  doc.m_pStartDate = new CTime(sy, sm, sd, 0, 0, 0);
  EXPECT_EQ(1, doc.SaveStartDate()) << doc.m_strError;
  const CTime upTo(uy, um, ud, 23, 59, 59);
  return doc.Process(&upTo);
}

inline BOOL NextRun(CQuarnelDoc& doc, int uy, int um, int ud) {
  const CTime upTo(uy, um, ud, 23, 59, 59);
  return doc.Process(&upTo);
}

/// One posted value adjustment as QuickBooks keeps it.
struct Posted {
  std::string date, account, className, customer;
  // item -> value difference QuickBooks booked, in line order
  std::vector<std::pair<std::string, std::string>> lines;
};

inline std::vector<Posted> PostedAdjustments(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::vector<Posted> posted;
  for (const qbstandin::Record& r : file.records("InventoryAdjustment")) {
    if (r.memo != "FIFO valuation")
      continue;
    const qbstandin::xml::Element ret = qbstandin::xml::parse_element(r.ret);
    Posted p;
    p.date = ret.child_text("TxnDate");
    auto ref = [&ret](const char* name) {
      const qbstandin::xml::Element* e = ret.child(name);
      return e != nullptr ? e->child_text("FullName") : std::string();
    };
    p.account = ref("AccountRef");
    p.className = ref("ClassRef");
    p.customer = ref("CustomerRef");
    for (const qbstandin::xml::Element* line : ret.children_named("InventoryAdjustmentLineRet"))
      p.lines.emplace_back(line->child("ItemRef")->child_text("FullName"), line->child_text("ValueDifference"));
    posted.push_back(p);
  }
  return posted;
}

/// QuickBooks' books at the end of the day: item -> "quantity/value".
inline std::map<std::string, std::string> Books(const std::string& qbw, const std::string& day) {
  qbstandin::CompanyFile file(qbw);
  qbstandin::Valuation valuation(file);
  std::map<std::string, std::string> books;
  for (const qbstandin::ItemPosition& p : valuation.positions(day))
    books[p.full_name] = qbstandin::format_quantity(p.quantity) + "/" + qbstandin::format_money(p.value);
  return books;
}

/// Our own value named `name` on the transaction of that RefNumber; "none"
/// when it has none.
inline std::string StoredTxnValue(const std::string& qbw, const std::string& type, const std::string& refNumber,
                                  const std::string& name) {
  qbstandin::CompanyFile file(qbw);
  for (const qbstandin::Record& r : file.records(type)) {
    if (qbstandin::xml::parse_element(r.ret).child_text("RefNumber") != refNumber)
      continue;
    for (const qbstandin::DataExtValue& v : file.data_ext_values(r.id, {QB_OWNER_ID}))
      if (v.name == name)
        return v.value;
    return "none";
  }
  return "no such transaction";
}

}  // namespace fifotest
