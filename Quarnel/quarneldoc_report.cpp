// The run's CSV report: per valued day with transactions, one section per
// item list comparing QuickBooks' value with the FIFO value, and the lots the
// FIFO value was built from. Written line by line, unbuffered, with bare line
// feeds; text cells are quoted, a double quote inside one doubled.

#include "Quarnel/quarneldoc.h"

#include "Quarnel/itempo.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "platform/win32/win32.h"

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
    if (!m_fileReport.Open(m_strReportPath, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                                CFile::shareExclusive,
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

    for (INT_PTR i = 0; i < pItems->GetSize(); i++) {
        CQuarnelItem* pItem = pItems->GetAt(i);
        const BOOL bNegative = pItem->m_fQbQty < 0;
        if (!bNegative && pItem->IsComplete())
            line.Format("\"%s\",%.2f,%.2f,%.2f\n", (LPCTSTR)CsvText(pItem->m_strName), (double)pItem->m_fQbQty,
                        (double)pItem->m_fQbValue, (double)pItem->m_fOnHandValue);
        else
            line.Format("\"%s\",%.2f,%.2f,\"N/A\"\n", (LPCTSTR)CsvText(pItem->m_strName), (double)pItem->m_fQbQty,
                        (double)pItem->m_fQbValue);
        text += line;
        if (bNegative || pItem->m_pLots == NULL)
            continue;
        for (INT_PTR j = 0; j < pItem->m_pLots->GetSize(); j++) {
            CItemPO* pLot = pItem->m_pLots->GetAt(j);
            line.Format("\"\",\"\",\"\",\"\",\"%s\",\"%s\",%04d/%02d/%02d,%.2f,%2f\n",
                        (LPCTSTR)CsvText(pLot->m_strTxnType), (LPCTSTR)CsvText(pLot->m_strRefNumber),
                        pLot->m_date.GetYear(), pLot->m_date.GetMonth(), pLot->m_date.GetDay(), (double)pLot->m_fQty,
                        (double)pLot->m_fUnitCost);
            text += line;
        }
    }
    text += "\n\n\n";
    WriteReportLine(text);
}
