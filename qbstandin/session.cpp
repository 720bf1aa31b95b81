#include "qbstandin/session.h"

// A session owns its company file; the valuation cache, which watches that
// file, is declared after it and so goes first.

#include "qbstandin/valuation.h"

namespace qbstandin {

Session::Session(std::unique_ptr<CompanyFile> company_file) : file(std::move(company_file)) {}

Session::~Session() = default;

Valuation& Session::valuation_cache() {
  if (!valuation) valuation = std::make_unique<Valuation>(*file);
  return *valuation;
}

std::unique_ptr<CompanyFile::Transaction> Session::begin_write(bool reads_books) {
  if (!reads_books) return std::make_unique<CompanyFile::Transaction>(*file);
  // Reading the books anew after another connection's write takes seconds on
  // a year's file; done under the write lock it would keep every other writer
  // of a shared file waiting, past its busy timeout. So they catch up first,
  // and a write that slipped in before the lock was had means letting go and
  // catching up again: the lock is held for the write alone, and a write
  // never reads books older than the file. Each round lost is another
  // writer's write done, so the writers all get through.
  for (;;) {
    valuation_cache().refresh();
    auto txn = std::make_unique<CompanyFile::Transaction>(*file);
    if (valuation->current()) return txn;
  }
}

}  // namespace qbstandin
