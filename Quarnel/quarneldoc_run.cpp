// The valuation run: the period's lists read once, the dated transaction
// list, the report opened, then the days valued one by one, each stored in
// the company file before the next.

#include "Quarnel/quarneldoc.h"

#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"

namespace {

// Account types whose inventory adjustments count as receiving transactions;
// the cost-of-goods-sold type is left out so that our own value adjustments
// of sales are not read back as lots.
// clang-format off
const char* const kReceivingAccountTypes[] = {
    "AccountsPayable", "AccountsReceivable", "Bank", "CreditCard", "Equity",
    "Expense", "FixedAsset", "Income", "LongTermLiability", "NonPosting",
    "OtherAsset", "OtherCurrentAsset", "OtherCurrentLiability", "OtherExpense", "OtherIncome",
};
// clang-format on

}  // namespace

BOOL CQuarnelDoc::Process(const CTime* pUpTo)
{
    if (m_pStartDate == NULL) {
        m_strError = "Internal Error : 8001";
        return FALSE;
    }
    m_strError.Empty();
    if (m_pConnection == NULL || pUpTo == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return FALSE;
    }
    m_bReportWriteFailed = 0;
    // Held days: the first at 00:00:00, the last valued at 23:59:59; the
    // period's ranges and the day steps below are built on that.
    ASSERT(*m_pStartDate == StartOfDay(*m_pStartDate));
    ASSERT(m_pLastUpToDate == NULL || *m_pLastUpToDate == EndOfDay(*m_pLastUpToDate));

    OpenActivityLog();
    LogLine("Start date : %s\n", (LPCTSTR)FormatShownDate(*m_pStartDate));
    if (m_pLastUpToDate != NULL)
        LogLine("Last up to date : %s\n", (LPCTSTR)FormatShownDate(*m_pLastUpToDate));
    else
        LogLine("Last up to date : not specified\n");
    LogLine("New up to date : %s\n", (LPCTSTR)FormatShownDate(*pUpTo));
    LogLine("MultiCurrency is turned %s\n", m_bMultiCurrency ? "on" : "off");

    const CTime end = EndOfDay(*pUpTo);
    if (!ReadPeriod(end)) {
        FreeRun();
        return FALSE;
    }
    const BOOL ok = ValueDays(pUpTo, end);
    FreeRun();
    return ok;
}

BOOL CQuarnelDoc::ReadPeriod(const CTime& end)
{
    const BOOL bAssemblies = ValuesAssemblies();
    try {
        // Items of every status: QuickBooks' valuation of a day lists an
        // inactive item while it still holds stock, and it can still be sold;
        // it is booked on its own accounts like any other.
        CQbFieldList everyStatus;
        everyStatus.Add("ActiveStatus", "All");
        if (bAssemblies) {
            PumpWaitingMessages();
            m_pAssemblyItems = m_pConnection->QueryItemInventoryAssembly(&everyStatus);
            PumpWaitingMessages();
        }

        PumpWaitingMessages();
        ShowStatus("Retrieving the item list...");
        m_pItems = m_pConnection->QueryItemInventory(&everyStatus);

        if (bAssemblies)
            m_pPurchaseCosts = LoadPurchaseCosts();

        PumpWaitingMessages();
        m_arrCogsAccounts.RemoveAll();
        m_arrCogsAccounts.Add("");
        for (INT_PTR i = 0; m_pItems != NULL && i < m_pItems->GetSize(); i++)
            AddCogsAccount(m_pItems->GetAt(i)->GetString("COGSAccountRef", "FullName"));
        if (bAssemblies) {
            PumpWaitingMessages();
            for (INT_PTR i = 0; m_pAssemblyItems != NULL && i < m_pAssemblyItems->GetSize(); i++)
                AddCogsAccount(m_pAssemblyItems->GetAt(i)->GetString("COGSAccountRef", "FullName"));
        }

        LoadClasses();

        {
            CQbFieldList filter;
            filter.AddTxnDateRange(*m_pStartDate, end);
            filter.Add("IncludeLineItems", "true");
            PumpWaitingMessages();
            ShowStatus("Retrieving the list of item receipts...");
            m_pItemReceipts = m_pConnection->QueryItemReceipt(&filter);
            PumpWaitingMessages();
            ShowStatus("Retrieving the list of bills...");
            m_pBills = m_pConnection->QueryBill(&filter);
            ShowStatus("Retrieving the list of checks...");
            m_pChecks = m_pConnection->QueryCheck(&filter);
        }

        QueryAdjustments(end);

        LogPeriodReceipts();
        LogInventoryAdjustments(m_pAdjustments);

        if (bAssemblies) {
            CQbFieldList filter;
            filter.Add("IncludeComponentLineItems", "true");
            filter.Add("OwnerID", QB_OWNER_ID);
            m_pBuilds = m_pConnection->QueryBuildAssembly(&filter);
            LogBuilds();
        }
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return FALSE;
    }

    m_pTxns = new CTxnList;
    m_pTxns->AddTxns(TXN_BILL, m_pBills);
    m_pTxns->AddTxns(TXN_ITEM_RECEIPT, m_pItemReceipts);
    m_pTxns->AddTxns(TXN_CHECK, m_pChecks);
    m_pTxns->AddTxns(TXN_INVENTORY_ADJUSTMENT, m_pAdjustments);
    if (bAssemblies)
        m_pTxns->AddTxns(TXN_BUILD_ASSEMBLY, m_pBuilds);

    ShowStatus("Preparing...");
    PumpWaitingMessages();
    return TRUE;
}

BOOL CQuarnelDoc::ValueDays(const CTime* pUpTo, const CTime& end)
{
    BOOL ok = TRUE;
    // Days are stepped by calendar date (NextDay), so that a change of
    // daylight-saving time neither skips nor repeats a date.
    const CTime firstDay = m_pLastUpToDate != NULL ? NextDay(*m_pLastUpToDate) : EndOfDay(*m_pStartDate);
    // Enterprise editions open the file shared, so another program may be
    // valuing it as well; each day would then be booked twice. A run that
    // finds the file valued further stops before it replaces the report of
    // the run that did so.
    if (!CheckNoOtherValuation(firstDay))
        return FALSE;
    if (!OpenReport(firstDay, *pUpTo))
        return FALSE;
    if (!ClaimFile(firstDay))
        return FALSE;

    try {
        if (m_pLastUpToDate == NULL) {
            m_pLastUpToDate = new CTime(EndOfDay(*m_pStartDate));
            ok = ProcessDay(m_pLastUpToDate);
            if (ok)
                ok = SaveUpToDate();
            if (!ok) {
                delete m_pLastUpToDate;
                m_pLastUpToDate = NULL;
            }
        }
        if (ok) {
            CTime lastStored = *m_pLastUpToDate;
            for (CTime day = NextDay(lastStored); ok && day <= end; day = NextDay(day)) {
                *m_pLastUpToDate = day;
                ok = ProcessDay(m_pLastUpToDate);
                if (ok)
                    ok = SaveUpToDate();
                if (ok)
                    lastStored = day;
            }
            if (!ok)
                *m_pLastUpToDate = lastStored;
        }
    } catch (CQbException e) {
        // The day catches the library's failures itself; this is the last
        // guard so that a stray one still ends the run as a failure.
        m_strError = e.GetErrorMessage();
        ok = FALSE;
    }

    if (ok && m_bReportWriteFailed) {
        m_strError.Format("The valuation is completed, but the report %s could not be written completely.",
                          (LPCTSTR)m_strReportPath);
        ok = FALSE;
    }

    m_strRunID.Empty();
    return ok;
}

// Releases everything a run may have loaded and closes the report. Each pointer is set to null
// after its delete, so the call works from any stage of the run, can be repeated, and leaves
// nothing stale for the next run.
void CQuarnelDoc::FreeRun()
{
    delete m_pItems;
    m_pItems = NULL;
    delete m_pItemReceipts;
    m_pItemReceipts = NULL;
    delete m_pBills;
    m_pBills = NULL;
    delete m_pChecks;
    m_pChecks = NULL;
    delete m_pAdjustments;
    m_pAdjustments = NULL;
    // The transaction list points into the lists above and below; it holds
    // no records of its own.
    delete m_pTxns;
    m_pTxns = NULL;
    delete m_pOpeningItems;
    m_pOpeningItems = NULL;
    delete m_pOpeningAssemblies;
    m_pOpeningAssemblies = NULL;
    delete m_pAssemblyItems;
    m_pAssemblyItems = NULL;
    delete m_pBuilds;
    m_pBuilds = NULL;
    delete m_pPurchaseCosts;
    m_pPurchaseCosts = NULL;
    // Abort closes the file without throwing, which Close could do. The lines went out unbuffered,
    // so nothing is lost, and the file has to be closed before the next run can open its report.
    if (m_fileReport.IsOpen())
        m_fileReport.Abort();
}

CMapStringToString* CQuarnelDoc::LoadPurchaseCosts()
{
    CMapStringToString* pMap = new CMapStringToString;
    static const struct
    {
        const char* pszStatus;
        CQbObjectList* (CQbRequestBase::*query)(CQbFieldList*);
    } kLists[] = {
        {"Retrieving the non-inventory part list...", &CQbRequestBase::QueryItemNonInventory},
        {"Retrieving the service list...", &CQbRequestBase::QueryItemService},
        {"Retrieving the other charge list...", &CQbRequestBase::QueryItemOtherCharge},
    };
    // Without a filter QuickBooks gives active items only, and a build whose
    // component was made inactive since would be valued without its cost.
    CQbFieldList everyStatus;
    everyStatus.Add("ActiveStatus", "All");
    try {
        for (const auto& list : kLists) {
            PumpWaitingMessages();
            ShowStatus(list.pszStatus);
            CQbObjectList* pRecords = (m_pConnection->*list.query)(&everyStatus);
            AddPurchaseCosts(pMap, pRecords);
            delete pRecords;
        }
    } catch (...) {
        delete pMap;
        throw;
    }
    return pMap;
}

void CQuarnelDoc::AddPurchaseCosts(CMapStringToString* pMap, CQbObjectList* pRecords)
{
    if (pMap == NULL || pRecords == NULL)
        return;
    // A record carries either one price for sale or purchase, which is then taken as the cost, or
    // separate sales and purchase fields, of which only PurchaseCost counts. A record with neither
    // is still entered, with an empty cost.
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++) {
        CQbObject* pRecord = pRecords->GetAt(i);
        CString strCost;
        if (pRecord->HasField("SalesOrPurchase"))
            strCost = pRecord->GetString("SalesOrPurchase", "Price");
        else if (pRecord->HasField("SalesAndPurchase"))
            strCost = pRecord->GetString("SalesAndPurchase", "PurchaseCost");
        pMap->SetAt(pRecord->GetString("FullName"), strCost);
    }
}

// Keeps the list free of duplicates. Null counts as the empty name, and the comparison is exact,
// so names differing only in case remain separate entries.
void CQuarnelDoc::AddCogsAccount(const char* pszName)
{
    CString strName(pszName != NULL ? pszName : "");
    for (INT_PTR i = 0; i < m_arrCogsAccounts.GetSize(); i++) {
        if (m_arrCogsAccounts.GetAt(i) == strName)
            return;
    }
    m_arrCogsAccounts.Add(strName);
}

void CQuarnelDoc::LoadClasses()
{
    m_arrClasses.RemoveAll();
    m_arrClasses.Add("");
    // Without a filter QuickBooks gives the active classes only, and a sale
    // line of a class made inactive since would match no group.
    CQbFieldList everyStatus;
    everyStatus.Add("ActiveStatus", "All");
    CQbObjectList* pClasses = m_pConnection->QueryClass(&everyStatus);
    for (INT_PTR i = 0; pClasses != NULL && i < pClasses->GetSize(); i++) {
        CString strName = pClasses->GetAt(i)->GetString("FullName");
        if (!strName.IsEmpty())
            m_arrClasses.Add(strName);
    }
    delete pClasses;
}

void CQuarnelDoc::QueryAdjustments(const CTime& end)
{
    CQbFieldList filter;
    filter.AddTxnDateRange(*m_pStartDate, end);
    ShowStatus("Retrieving the list of accounts...");
    AddAccountFilter(&filter);
    filter.Add("IncludeLineItems", "true");
    ShowStatus("Retrieving the list of inventory adjustments...");
    m_pAdjustments = m_pConnection->QueryInventoryAdjustment(&filter);
}

// Turns the account types into the list IDs of the matching accounts, since the adjustment query
// filters by account and not by type. When no account comes back, no AccountFilter is added and
// the dates alone limit the query.
void CQuarnelDoc::AddAccountFilter(CQbFieldList* pFilter)
{
    CQbFieldList types;
    for (const char* pszType : kReceivingAccountTypes)
        types.Add("AccountType", pszType);
    CQbObjectList* pAccounts = m_pConnection->QueryAccount(&types);
    if (pAccounts != NULL && pAccounts->GetSize() > 0) {
        CQbFieldList* pIds = new CQbFieldList;
        for (INT_PTR i = 0; i < pAccounts->GetSize(); i++)
            pIds->Add("ListID", pAccounts->GetAt(i)->GetString("ListID"));
        pFilter->Add("AccountFilter", pIds);
    }
    delete pAccounts;
}
