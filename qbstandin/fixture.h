#pragma once
// Company fixtures: a readable XML document that becomes a company file, and
// the dump of a company file back into qbXML records. The fixture format is
// described where it is read (fixture.cpp).

#include <string>

#include "qbstandin/company.h"

namespace qbstandin {

/// Builds a new company file at `out_path` from the fixture text. Throws
/// StandInError (its description names the record and field at fault) and
/// writes no file when the fixture is refused.
void create_company_from_fixture(const std::string& fixture_text, const std::string& out_path);

/// The records of the file (of one type, e.g. "ItemInventory", or all when
/// empty) as qbXML ...Ret elements in entry order, data extensions included,
/// one element per line the way replies are written.
std::string dump_company(CompanyFile& file, const std::string& type);

}  // namespace qbstandin
