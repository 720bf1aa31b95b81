#pragma once
// The general summary reports the stand-in serves: the Inventory Valuation
// Summary as of a day, built from the average-cost books (valuation.h).

#include "qbstandin/session.h"
#include "qbstandin/xml.h"

namespace qbstandin {

/// Answers one GeneralSummaryReportQueryRq element: the GeneralSummaryReportQueryRs
/// element with its status attributes (requestID echoed when given) and, on
/// success, its ReportRet. Throws StandInError(kParseError) when the request's
/// elements break the schema order.
xml::Element general_summary_report(Session& session, const xml::Element& request);

}  // namespace qbstandin
