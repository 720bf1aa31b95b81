#pragma once
// The removal tool's worker: opens one company file, reads the valuation
// progress stored in it, and deletes the inventory adjustments the valuation
// program posted (memo "FIFO valuation"), either all of them (then the stored
// progress is set back to "0") or those after a chosen day (then that day is
// stored as the last valued day). While any of them is left, the stored
// progress stays as it was, so that the removal can be run again.
//
// Operations return 1 for success and 0 for failure with the text in
// m_strError (which may be empty); no CQbException gets out.

#include "Strikel/stdafx.h"

class CStrikelDoc
{
public:
    CStrikelDoc();
    ~CStrikelDoc();

    int OpenCompanyFile(const char* pszPath);
    /// Fills both dates from the company record. Always 1.
    int LoadProgress();
    int RemoveAllValuation();
    /// newUpTo: 23:59:59 of the chosen day.
    int RemoveValuationAfter(const CTime& newUpTo);
    int ResetProgress();
    int SaveUpToDate();

    /// 23:59:59 of t's local day; daylight saving is left to the C run time.
    static CTime EndOfDay(const CTime& t);
    /// 23:59:59 of the calendar day after t's day, also across a change of
    /// daylight-saving time (where adding 24 hours lands a day off).
    static CTime NextDay(const CTime& t);

    CQbConnection* m_pConnection;
    CString m_strPath;
    CTime* m_pStartDate;
    CTime* m_pLastUpToDate;
    CString m_strError;
    CQbObject* m_pCompany;
    CString m_strLogFolder;

private:
    /// Deletes the "FIFO valuation" adjustments among pList; FALSE, with
    /// QuickBooks' reason for the first refusal, when it kept any of them.
    BOOL DeletePostedAdjustments(CQbObjectList* pList, CString& strRefused);
    BOOL CheckStored(BOOL bSent);
    void ClearDates();

    CStrikelDoc(const CStrikelDoc&);
    CStrikelDoc& operator=(const CStrikelDoc&);
};
