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

}  // namespace qbstandin
