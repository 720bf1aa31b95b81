// The stored valuation's names and rules, shared by both programs.
#include "Tessel/qbvaluation.h"

#include "Tessel/qbrequestbase.h"
#include "Tessel/qbfield.h"
#include "Tessel/qbobject.h"
#include "Tessel/qbprogressdlg.h"
#include "Tessel/qbutils.h"
#include "platform/win32/win32.h"

CString QbMakeOwnerFolder(int nFolder)
{
    char szPath[MAX_PATH] = {0};
    HRESULT hr = SHGetFolderPathA(NULL, nFolder | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, szPath);
    // Nothing is made at the root of the disk.
    if (FAILED(hr) || szPath[0] == '\0')
        return CString();
    CString strFolder(szPath);
    strFolder += "\\" QB_APP_ID;
    // It may exist already; a folder that cannot be made shows when a file
    // in it cannot be.
    CreateDirectoryA(strFolder, NULL);
    return strFolder;
}

CTime* QbReadUpToDate(CQbObject* pCompany, const CTime* pStartDate)
{
    CQbField* pUpTo = pCompany != NULL ? pCompany->FindOwnDataExt(QB_LAST_UP_TO_DATE) : NULL;
    CTime* pDay = pUpTo != NULL ? pUpTo->GetDate() : NULL;
    if (pDay == NULL)
        return NULL;
    *pDay = QbEndOfDay(*pDay);
    // A file that is started but not yet valued holds the day before its
    // start date.
    if (pStartDate != NULL && *pDay < *pStartDate) {
        delete pDay;
        return NULL;
    }
    return pDay;
}

BOOL QbLoadProgress(CQbObject* pCompany, CTime*& pStartDate, CTime*& pLastUpToDate, CTime** ppLastExecTime)
{
    delete pStartDate;
    pStartDate = NULL;
    delete pLastUpToDate;
    pLastUpToDate = NULL;
    if (ppLastExecTime != NULL) {
        delete *ppLastExecTime;
        *ppLastExecTime = NULL;
    }
    if (pCompany == NULL)
        return FALSE;

    CQbField* pStart = pCompany->FindOwnDataExt(QB_START_DATE);
    if (pStart != NULL)
        pStartDate = pStart->GetDate();
    if (ppLastExecTime != NULL) {
        CQbField* pExec = pCompany->FindOwnDataExt(QB_LAST_EXEC_TIME);
        if (pExec != NULL)
            *ppLastExecTime = pExec->GetDateTime();
    }
    pLastUpToDate = QbReadUpToDate(pCompany, pStartDate);
    return pStart != NULL ? TRUE : FALSE;
}

BOOL QbIsOwnAdjustment(CQbObject* pRecord)
{
    // The memo is the adjustments' only mark, so it must match exactly.
    return pRecord->GetString("Memo") == QB_VALUATION_MEMO ? TRUE : FALSE;
}

BOOL QbStoredOrError(CQbRequestBase* pConnection, BOOL bSent, CString& strError)
{
    if (!bSent) {
        strError = QB_NO_FILE_TEXT;
        return FALSE;
    }
    // A value QuickBooks refused to store must not count as stored.
    if (!pConnection->IsAccepted()) {
        strError = pConnection->GetStatusMessage();
        return FALSE;
    }
    return TRUE;
}

void QbDeleteOwnAdjustments(CQbRequestBase* pConnection, CQbObjectList* pList, QbDeleteMode mode,
                            CQbDeleteResult& result)
{
    result.nOurs = 0;
    result.nRefused = 0;
    result.strRefused.Empty();
    const BOOL bTakeOut = mode == QB_TAKE_OUT;
    const INT_PTR nSize = pList != NULL ? pList->GetSize() : 0;
    for (INT_PTR n = 0; n < nSize; n++) {
        // Taking out from the last leaves the records still to walk in place.
        const INT_PTR i = bTakeOut ? nSize - 1 - n : n;
        CQbObject* pRecord = pList->GetAt(i);
        if (QbIsOwnAdjustment(pRecord)) {
            result.nOurs++;
            if (!pConnection->DeleteTxn(pRecord->GetString("TxnID"), "InventoryAdjustment")) {
                if (result.nRefused == 0)
                    result.strRefused = pConnection->GetStatusMessage();
                result.nRefused++;
                if (bTakeOut)
                    return;
            } else if (bTakeOut) {
                pList->RemoveAt(i);
                delete pRecord;
            }
        }
        PumpWaitingMessages();
    }
}
