// The removal worker: opening a company file, reading the stored progress,
// the full and the period removal, and resetting or storing the progress.

#include "Strikel/strikeldoc.h"

#include <memory>

#include "platform/win32/win32.h"

namespace {

const char kNeverValuedText[] = "FIFO inventory valuation has never been performed on this file.";

}  // namespace

CStrikelDoc::CStrikelDoc() : m_pConnection(NULL), m_pStartDate(NULL), m_pLastUpToDate(NULL), m_pCompany(NULL)
{
    // Made here too: it exists only where the valuation program has run, and
    // the event log needs it. Without an application-data folder it is empty
    // and the event log goes to the current folder.
    m_strLogFolder = QbMakeOwnerFolder(CSIDL_APPDATA);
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
        m_pConnection = new CQbConnection(pszPath, QB_APP_NAME, QB_APP_ID,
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
    QbLoadProgress(m_pCompany, m_pStartDate, m_pLastUpToDate, NULL);
    return 1;
}

BOOL CStrikelDoc::DeleteOwnAdjustments(CQbFieldList* pFilter, const CTime* pAfter)
{
    std::unique_ptr<CQbObjectList> pList(m_pConnection->QueryInventoryAdjustment(pFilter));
    PumpWaitingMessages();
    // A refused delete leaves the adjustment and the removal goes on; it is
    // reported once everything else is done.
    CQbDeleteResult result;
    QbDeleteOwnAdjustments(m_pConnection, pList.get(), QB_DELETE_EVERY, result);
    pList.reset();
    if (result.nRefused > 0) {
        SetRefusalText(result, pAfter);
        return FALSE;
    }
    return TRUE;
}

void CStrikelDoc::SetRefusalText(const CQbDeleteResult& result, const CTime* pAfter)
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
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    if (m_pStartDate == NULL) {
        m_strError = kNeverValuedText;
        return 0;
    }
    try {
        // The last valued day goes first: from here on the file reads as
        // started on its start date with nothing valued, so that a valuation
        // takes back (or stops on) any adjustment of ours the deletes leave,
        // also when this removal is stopped part way. Refused, it deletes
        // nothing and the file reads as it did.
        if (!ResetValue(QB_LAST_UP_TO_DATE))
            return 0;
        delete m_pLastUpToDate;
        m_pLastUpToDate = NULL;

        // While an adjustment of ours is left the start date stays, so that
        // the removal is offered again.
        if (!DeleteOwnAdjustments(NULL, NULL))
            return 0;
        // The start date last: until it goes the file holds a start date,
        // and a removal stopped here can still be finished.
        if (!ResetValue(QB_LAST_EXEC_TIME) || !ResetValue(QB_START_DATE))
            return 0;
        PumpWaitingMessages();
    } catch (CQbException e) {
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
        m_strError = QB_NO_FILE_TEXT;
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

    try {
        // Every day after the chosen one, not only up to the old last valued
        // day: after a removal stopped part way that day is no longer known,
        // and an adjustment of ours after it was left by a valuation that did
        // not complete.
        CQbFieldList filter;
        CQbFieldList* pRange = new CQbFieldList;
        pRange->Add("FromTxnDate", NextDay(newUpTo), FALSE);
        filter.Add("TxnDateRangeFilter", pRange);

        if (!DeleteOwnAdjustments(&filter, m_pLastUpToDate))
            return 0;
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return 0;
    }
    return 1;
}

BOOL CStrikelDoc::ResetValue(const char* pszName)
{
    if (m_pCompany != NULL && m_pCompany->FindOwnDataExt(pszName) == NULL)
        return TRUE;
    return QbStoredOrError(m_pConnection, m_pConnection->ModOwnCompanyDataExtTime(pszName, NULL), m_strError);
}

int CStrikelDoc::ResetProgress()
{
    if (m_pStartDate == NULL)
        return 0;
    if (m_pConnection == NULL) {
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    try {
        // In this order: stopped after the first, the file reads as started
        // on its start date with nothing valued; the start date goes last,
        // since a valued day without a start date would be taken as valued
        // by a valuation from a new start.
        if (!ResetValue(QB_LAST_UP_TO_DATE) || !ResetValue(QB_LAST_EXEC_TIME) || !ResetValue(QB_START_DATE))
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
        m_strError = QB_NO_FILE_TEXT;
        return 0;
    }
    try {
        const BOOL bSent = m_pConnection->ModOwnCompanyDataExtTime(QB_LAST_UP_TO_DATE, m_pLastUpToDate);
        if (!QbStoredOrError(m_pConnection, bSent, m_strError))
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
