// One day's valuation: the day's transactions, QuickBooks' valuation of the
// day as item lists, and the order in which lots, consumption and builds are
// taken for them.
#include "Quarnel/quarneldoc.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quarnel/fixedtext.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"

namespace {

BOOL HasRecords(CQbObjectList* pList)
{
    return pList != NULL && pList->GetSize() > 0;
}

BOOL HoldsOwnAdjustment(CQbObjectList* pAdjustments)
{
    for (INT_PTR i = 0; pAdjustments != NULL && i < pAdjustments->GetSize(); i++)
        if (QbIsOwnAdjustment(pAdjustments->GetAt(i)))
            return TRUE;
    return FALSE;
}

int UnvaluedBuildCount(CTxnList* pBuilds)
{
    int nCount = 0;
    for (INT_PTR i = 0; pBuilds != NULL && i < pBuilds->GetSize(); i++) {
        CTxn* pEntry = pBuilds->GetAt(i);
        if (!pEntry->m_bPending && !pEntry->m_bBuildValueKnown)
            nCount++;
    }
    return nCount;
}

// The items' settled flags, in list order.
std::vector<int> SettledFlags(CQuarnelItemList* pList)
{
    std::vector<int> flags;
    for (INT_PTR i = 0; pList != NULL && i < pList->GetSize(); i++)
        flags.push_back(pList->GetAt(i)->m_bSettled);
    return flags;
}

template <class T>
void DeleteAndClear(T*& p)
{
    delete p;
    p = NULL;
}

}  // namespace

BOOL CQuarnelDoc::TakeBackLeftovers()
{
    // The day comes after the last valued day, so it holds no valuation of
    // ours: an adjustment with our memo was posted by a run that failed
    // before the day was stored. Valuing the day on top of it would book
    // its cost of goods twice, so it is deleted and left out of the day.
    if (!m_bWriting || m_pDayAdjustments == NULL)
        return TRUE;
    CQbDeleteResult result;
    QbDeleteOwnAdjustments(m_pConnection, m_pDayAdjustments, QB_TAKE_OUT, result);
    if (result.nRefused > 0) {
        m_strError =
            "A value adjustment of a valuation that did not complete could not be deleted: " + result.strRefused;
        return FALSE;
    }
    return TRUE;
}

BOOL CQuarnelDoc::ProcessDay(const CTime* pDay)
{
    if (pDay == NULL || m_pLastUpToDate == NULL || *m_pLastUpToDate > *pDay)
        return FALSE;
    // The day's queries and the progress stored after it are read from a
    // day held at its last second.
    ASSERT(*pDay == EndOfDay(*pDay));
    if (m_pConnection == NULL)
        return FALSE;

    if (IsLogOn()) {
        LogLine("---------------------\n");
        LogLine("Processing Day %s\n", (LPCTSTR)FormatShownDate(*pDay));
    }
    m_strDayText.Format("Calculation on day %s\n\n", (LPCTSTR)FormatShownDate(*pDay));
    ShowStatus(m_strDayText);

    const BOOL bAssemblies = ValuesAssemblies();
    BOOL bOk = TRUE;
    CTxnList* pDayTxns = NULL;
    CQuarnelItemList* pInv = NULL;
    CQuarnelItemList* pAsm = NULL;
    try {
        pDayTxns = QueryDayTransactions(pDay);
        // A day without sales, adjustments or builds has nothing to value and
        // still counts as valued; in a shared open it is stored only while
        // the file is still this run's, or it would store its day over a
        // later one that another run has valued meanwhile.
        if (pDayTxns == NULL && !CheckNoOtherValuation(*pDay))
            bOk = FALSE;
        if (pDayTxns != NULL) {
            pInv = BuildItemList(pDay, QUARNEL_KIND_INVENTORY);
            if (bAssemblies) {
                pAsm = BuildItemList(pDay, QUARNEL_KIND_ASSEMBLY);
                if (pInv != NULL && pAsm != NULL)
                    AddComponentNeeds(pInv, pAsm, pDayTxns);
            }
            // Lots fail only when QuickBooks' opening valuation could not be
            // read: without it the items would be valued short and the day
            // stored as if they had been.
            if (pInv == NULL || (bAssemblies && pAsm == NULL) ||
                !CollectReceiptLots(pInv, pDay, QUARNEL_KIND_INVENTORY)) {
                bOk = FALSE;
            } else {
                AddConsumption(pInv, pDayTxns);
                pInv->SetSettled(1);

                if (bAssemblies) {
                    bOk = CollectReceiptLots(pAsm, pDay, QUARNEL_KIND_ASSEMBLY);
                    AddConsumption(pAsm, pDayTxns);
                    int nPass = 0;
                    while (bOk && m_pDayBuildTxns != NULL && !m_pDayBuildTxns->AllBuildsValued()) {
                        const int nBefore = UnvaluedBuildCount(m_pDayBuildTxns);
                        const std::vector<int> settledBefore = SettledFlags(pAsm);
                        ValueBuilds(pInv, pAsm, nPass);
                        bOk = CollectReceiptLots(pAsm, pDay, QUARNEL_KIND_ASSEMBLY);
                        nPass++;
                        // A build that waits on a component no pass can value
                        // (its own build unvalued, or its assembly not in
                        // today's list) would otherwise repeat passes forever.
                        // A pass that values nothing may still settle
                        // assemblies (the first pass settles every one not
                        // built today), and a build using them can be valued
                        // only in the pass after: stop only when neither
                        // happened.
                        if (UnvaluedBuildCount(m_pDayBuildTxns) == nBefore && SettledFlags(pAsm) == settledBefore)
                            break;
                    }
                }
            }
            // The last moment before the day's adjustments are posted: a
            // run that started after this one, or has valued the day
            // meanwhile, would have them booked twice.
            if (bOk && !CheckNoOtherValuation(*pDay))
                bOk = FALSE;
            if (bOk) {
                ShowStatus(m_strDayText + "Performing valuation adjustment...");
                PumpWaitingMessages();
                if (PostDayAdjustments(pInv, pAsm, pDayTxns, *pDay)) {
                    PumpWaitingMessages();
                    WriteReport(pInv, *pDay);
                    WriteReport(pAsm, *pDay);
                } else {
                    bOk = FALSE;
                }
            }
        }
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        bOk = FALSE;
    }

    delete pInv;
    delete pAsm;
    delete pDayTxns;
    // The entries above point into these lists, so they go last.
    DeleteAndClear(m_pDayBuildTxns);
    DeleteAndClear(m_pDayInvoices);
    DeleteAndClear(m_pDaySalesReceipts);
    DeleteAndClear(m_pDayAdjustments);
    DeleteAndClear(m_pDayCreditMemos);
    DeleteAndClear(m_pDayBuilds);
    PumpWaitingMessages();
    return bOk;
}

CTxnList* CQuarnelDoc::QueryDayTransactions(const CTime* pDay)
{
    if (pDay == NULL || m_pConnection == NULL)
        return NULL;

    CQbFieldList filter;
    filter.AddTxnDateRange(*pDay, *pDay);
    filter.Add("IncludeLineItems", "true");

    // A day's lists left by an earlier day that stopped part way.
    DeleteAndClear(m_pDayBuildTxns);
    DeleteAndClear(m_pDayInvoices);
    DeleteAndClear(m_pDaySalesReceipts);
    DeleteAndClear(m_pDayAdjustments);
    DeleteAndClear(m_pDayCreditMemos);
    DeleteAndClear(m_pDayBuilds);

    PumpWaitingMessages();
    ShowStatus(m_strDayText + "Retrieving list of invoices...");
    m_pDayInvoices = m_pConnection->QueryInvoice(&filter);
    PumpWaitingMessages();
    ShowStatus(m_strDayText + "Retrieving list of sales receipts...");
    m_pDaySalesReceipts = m_pConnection->QuerySalesReceipt(&filter);
    PumpWaitingMessages();
    ShowStatus(m_strDayText + "Retrieving list of inventory adjustments...");
    m_pDayAdjustments = m_pConnection->QueryInventoryAdjustment(&filter);
    // Adjustments of ours on the day are left by a failed run, unless another
    // run is valuing the file and posted them: those must stay.
    if (HoldsOwnAdjustment(m_pDayAdjustments) && !CheckNoOtherValuation(*pDay))
        throw CQbException(m_strError);
    if (!TakeBackLeftovers())
        throw CQbException(m_strError);
    PumpWaitingMessages();
    ShowStatus(m_strDayText + "Retrieving list of credit memos...");
    m_pDayCreditMemos = m_pConnection->QueryCreditMemo(&filter);

    const BOOL bAssemblies = ValuesAssemblies();
    if (bAssemblies) {
        PumpWaitingMessages();
        ShowStatus(m_strDayText + "Retrieving list of build assembly...");
        // Without the owner id: the day's builds carry no stored value, so
        // each is valued afresh from its components.
        CQbFieldList buildFilter;
        buildFilter.AddTxnDateRange(*pDay, *pDay);
        buildFilter.Add("IncludeComponentLineItems", "true");
        m_pDayBuilds = m_pConnection->QueryBuildAssembly(&buildFilter);
        if (HasRecords(m_pDayBuilds)) {
            m_pDayBuildTxns = new CTxnList;
            m_pDayBuildTxns->AddTxns(TXN_BUILD_ASSEMBLY, m_pDayBuilds);
        }
        PumpWaitingMessages();
    }

    if (!HasRecords(m_pDayInvoices) && !HasRecords(m_pDaySalesReceipts) && !HasRecords(m_pDayAdjustments) &&
        !HasRecords(m_pDayCreditMemos) && !(bAssemblies && HasRecords(m_pDayBuilds)))
        return NULL;

    CTxnList* pTxns = new CTxnList;
    if (m_pDayInvoices != NULL)
        pTxns->AddTxns(TXN_INVOICE, m_pDayInvoices);
    if (m_pDaySalesReceipts != NULL)
        pTxns->AddTxns(TXN_SALES_RECEIPT, m_pDaySalesReceipts);
    if (m_pDayCreditMemos != NULL)
        pTxns->AddTxns(TXN_CREDIT_MEMO, m_pDayCreditMemos);
    if (m_pDayAdjustments != NULL)
        pTxns->AddTxns(TXN_INVENTORY_ADJUSTMENT, m_pDayAdjustments);
    if (bAssemblies && m_pDayBuilds != NULL)
        pTxns->AddTxns(TXN_BUILD_ASSEMBLY, m_pDayBuilds);

    LogDaySales(m_pDayInvoices, m_pDaySalesReceipts, m_pDayCreditMemos);
    LogInventoryAdjustments(m_pDayAdjustments);
    return pTxns;
}

CQuarnelItemList* CQuarnelDoc::BuildItemList(const CTime* pDay, const char* pszKind)
{
    CQuarnelItemList* pList = new CQuarnelItemList;
    ShowStatus(m_strDayText + "Retrieving QuickBooks inventory valuation...");
    if (!LoadQbValuation(pList, pDay, pszKind)) {
        delete pList;
        return NULL;
    }
    AssignItemAccounts(pList);

    if (strcmp(pszKind, QUARNEL_KIND_ASSEMBLY) == 0 && m_pDayBuilds != NULL) {
        // An assembly built today takes lots only once its build is valued:
        // the build itself is its newest lot.
        for (INT_PTR i = 0; i < m_pDayBuilds->GetSize(); i++) {
            CQbObject* pBuild = m_pDayBuilds->GetAt(i);
            if (pBuild->GetBool("IsPending", FALSE))
                continue;
            CQuarnelItem* pItem = pList->Find(pBuild->GetString("ItemInventoryAssemblyRef", "FullName"));
            if (pItem != NULL)
                pItem->m_bWantLots = 0;
        }
    }

    ShowStatus(m_strDayText + "Calculating the FIFO cost of items...");
    return pList;
}

BOOL CQuarnelDoc::LoadQbValuation(CQuarnelItemList* pList, const CTime* pDate, const char* pszKind)
{
    if (pList == NULL || pDate == NULL || m_pConnection == NULL)
        return FALSE;

    PumpWaitingMessages();
    std::unique_ptr<CQbReport> pReport;
    try {
        CTime date = *pDate;
        pReport.reset(m_pConnection->QueryInventoryValuationSummary(&date, pszKind));
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return FALSE;
    }
    if (!pReport)
        return FALSE;
    // A report QuickBooks refused has no rows; taken as it stands it would
    // read as a day without stock, and the day would be stored as valued
    // with nothing posted.
    if (!m_pConnection->IsAccepted()) {
        m_strError = m_pConnection->GetStatusMessage();
        return FALSE;
    }

    PumpWaitingMessages();
    const int nRows = pReport->GetRowCount();
    if (nRows == 0)
        return TRUE;

    std::unique_ptr<CStringArray> pQty;
    std::unique_ptr<CStringArray> pValue;
    const int nUom = pReport->GetColumnIndex("UnitOfMeasureUnit");
    if (nUom >= 0 && pReport->GetNumColumns() != pReport->GetMaxColumnID()) {
        // The rows give no cell for the unit-of-measure column, so the cells
        // after it carry ids one lower than their columns.
        int nQty = pReport->GetColumnIndex("QuantityOnHand");
        int nValue = pReport->GetColumnIndex("ValueOnHand");
        if (nQty > nUom)
            nQty--;
        if (nValue > nUom)
            nValue--;
        pQty.reset(pReport->GetColumn(nQty));
        pValue.reset(pReport->GetColumn(nValue));
    } else {
        pQty.reset(pReport->GetColumnByType("QuantityOnHand"));
        pValue.reset(pReport->GetColumnByType("ValueOnHand"));
    }

    CLogBatch batch(this);
    LogLine("-- From Inventory Report %s\n", (LPCTSTR)FormatShownDate(*pDate));
    LogLine("Item Qty Cost\n");
    std::string rows;  // "%s %f %f\n" per item, put together without printf
    for (int i = 0; i < nRows; i++) {
        CQuarnelItem* pItem = new CQuarnelItem;
        pItem->m_strName = pReport->GetRowValue(i);
        pItem->m_fQbQty = static_cast<float>(atof(i < pQty->GetSize() ? (LPCTSTR)pQty->GetAt(i) : ""));
        pItem->m_fQbValue = static_cast<float>(atof(i < pValue->GetSize() ? (LPCTSTR)pValue->GetAt(i) : ""));
        pList->Add(pItem);
        if (IsLogOn()) {
            rows += (LPCTSTR)pItem->m_strName;
            rows += ' ';
            AppendFixed(rows, pItem->m_fQbQty, 6);
            rows += ' ';
            AppendFixed(rows, pItem->m_fQbValue, 6);
            rows += '\n';
        }
    }
    if (!rows.empty())
        LogLine("%s", rows.c_str());
    return TRUE;
}

BOOL CQuarnelDoc::AssignItemAccounts(CQuarnelItemList* pList)
{
    PumpWaitingMessages();
    // Name -> COGS and asset account; the last record of a name wins. Made
    // twice a day from a thousand records, so hashed rather than sorted.
    std::unordered_map<std::string, std::pair<CString, CString> > accounts;
    CQbObjectList* sources[2] = {m_pItems, ValuesAssemblies() ? m_pAssemblyItems : NULL};
    for (CQbObjectList* pRecords : sources) {
        if (pRecords == NULL)
            continue;
        for (INT_PTR i = 0; i < pRecords->GetSize(); i++) {
            CQbObject* pRecord = pRecords->GetAt(i);
            std::pair<CString, CString>& entry = accounts[(LPCTSTR)pRecord->GetString("FullName")];
            entry.first = pRecord->GetString("COGSAccountRef", "FullName");
            entry.second = pRecord->GetString("AssetAccountRef", "FullName");
        }
    }
    if (pList == NULL)
        return TRUE;
    for (INT_PTR i = 0; i < pList->GetSize(); i++) {
        CQuarnelItem* pItem = pList->GetAt(i);
        const auto it = accounts.find((LPCTSTR)pItem->m_strName);
        if (it != accounts.end()) {
            pItem->m_strCogsAccount = it->second.first;
            pItem->m_strAssetAccount = it->second.second;
        }
    }
    return TRUE;
}
