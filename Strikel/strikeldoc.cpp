// The removal worker: opening a company file, reading the stored progress,
// the full and the period removal, and resetting or storing the progress.

#include "Strikel/strikeldoc.h"

#include "platform/win32/win32.h"

namespace {

const char kNoFileText[] = "No QuickBooks company file is open.";

}  // namespace

CStrikelDoc::CStrikelDoc()
    : m_pConnection(NULL), m_pStartDate(NULL), m_pLastUpToDate(NULL), m_pCompany(NULL)
{
    char szPath[MAX_PATH] = {0};
    HRESULT hr = SHGetFolderPathA(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, szPath);
    // Without an application-data folder nothing is made at the root of the
    // disk: the event log then goes to the current folder.
    if (SUCCEEDED(hr) && szPath[0] != '\0') {
        m_strLogFolder = szPath;
        m_strLogFolder += "\\Corvane";
        // The folder exists only where the valuation program has run; the
        // event log needs it.
        CreateDirectoryA(m_strLogFolder, NULL);
    }
}

CStrikelDoc::~CStrikelDoc()
{
    delete m_pConnection;
    delete m_pStartDate;
    delete m_pLastUpToDate;
    delete m_pCompany;
}

void CStrikelDoc::ClearDates()
{
    delete m_pStartDate;
    m_pStartDate = NULL;
    delete m_pLastUpToDate;
    m_pLastUpToDate = NULL;
}

int CStrikelDoc::OpenCompanyFile(const char* pszPath)
{
    m_strError.Empty();
    if (m_pConnection != NULL) {
        delete m_pConnection;
        m_pConnection = NULL;
    }
    // Dates of the file opened before must never be taken for this one's.
    ClearDates();

    try {
        m_pConnection = new CQbConnection(pszPath, "Quarnel", "Corvane",
                                          m_strLogFolder.IsEmpty() ? NULL : (LPCTSTR)m_strLogFolder);
        m_pConnection->Open(TRUE);
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        delete m_pConnection;
        m_pConnection = NULL;
        return 0;
    }

    try {
        delete m_pCompany;
        m_pCompany = NULL;
        m_pCompany = m_pConnection->QueryCompany();
        if (m_pCompany == NULL)
            return 0;
        LoadProgress();
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

int CStrikelDoc::LoadProgress()
{
    ClearDates();
    if (m_pCompany == NULL)
        return 1;

    CQbField* pStart = m_pCompany->FindOwnDataExt("StartDate");
    if (pStart != NULL)
        m_pStartDate = pStart->GetDate();

    CQbField* pUpTo = m_pCompany->FindOwnDataExt("LastUpToDate");
    if (pUpTo != NULL) {
        m_pLastUpToDate = pUpTo->GetDate();
        if (m_pLastUpToDate != NULL)
            *m_pLastUpToDate = EndOfDay(*m_pLastUpToDate);
    }

    // A file started but not yet valued holds the day before its start date.
    if (m_pStartDate != NULL && m_pLastUpToDate != NULL && *m_pLastUpToDate < *m_pStartDate) {
        delete m_pLastUpToDate;
        m_pLastUpToDate = NULL;
    }
    return 1;
}

BOOL CStrikelDoc::DeletePostedAdjustments(CQbObjectList* pList, CString& strRefused)
{
    BOOL bAllDeleted = TRUE;
    for (INT_PTR i = 0; i < pList->GetSize(); i++) {
        CQbObject* pRecord = pList->GetAt(i);
        // The memo is the adjustments' only mark, so it must match exactly.
        if (pRecord->GetString("Memo") == QB_VALUATION_MEMO) {
            // A refused delete leaves the adjustment and the removal goes on;
            // the caller reports it once everything else is done.
            if (!m_pConnection->DeleteTxn(pRecord->GetString("TxnID"), "InventoryAdjustment") && bAllDeleted) {
                bAllDeleted = FALSE;
                strRefused = m_pConnection->GetStatusMessage();
            }
        }
        PumpWaitingMessages();
    }
    return bAllDeleted;
}

int CStrikelDoc::RemoveAllValuation()
{
    m_strError.Empty();
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    CQbObjectList* pList = NULL;
    try {
        // A query QuickBooks refuses raises: the progress then stays, since
        // every adjustment is still in the file.
        pList = m_pConnection->QueryInventoryAdjustment(NULL);
        PumpWaitingMessages();
        BOOL bAllDeleted = TRUE;
        CString strRefused;
        if (pList != NULL)
            bAllDeleted = DeletePostedAdjustments(pList, strRefused);
        delete pList;
        pList = NULL;
        // While an adjustment of ours is left the file must still read as
        // valued, so that the removal is offered again and no new valuation
        // takes that adjustment into its opening values.
        if (!bAllDeleted) {
            m_strError = strRefused;
            return 0;
        }
        const int nReset = ResetProgress();
        PumpWaitingMessages();
        if (!nReset)
            return 0;
    } catch (CQbException e) {
        delete pList;
        m_strError = e.GetErrorMessage();
        return 0;
    }
    // The file holds no progress any more; the next open would find none.
    ClearDates();
    return 1;
}

int CStrikelDoc::RemoveValuationAfter(const CTime& newUpTo)
{
    m_strError.Empty();
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    if (m_pLastUpToDate == NULL)
        return 0;

    CQbObjectList* pList = NULL;
    try {
        CQbFieldList filter;
        filter.AddTxnDateRange(NextDay(newUpTo), *m_pLastUpToDate);

        pList = m_pConnection->QueryInventoryAdjustment(&filter);
        PumpWaitingMessages();
        BOOL bAllDeleted = TRUE;
        CString strRefused;
        if (pList != NULL)
            bAllDeleted = DeletePostedAdjustments(pList, strRefused);
        delete pList;
        pList = NULL;
        // The old last valued day stays while an adjustment after the chosen
        // day is left, so that the same removal can be run again.
        if (!bAllDeleted) {
            m_strError = strRefused;
            return 0;
        }

        CTime oldUpTo = *m_pLastUpToDate;
        *m_pLastUpToDate = newUpTo;
        if (!SaveUpToDate()) {
            // The file still holds the old day; so must the worker.
            *m_pLastUpToDate = oldUpTo;
            return 0;
        }
    } catch (CQbException e) {
        delete pList;
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

BOOL CStrikelDoc::CheckStored(BOOL bSent)
{
    if (!bSent) {
        m_strError = kNoFileText;
        return FALSE;
    }
    // The value writes do not look at QuickBooks' answer themselves; progress
    // that was not stored must not be reported as stored.
    if (!m_pConnection->IsAccepted()) {
        m_strError = m_pConnection->GetStatusMessage();
        return FALSE;
    }
    return TRUE;
}

int CStrikelDoc::ResetProgress()
{
    if (m_pLastUpToDate == NULL || m_pStartDate == NULL)
        return 0;
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    try {
        // In this order: stopped after the first, the file reads as started
        // on its start date with nothing valued (none of our adjustments is
        // left by then), which is what it holds; after the second, as never
        // valued. The start date goes only after the last valued day, since
        // a valued day without a start date would be taken as valued by a
        // valuation from a new start.
        if (!CheckStored(m_pConnection->ModOwnCompanyDataExtTime("LastUpToDate", NULL)) ||
            !CheckStored(m_pConnection->ModOwnCompanyDataExtTime("StartDate", NULL)) ||
            !CheckStored(m_pConnection->ModOwnCompanyDataExtTime("LastExecTime", NULL)))
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    PumpWaitingMessages();
    return 1;
}

int CStrikelDoc::SaveUpToDate()
{
    if (m_pLastUpToDate == NULL)
        return 0;
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    try {
        if (!CheckStored(m_pConnection->ModOwnCompanyDataExtTime("LastUpToDate", m_pLastUpToDate)))
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    PumpWaitingMessages();
    return 1;
}

// The valuation program walks and bounds days with the same functions.
CTime CStrikelDoc::EndOfDay(const CTime& t)
{
    return QbEndOfDay(t);
}

CTime CStrikelDoc::NextDay(const CTime& t)
{
    return QbNextDay(t);
}
