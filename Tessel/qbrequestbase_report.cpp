// Report queries: the inventory valuation summary of one day.
#include "Tessel/qbrequestbase.h"

#include "Tessel/qbfieldlist.h"
#include "Tessel/qbreport.h"
#include "Tessel/qbutils.h"

CQbReport* CQbRequestBase::QueryInventoryValuationSummary(CTime* day, const char* itemTypeFilter)
{
    if (!IsOpen())
        return NULL;
    DeleteLastResponse();
    CQbReport* report = new CQbReport;
    try {
        CString date = FormatQbDate(day);
        CQbFieldList fields;
        fields.Add("GeneralSummaryReportType", "InventoryValuationSummary");
        fields.Add("DisplayReport", "false");
        CQbFieldList* period = new CQbFieldList;
        period->Add("FromReportDate", date);
        period->Add("ToReportDate", date);
        fields.Add("ReportPeriod", period);
        fields.AddRef("ReportItemFilter", "ItemTypeFilter", itemTypeFilter);
        KeepResponse(SendObjectRequest("GeneralSummaryReportQueryRq", NULL, &fields));
        // An error reply carries no report; it gives an empty one.
        report->Load(m_pLastResponse);
    } catch (...) {
        delete report;
        throw;
    }
    return report;
}
