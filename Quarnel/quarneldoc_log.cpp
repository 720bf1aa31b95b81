// The activity log "activity.txt": a plain trace of the valuation runs since
// the program started. The first run empties it; later runs append. Lines are
// written at once, unbuffered, with bare line feeds.

#include "Quarnel/quarneldoc.h"

#include <cstdarg>
#include <string>

#include "Quarnel/fixedtext.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"

namespace {

// The line's "ItemRef"/"FullName", or "".
CString LineItemName(CQbField* pLine)
{
    return pLine->GetChildString("ItemRef", "FullName");
}

// A line that has children, one of them "ItemRef".
BOOL IsItemLine(CQbField* pLine)
{
    // The order of the tests matters: GetChild is reached only on a line that exists and has
    // children. Callers rely on TRUE to go on to GetChildren() without a check of their own.
    return pLine != NULL && pLine->HasChildren() && pLine->GetChild("ItemRef") != NULL;
}

}  // namespace

// Acts only once while m_bLogOpen stays set: the first run with logging on removes the old file
// and opens a new one, and later runs return at the first test and go on writing to the same open
// file.
void CQuarnelDoc::OpenActivityLog()
{
    if (!m_bLogging || m_bLogOpen)
        return;
    // Without a data folder the log would land at the root of the disk; the
    // run then goes on without a log.
    if (!m_strDataFolder.IsEmpty()) {
        CString strPath = m_strDataFolder + "\\activity.txt";
        try {
            // Remove throws when the file does not exist, which is the normal case on a first run,
            // so the exception is dropped and the open below goes ahead.
            CFile::Remove(strPath);
        } catch (CFileException* e) {
            e->Delete();
        }
        // Together, modeCreate and modeNoTruncate create a missing file but keep the content of
        // one that could not be removed. shareExclusive keeps other programs out of the log for as
        // long as it is open here.
        m_fileLog.Open(strPath,
                       CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareExclusive);
    }
    // Counted as open either way, so that a log that could not be made is
    // not tried (and an older one deleted) again in every run.
    m_bLogOpen = 1;
}

// TRUE says only that logging is wanted and an open was tried, not that a file is there. Callers
// use it to skip the work of putting lines together; LogLine and WriteLog test the file
// themselves.
BOOL CQuarnelDoc::IsLogOn()
{
    return (m_bLogOpen && m_bLogging) ? TRUE : FALSE;
}

// Arguments go through printf formatting, so a CString has to be cast to LPCTSTR. Text that comes
// from records belongs in an argument, not in pszFormat, where a percent sign in an item name
// would be taken as a directive.
void CQuarnelDoc::LogLine(const char* pszFormat, ...)
{
    if (!IsLogOn() || !m_fileLog.IsOpen())
        return;
    CString line;
    va_list args;
    va_start(args, pszFormat);
    line.FormatV(pszFormat, args);
    va_end(args);
    // Inside a batch the line is only gathered. The file sees it when the outermost CLogBatch
    // ends, in the same order as it was logged.
    if (m_nLogBatch > 0)
        m_strLogBatch += line;
    else
        WriteLog(line);
}

void CQuarnelDoc::WriteLog(const CString& text)
{
    if (text.IsEmpty() || !m_fileLog.IsOpen())
        return;
    try {
        // The length is passed explicitly, so no terminating zero lands in the file.
        m_fileLog.Write((LPCTSTR)text, (UINT)text.GetLength());
    } catch (CFileException* e) {
        // Logging never changes the outcome of a run.
        e->Delete();
    }
}

// Batches may nest, because a counter is kept rather than a flag. With two of them the counter
// goes 1, 2; the inner end takes it to 1 and writes nothing, and the outer end takes it to 0 and
// writes everything.
CQuarnelDoc::CLogBatch::CLogBatch(CQuarnelDoc* pDoc) : m_pDoc(pDoc)
{
    m_pDoc->m_nLogBatch++;
}

// Being a destructor, this also runs on an early return or an exception, so lines gathered up to
// then still reach the log and the counter is not left raised.
CQuarnelDoc::CLogBatch::~CLogBatch()
{
    if (--m_pDoc->m_nLogBatch > 0)
        return;
    // The shared buffer is emptied before the write, so the next batch starts from nothing and no
    // line is written twice.
    const CString text = m_pDoc->m_strLogBatch;
    m_pDoc->m_strLogBatch.Empty();
    m_pDoc->WriteLog(text);
}

void CQuarnelDoc::LogDaySales(CQbObjectList* pInvoices, CQbObjectList* pSalesReceipts, CQbObjectList* pCreditMemos)
{
    if (!IsLogOn())
        return;
    CLogBatch batch(this);
    static const struct
    {
        const char* pszHeading;
        const char* pszLine;
        const char* pszGroup;
    } kKinds[] = {
        {"-- Invoice #%s for customer %s :\n", "InvoiceLineRet", "InvoiceLineGroupRet"},
        {"-- Sales Receipt #%s for customer %s :\n", "SalesReceiptLineRet", "SalesReceiptLineGroupRet"},
        {"-- Credit Memo #%s for customer %s :\n", "CreditMemoLineRet", "CreditMemoLineGroupRet"},
    };
    // Must stay in the order of kKinds: the loop uses one index for both, and a swap would search
    // invoices for sales receipt lines and log none.
    CQbObjectList* lists[] = {pInvoices, pSalesReceipts, pCreditMemos};

    for (int k = 0; k < 3; k++) {
        CQbObjectList* pList = lists[k];
        if (pList == NULL || pList->GetSize() == 0)
            continue;
        LogLine("------------------\n");
        for (INT_PTR i = 0; i < pList->GetSize(); i++) {
            CQbObject* pRecord = pList->GetAt(i);
            CString strHeading;
            strHeading.Format(kKinds[k].pszHeading, (LPCTSTR)pRecord->GetString("RefNumber"),
                              (LPCTSTR)pRecord->GetString("CustomerRef", "FullName"));
            // The finished heading now holds a customer name, so it is passed as an argument and
            // not as the format.
            LogLine("%s", (LPCTSTR)strHeading);

            // FindFields hands over an array the caller must delete. Deleting a CPtrArray frees
            // the array alone; the fields it points to stay with the record.
            CPtrArray* pLines = pRecord->FindFields(kKinds[k].pszLine);
            for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
                CQbField* pLine = (CQbField*)pLines->GetAt(j);
                LogLine("%s %f\n", (LPCTSTR)LineItemName(pLine), (double)pLine->GetChildFloat("Quantity"));
            }
            delete pLines;

            // Lines inside a group are found through the group, the same walk AddConsumption
            // makes, so the trace covers the lines that are counted as sold.
            CPtrArray* pGroups = pRecord->FindFields(kKinds[k].pszGroup);
            for (INT_PTR g = 0; g < pGroups->GetSize(); g++) {
                CPtrArray* pInner = ((CQbField*)pGroups->GetAt(g))->FindChildren(kKinds[k].pszLine);
                for (INT_PTR j = 0; j < pInner->GetSize(); j++) {
                    CQbField* pLine = (CQbField*)pInner->GetAt(j);
                    LogLine("%s %f\n", (LPCTSTR)LineItemName(pLine), (double)pLine->GetChildFloat("Quantity"));
                }
                delete pInner;
            }
            delete pGroups;
        }
    }
}

// Differences are logged with their sign. A stock-out of 3 shows as -3.000000 here, while
// AddAdjustmentQuantities adds 3 to the item's used quantity.
void CQuarnelDoc::LogInventoryAdjustments(CQbObjectList* pAdjustments)
{
    if (!IsLogOn() || pAdjustments == NULL || pAdjustments->GetSize() == 0)
        return;
    CLogBatch batch(this);
    LogLine("---------------------\n");
    for (INT_PTR i = 0; i < pAdjustments->GetSize(); i++) {
        CQbObject* pRecord = pAdjustments->GetAt(i);
        LogLine("Inventory Adjustment # : %s\n", (LPCTSTR)pRecord->GetString("RefNumber"));
        LogLine("Date : %s\n", (LPCTSTR)pRecord->GetString("TxnDate"));
        LogLine("Item Qty Cost\n");
        CPtrArray* pLines = pRecord->FindFields("InventoryAdjustmentLineRet");
        for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
            CQbField* pLine = (CQbField*)pLines->GetAt(j);
            if (!IsItemLine(pLine))
                continue;
            LogLine("%s %f %f\n", (LPCTSTR)LineItemName(pLine),
                    (double)pLine->GetChildren()->GetFloat("QuantityDifference"),
                    (double)pLine->GetChildren()->GetFloat("ValueDifference"));
        }
        delete pLines;
    }
}

void CQuarnelDoc::LogPeriodReceipts()
{
    LogReceipts(m_pBills, "Bill");
    LogReceipts(m_pItemReceipts, "Item Receipt");
    LogReceipts(m_pChecks, "Check");
}

void CQuarnelDoc::LogReceipts(CQbObjectList* pRecords, const char* pszKind)
{
    if (!IsLogOn() || pRecords == NULL || pRecords->GetSize() == 0)
        return;
    CLogBatch batch(this);
    LogLine("---------------------\n");
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++) {
        CQbObject* pRecord = pRecords->GetAt(i);
        // A record with no item lines, such as a bill for expenses alone, gets no heading either.
        if (!pRecord->HasField("ItemLineRet") && !pRecord->HasField("ItemGroupLineRet"))
            continue;
        LogLine("%s # : %s\n", pszKind, (LPCTSTR)pRecord->GetString("RefNumber"));
        LogLine("Date : %s\n", (LPCTSTR)pRecord->GetString("TxnDate"));
        LogLine("Item Qty Cost\n");

        CPtrArray* pLines = pRecord->FindFields("ItemLineRet");
        for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
            CQbField* pLine = (CQbField*)pLines->GetAt(j);
            if (IsItemLine(pLine))
                LogLine("%s %f %f\n", (LPCTSTR)LineItemName(pLine),
                        (double)pLine->GetChildren()->GetFloat("Quantity"),
                        (double)pLine->GetChildren()->GetFloat("Amount"));
        }
        delete pLines;

        CPtrArray* pGroups = pRecord->FindFields("ItemGroupLineRet");
        for (INT_PTR g = 0; g < pGroups->GetSize(); g++) {
            CQbField* pGroup = (CQbField*)pGroups->GetAt(g);
            if (!pGroup->HasChildren())
                continue;
            CPtrArray* pInner = pGroup->FindChildren("ItemLineRet");
            for (INT_PTR j = 0; j < pInner->GetSize(); j++) {
                CQbField* pLine = (CQbField*)pInner->GetAt(j);
                if (IsItemLine(pLine))
                    LogLine("%s %f %f\n", (LPCTSTR)LineItemName(pLine),
                            (double)pLine->GetChildren()->GetFloat("Quantity"),
                            (double)pLine->GetChildren()->GetFloat("Amount"));
            }
            delete pInner;
        }
        delete pGroups;
    }
}

// Reads m_pBuilds, not the m_pDayBuilds list that ProcessDay fills and frees for each day.
void CQuarnelDoc::LogBuilds()
{
    if (!IsLogOn() || m_pBuilds == NULL || m_pBuilds->GetSize() == 0)
        return;
    CLogBatch batch(this);
    LogLine("---------------------\n");
    for (INT_PTR i = 0; i < m_pBuilds->GetSize(); i++) {
        CQbObject* pBuild = m_pBuilds->GetAt(i);
        LogLine("Build # : %s\n", (LPCTSTR)pBuild->GetString("RefNumber"));
        LogLine("Date : %s\n", (LPCTSTR)pBuild->GetString("TxnDate"));
        LogLine("Item Qty\n");
        CQbField* pAssembly = pBuild->FindField("ItemInventoryAssemblyRef");
        if (pAssembly != NULL && pAssembly->HasChildren())
            LogLine("%s %f\n", (LPCTSTR)pAssembly->GetChildString("FullName"),
                    (double)pBuild->GetFloat("QuantityToBuild"));
        // QuantityNeeded is logged as it stands. ValueBuilds likewise costs it without multiplying
        // by QuantityToBuild.
        CPtrArray* pLines = pBuild->FindFields("ComponentItemLineRet");
        for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
            CQbField* pLine = (CQbField*)pLines->GetAt(j);
            if (IsItemLine(pLine))
                LogLine("%s %f\n", (LPCTSTR)LineItemName(pLine),
                        (double)pLine->GetChildren()->GetFloat("QuantityNeeded"));
        }
        delete pLines;
    }
}

// names and values are matched by index. With 3 names and 2 values the third line shows its name
// and an empty value.
void CQuarnelDoc::LogValueAdjustment(const char* pszAccount, const char* pszCustomer, const CStringArray& names,
                                     const CStringArray& values)
{
    if (!IsLogOn() || names.GetSize() == 0)
        return;
    CLogBatch batch(this);
    if (pszCustomer != NULL)
        LogLine("-- Value adjust account %s for customer %s\n", pszAccount != NULL ? pszAccount : "", pszCustomer);
    else
        LogLine("-- Value adjust account %s\n", pszAccount != NULL ? pszAccount : "");
    LogLine("Item NewValue\n");
    for (INT_PTR i = 0; i < names.GetSize(); i++)
        LogLine("%s %s\n", (LPCTSTR)names.GetAt(i), i < values.GetSize() ? (LPCTSTR)values.GetAt(i) : "");
}

// AddConsumption calls this as its last step. For assemblies that is before the ValueBuilds
// passes, so the figures logged do not yet include what those passes settle.
void CQuarnelDoc::LogNewItemValues(CQuarnelItemList* pItems)
{
    if (!IsLogOn() || pItems == NULL)
        return;
    CLogBatch batch(this);
    LogLine("-- New item value\n");
    LogLine("Item Cost Account\n");
    // "%s %f %s\n" or "%s cannot find all item receipts\n" per item, put
    // together without printf: a day logs every item.
    std::string lines;
    for (INT_PTR i = 0; i < pItems->GetSize(); i++) {
        CQuarnelItem* pItem = pItems->GetAt(i);
        lines += (LPCTSTR)pItem->m_strName;
        if (pItem->IsComplete()) {
            lines += ' ';
            // Six decimals give the same text as %f: 12.5 becomes 12.500000.
            AppendFixed(lines, pItem->m_fOnHandValue, 6);
            lines += ' ';
            lines += (LPCTSTR)pItem->m_strCogsAccount;
            lines += '\n';
        } else {
            lines += " cannot find all item receipts\n";
        }
    }
    if (!lines.empty())
        LogLine("%s", lines.c_str());
}
