#pragma once
// The general summary reports the stand-in serves: the Inventory Valuation
// Summary as of a day, built from the average-cost books (valuation.h).

#include "qbstandin/session.h"
#include "qbstandin/xml.h"

namespace qbstandin {

/// Answers one GeneralSummaryReportQueryRq element: the GeneralSummaryReportQueryRs
/// element with its status attributes (requestID echoed when given) and, on
/// success, its ReportRet. The request must have passed
/// validate_general_summary_report.
xml::Element general_summary_report(Session& session, const xml::Element& request);
/// Checks a GeneralSummaryReportQueryRq element against the schema of the
/// qbXML version (in tenths, "13.0" is 130) before any request of its
/// document runs; throws StandInError(kParseError) when it breaks it.
void validate_general_summary_report(const xml::Element& request, int version);

}  // namespace qbstandin
