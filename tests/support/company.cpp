/*
 * Builds company files from fixture text and reads them back as plain strings and maps that a test
 * can compare directly. make_company_from loads a fixture and hands its text to make_company,
 * whose returned path is what the reading functions take. Each read makes its own CompanyFile for
 * the length of the call, so the functions share nothing but the file on disk. books_over gathers
 * its result by calling books once per day.
 */
#include "tests/support/company.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "qbstandin/money.h"
#include "qbstandin/valuation.h"
#include "qbstandin/xml.h"

namespace testcompany {

const char kOwner[] = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";

namespace {

// Yields "" when the reference element is absent, so posted_adjustments can fill its optional
// names without null checks.
std::string ref(const qbstandin::xml::Element& ret, const char* name) {
  const qbstandin::xml::Element* e = ret.child(name);
  return e != nullptr ? e->child_text("FullName") : std::string();
}

}  // namespace

std::string fixture(const std::string& file) {
  std::string text = testenv::read_file(testenv::fixture_path(file));
  // read_file gives empty text for an unreadable file too, so this one check covers both cases.
  // EXPECT does not stop the test, and the caller goes on with the empty text.
  EXPECT_FALSE(text.empty()) << file;
  return text;
}

std::string make_company(const testenv::ScopedEnv& env, const std::string& name, const std::string& text) {
  const std::string qbw = env.path(name + ".qbw");
  std::remove(qbw.c_str());
  // A write-ahead log left by an earlier database of the same name could otherwise be taken for
  // the new one's. The results are ignored because these files often do not exist.
  for (const char* suffix : {"-wal", "-shm"}) std::remove((qbw + suffix).c_str());
  qbstandin::create_company_from_fixture(text, qbw);
  return qbw;
}

std::string make_company_from(const testenv::ScopedEnv& env, const std::string& fixture_file) {
  // The fixture's extension stays in the name: "a.xml" becomes "a.xml.qbw".
  return make_company(env, fixture_file, fixture(fixture_file));
}

std::map<std::string, std::string> books(const std::string& qbw, const std::string& day,
                                         const std::vector<std::string>& types) {
  qbstandin::CompanyFile file(qbw);
  qbstandin::Valuation valuation(file);
  std::map<std::string, std::string> out;
  for (const qbstandin::ItemPosition& p : valuation.positions(day, types))
    out[p.full_name] = qbstandin::format_quantity(p.quantity) + " " + qbstandin::format_money(p.value);
  return out;
}

std::map<std::string, std::string> books_over(const std::string& qbw, const std::vector<std::string>& days) {
  std::map<std::string, std::string> out;
  for (const std::string& day : days)
    for (const auto& [item, position] : books(qbw, day)) out[day + " " + item] = position;
  return out;
}

std::vector<Posted> posted_adjustments(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::vector<Posted> out;
  for (const qbstandin::Record& r : file.records("InventoryAdjustment")) {
    if (r.memo != "FIFO valuation") continue;
    const qbstandin::xml::Element ret = qbstandin::xml::parse_element(r.ret);
    Posted p;
    p.date = ret.child_text("TxnDate");
    p.account = ref(ret, "AccountRef");
    p.class_name = ref(ret, "ClassRef");
    p.customer = ref(ret, "CustomerRef");
    for (const qbstandin::xml::Element* line : ret.children_named("InventoryAdjustmentLineRet"))
      p.lines.emplace_back(ref(*line, "ItemRef"), line->child_text("ValueDifference"));
    out.push_back(p);
  }
  return out;
}

std::vector<std::string> adjustments(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::vector<std::string> out;
  for (const qbstandin::Record& r : file.records("InventoryAdjustment")) out.push_back(r.txn_date + " " + r.memo);
  return out;
}

std::map<std::string, std::string> progress(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::map<std::string, std::string> out;
  for (const qbstandin::DataExtValue& v : file.data_ext_values("Company", {kOwner})) out[v.name] = v.value;
  return out;
}

std::map<std::string, std::string> stored_values(const std::string& qbw, const std::string& type,
                                                 const std::string& name) {
  qbstandin::CompanyFile file(qbw);
  std::map<std::string, std::string> out;
  for (const qbstandin::Record& r : file.records(type)) {
    // Stays "none" only when no value of that name is found, which keeps a missing value apart
    // from a stored empty one.
    std::string value = "none";
    for (const qbstandin::DataExtValue& v : file.data_ext_values(r.id, {kOwner}))
      if (v.name == name) value = v.value;
    // Transactions that share a RefNumber share one entry, and the last one read wins.
    out[qbstandin::xml::parse_element(r.ret).child_text("RefNumber")] = value;
  }
  return out;
}

}  // namespace testcompany
