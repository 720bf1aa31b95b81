// The run's CSV report: per valued day with transactions, one section per
// item list comparing QuickBooks' value with the FIFO value, and the lots the
// FIFO value was built from. Written a section at a time, with bare line
// feeds; text cells are quoted, a double quote inside one doubled.

#include "Quarnel/quarneldoc.h"

#include "Quarnel/fixedtext.h"
#include "Quarnel/itempo.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "platform/win32/win32.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>

namespace {

BOOL SameDate(const CTime& a, const CTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// A text cell's content: a double quote inside the quoted cell is doubled,
// so that a spreadsheet reads it as part of the text, not as the cell's end.
CString CsvText(const CString& text)
{
    CString quoted(text);
    quoted.Replace("\"", "\"\"");
    return quoted;
}

// A text cell's content into out (see CsvText).
void AppendCsvText(std::string& out, const CString& text)
{
    const char* psz = text;
    if (strchr(psz, '"') == NULL)
        out += psz;
    else
        out += (LPCTSTR)CsvText(text);
}

// The lot's day as yyyy/mm/dd; 0000/00/00 for a time with no calendar day.
// The days of one section repeat, so each is worked out once per section.
class CDayTexts
{
public:
    void Append(std::string& out, const CTime& date)
    {
        const auto it = m_texts.find(date.GetTime());
        if (it != m_texts.end()) {
            out += it->second;
            return;
        }
        struct tm parts;
        int nYear = 0, nMonth = 0, nDay = 0;
        if (date.GetLocalTm(&parts) != NULL) {
            nYear = parts.tm_year + 1900;
            nMonth = parts.tm_mon + 1;
            nDay = parts.tm_mday;
        }
        char szText[64];
        snprintf(szText, sizeof szText, "%04d/%02d/%02d", nYear, nMonth, nDay);
        out += m_texts.emplace(date.GetTime(), szText).first->second;
    }

private:
    std::unordered_map<time_t, std::string> m_texts;
};

}  // namespace

BOOL CQuarnelDoc::OpenReport(const CTime& first, const CTime& last)
{
    if (m_strReportFolder.IsEmpty()) {
        // Without it the report would land at the root of the disk.
        m_strError = "The folder for the valuation reports could not be found.";
        return FALSE;
    }
    CString strFolder = m_strReportFolder + "\\" + m_strTitle;
    CreateDirectoryA(strFolder, NULL);

    if (SameDate(first, last))
        m_strReportPath.Format("%s\\%s\\quarnel%04d%02d%02d.csv", (LPCTSTR)m_strReportFolder, (LPCTSTR)m_strTitle,
                               first.GetYear(), first.GetMonth(), first.GetDay());
    else
        m_strReportPath.Format("%s\\%s\\quarnel%04d%02d%02d_%04d%02d%02d.csv", (LPCTSTR)m_strReportFolder,
                               (LPCTSTR)m_strTitle, first.GetYear(), first.GetMonth(), first.GetDay(),
                               last.GetYear(), last.GetMonth(), last.GetDay());

    try {
        CFile::Remove(m_strReportPath);
    } catch (CFileException* e) {
        e->Delete();
    }

    CFileException error;
    if (!m_fileReport.Open(m_strReportPath,
                           CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareExclusive,
                           &error)) {
        char szText[255] = {0};
        error.GetErrorMessage(szText, sizeof szText);
        m_strError = szText;
        return FALSE;
    }
    m_bReportWriteFailed = 0;
    return TRUE;
}

void CQuarnelDoc::WriteReportLine(const CString& line)
{
    try {
        m_fileReport.Write((LPCTSTR)line, (UINT)line.GetLength());
    } catch (CFileException* e) {
        // The valuation itself is in the company file already; the run goes
        // on and says at its end that the report is incomplete.
        m_bReportWriteFailed = 1;
        e->Delete();
    }
}

void CQuarnelDoc::WriteReport(CQuarnelItemList* pItems, const CTime& day)
{
    if (pItems == NULL)
        return;
    // The day's section is written in one piece: a write per line costs the
    // system a call each.
    CString text;
    CString line;
    line.Format("\"FIFO Valuation on %s\"\n", (LPCTSTR)FormatShownDate(day));
    text += line;
    text += "\"(List of items and the list of most recent transactions of their receiving)\"\n\n";
    text += "\"Item\",\"Qty\",\"QB Value\",\"FIFO Value\"\n";
    text += "\"\",\"\",\"\",\"\",\"Txn Type\",\"Ref Number\",\"Txn Date\",\"Qty\",\"Item Cost\"\n";

    CDayTexts days;
    std::string rows;
    for (INT_PTR i = 0; i < pItems->GetSize(); i++) {
        CQuarnelItem* pItem = pItems->GetAt(i);
        const BOOL bNegative = pItem->m_fQbQty < 0;
        // "\"%s\",%.2f,%.2f,%.2f\n", or "N/A" for the FIFO value
        rows += '"';
        AppendCsvText(rows, pItem->m_strName);
        rows += "\",";
        AppendFixed(rows, pItem->m_fQbQty, 2);
        rows += ',';
        AppendFixed(rows, pItem->m_fQbValue, 2);
        rows += ',';
        if (!bNegative && pItem->IsComplete())
            AppendFixed(rows, pItem->m_fOnHandValue, 2);
        else
            rows += "\"N/A\"";
        rows += '\n';
        if (bNegative || pItem->m_pLots == NULL)
            continue;
        for (INT_PTR j = 0; j < pItem->m_pLots->GetSize(); j++) {
            CItemPO* pLot = pItem->m_pLots->GetAt(j);
            // "\"\",\"\",\"\",\"\",\"%s\",\"%s\",%04d/%02d/%02d,%.2f,%2f\n"
            rows += "\"\",\"\",\"\",\"\",\"";
            AppendCsvText(rows, pLot->m_strTxnType);
            rows += "\",\"";
            AppendCsvText(rows, pLot->m_strRefNumber);
            rows += "\",";
            days.Append(rows, pLot->m_date);
            rows += ',';
            AppendFixed(rows, pLot->m_fQty, 2);
            rows += ',';
            AppendFixed(rows, pLot->m_fUnitCost, 6);
            rows += '\n';
        }
    }
    text += rows.c_str();
    text += "\n\n\n";
    WriteReportLine(text);
}
