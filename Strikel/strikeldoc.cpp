// The removal worker: opening a company file, reading the stored progress,
// the full and the period removal, and resetting or storing the progress.

#include "Strikel/strikeldoc.h"

#include "platform/win32/win32.h"

namespace {

const char kNoFileText[] = "No QuickBooks company file is open.";
const char kNeverValuedText[] = "FIFO inventory valuation has never been performed on this file.";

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

void CStrikelDoc::DeletePostedAdjustments(CQbObjectList* pList, CDeleteResult& result)
{
    result.nOurs = 0;
    result.nRefused = 0;
    result.strRefused.Empty();
    for (INT_PTR i = 0; pList != NULL && i < pList->GetSize(); i++) {
        CQbObject* pRecord = pList->GetAt(i);
        // The memo is the adjustments' only mark, so it must match exactly.
        if (pRecord->GetString("Memo") == QB_VALUATION_MEMO) {
            result.nOurs++;
            // A refused delete leaves the adjustment and the removal goes on;
            // the caller reports it once everything else is done.
            if (!m_pConnection->DeleteTxn(pRecord->GetString("TxnID"), "InventoryAdjustment")) {
                if (result.nRefused == 0)
                    result.strRefused = m_pConnection->GetStatusMessage();
                result.nRefused++;
            }
        }
        PumpWaitingMessages();
    }
}

void CStrikelDoc::SetRefusalText(const CDeleteResult& result, const CTime* pAfter)
{
    CString strCount;
    if (pAfter != NULL)
        strCount.Format("%d of the %d FIFO valuation adjustments after %s %s in the file.", result.nRefused,
                        result.nOurs, (LPCTSTR)FormatShownDate(*pAfter),
                        result.nRefused == 1 ? "remains" : "remain");
    else
        strCount.Format("%d of the %d FIFO valuation adjustments %s in the file.", result.nRefused, result.nOurs,
                        result.nRefused == 1 ? "remains" : "remain");
    m_strError = result.strRefused;
    if (!m_strError.IsEmpty())
        m_strError += "\n\n";
    m_strError += strCount;
    if (pAfter != NULL)
        m_strError += "  The file is valued up to " + FormatShownDate(*pAfter) +
                      "; run this removal again once QuickBooks allows the delete.";
    else
        m_strError += "  No day is valued any more and the start date is kept; run this removal again once "
                      "QuickBooks allows the delete.";
}

int CStrikelDoc::RemoveAllValuation()
{
    m_strError.Empty();
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    if (m_pStartDate == NULL) {
        m_strError = kNeverValuedText;
        return 0;
    }
    CQbObjectList* pList = NULL;
    try {
        // The last valued day goes first: from here on the file reads as
        // started on its start date with nothing valued, so that a valuation
        // takes back (or stops on) any adjustment of ours the deletes leave,
        // also when this removal is stopped part way. Refused, it deletes
        // nothing and the file reads as it did.
        if (!ResetValue("LastUpToDate"))
            return 0;
        delete m_pLastUpToDate;
        m_pLastUpToDate = NULL;

        pList = m_pConnection->QueryInventoryAdjustment(NULL);
        PumpWaitingMessages();
        CDeleteResult result;
        DeletePostedAdjustments(pList, result);
        delete pList;
        pList = NULL;
        // While an adjustment of ours is left the start date stays, so that
        // the removal is offered again.
        if (result.nRefused > 0) {
            SetRefusalText(result, NULL);
            return 0;
        }
        // The start date last: until it goes the file holds a start date,
        // and a removal stopped here can still be finished.
        if (!ResetValue("LastExecTime") || !ResetValue("StartDate"))
            return 0;
        PumpWaitingMessages();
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
    if (newUpTo > *m_pLastUpToDate) {
        m_strError = "The new up-to date is after the current one.";
        return 0;
    }

    // The chosen day is stored first: from here on every adjustment of ours
    // after it lies after the stored last valued day, where a valuation
    // takes it back before valuing its day (or stops on it), also when this
    // removal is refused or stopped part way; run again, it deletes what is
    // left. Refused, it deletes nothing and the file reads as it did.
    const CTime oldUpTo = *m_pLastUpToDate;
    *m_pLastUpToDate = newUpTo;
    if (!SaveUpToDate()) {
        // The file still holds the old day as far as we know; so must the
        // worker (a store whose answer was lost reads back at the next open).
        *m_pLastUpToDate = oldUpTo;
        return 0;
    }

    CQbObjectList* pList = NULL;
    try {
        // Every day after the chosen one, not only up to the old last valued
        // day: after a removal stopped part way that day is no longer known,
        // and an adjustment of ours after it was left by a valuation that did
        // not complete.
        CQbFieldList filter;
        CQbFieldList* pRange = new CQbFieldList;
        pRange->Add("FromTxnDate", NextDay(newUpTo), FALSE);
        filter.Add("TxnDateRangeFilter", pRange);

        pList = m_pConnection->QueryInventoryAdjustment(&filter);
        PumpWaitingMessages();
        CDeleteResult result;
        DeletePostedAdjustments(pList, result);
        delete pList;
        pList = NULL;
        if (result.nRefused > 0) {
            SetRefusalText(result, m_pLastUpToDate);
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

BOOL CStrikelDoc::ResetValue(const char* pszName)
{
    if (m_pCompany != NULL && m_pCompany->FindOwnDataExt(pszName) == NULL)
        return TRUE;
    return CheckStored(m_pConnection->ModOwnCompanyDataExtTime(pszName, NULL));
}

int CStrikelDoc::ResetProgress()
{
    if (m_pStartDate == NULL)
        return 0;
    if (m_pConnection == NULL) {
        m_strError = kNoFileText;
        return 0;
    }
    try {
        // In this order: stopped after the first, the file reads as started
        // on its start date with nothing valued; the start date goes last,
        // since a valued day without a start date would be taken as valued
        // by a valuation from a new start.
        if (!ResetValue("LastUpToDate") || !ResetValue("LastExecTime") || !ResetValue("StartDate"))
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
