#pragma once
// What lives for one QuickBooks session: the open company file, the iterators
// and macros that requests define, the valuation cache, and the count of
// ProcessRequest calls (for faults of the N-th request).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qbstandin/company.h"

namespace qbstandin {

class Valuation;

/// A paged query in progress: the ids of the records still to come, in order,
/// and the request element it was started with.
struct Iterator {
  std::string request_name;          // "ItemInventoryQueryRq"
  std::vector<std::string> pending;  // record ids after the pages already sent
};

struct Session {
  explicit Session(std::unique_ptr<CompanyFile> company_file);
  ~Session();

  std::unique_ptr<CompanyFile> file;
  int request_count = 0;                      // ProcessRequest calls so far
  std::map<std::string, Iterator> iterators;  // by iteratorID text, braced
  std::map<std::string, std::string> macros;  // "TxnID:0" -> the TxnID it names
  std::unique_ptr<Valuation> valuation;       // built on first use

  Valuation& valuation_cache();
  /// Opens the transaction of one write request (its write lock held until
  /// it commits or goes). For a write that reads the books they are brought
  /// up to date before the lock is taken.
  std::unique_ptr<CompanyFile::Transaction> begin_write(bool reads_books);
};

/// Answers one request document the way QuickBooks does: the whole reply
/// document text. The document is Unicode text, as UTF-8 (a request comes as
/// a BSTR): the encoding its declaration names is not applied. A document
/// that is not well-formed, names a request the stand-in does not serve, or
/// breaks the element order of a request throws StandInError(kParseError);
/// qbXML errors of a request are statuses in the reply. Status faults of the
/// company file are applied here; HRESULT faults by the caller (processor.cpp).
std::string process_request_document(Session& session, const std::string& document);

}  // namespace qbstandin
