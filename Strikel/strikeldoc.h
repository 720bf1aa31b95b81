#pragma once
// The removal tool's worker: opens one company file, reads the valuation
// progress stored in it, and deletes the inventory adjustments the valuation
// program posted (memo "FIFO valuation"), either all of them (then the stored
// progress is set back to "0") or those after a chosen day (then that day is
// the last valued day).
//
// The stored progress is written before the deletes, so that whatever a
// removal leaves when it is refused or stopped part way lies after the
// stored last valued day: there a valuation takes it back before it values
// the day, or stops on it loudly, and the same removal can be run again. The
// period removal stores the chosen day first; the full removal first sets
// the last valued day back to none (the file then reads as started on its
// start date with nothing valued) and resets the start only once every
// delete succeeded.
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
    /// Needs a start date, not a valued day: a file whose last valued day
    /// an earlier full removal already set back can be finished.
    int RemoveAllValuation();
    /// newUpTo: 23:59:59 of the chosen day, not after the last valued day;
    /// the last valued day itself deletes what an earlier removal after it
    /// left. Every adjustment of ours dated after the chosen day goes.
    int RemoveValuationAfter(const CTime& newUpTo);
    /// Sets the stored values to "0": the last valued day, the moment of the
    /// start, the start date, in this order (values the file does not hold
    /// are left out).
    int ResetProgress();
    int SaveUpToDate();

    /// 23:59:59 of t's local day; daylight saving is left to the C run time.
    static CTime EndOfDay(const CTime& t);
    /// 23:59:59 of the calendar day after t's day, also across a change of
    /// daylight-saving time (where adding 24 hours lands a day off).
    static CTime NextDay(const CTime& t);

    /// The connection to the opened company file, owned; null before a file
    /// is opened and after an open whose connection step failed.
    CQbConnection* m_pConnection;
    /// Full path of the chosen company file; the dialog sets it before it
    /// opens the file.
    CString m_strPath;
    /// The stored first valued day at 00:00:00 local time, owned; null when
    /// the file stores none or "0".
    CTime* m_pStartDate;
    /// The stored last valued day at 23:59:59 local time, owned; null when
    /// the file stores none, "0", or the day before the start (started,
    /// nothing valued). A period removal sets it to the chosen day.
    CTime* m_pLastUpToDate;
    /// The text of the last failed operation; may be empty after a failure
    /// (a company query QuickBooks refused).
    CString m_strError;
    /// The opened file's company record with the system's data extensions,
    /// owned; it may outlive a failed reopen of another file.
    CQbObject* m_pCompany;
    /// Folder of the event log: the application-data folder followed by the
    /// owner's folder, made when missing; empty when there is none.
    CString m_strLogFolder;

private:
    /// Queries the adjustments pFilter selects (null: every one) and deletes
    /// ours among them; FALSE with the refusal text for pAfter (the chosen
    /// day, null for the full removal) when QuickBooks refused any. A
    /// CQbException goes to the caller.
    BOOL DeleteOwnAdjustments(CQbFieldList* pFilter, const CTime* pAfter);
    /// m_strError for a removal that left refused adjustments in the file.
    void SetRefusalText(const CQbDeleteResult& result, const CTime* pAfter);
    /// Sets one stored value to "0"; a value the file does not hold is left
    /// out (it reads as none already, and QuickBooks modifies no value it
    /// does not hold).
    BOOL ResetValue(const char* pszName);
    void ClearDates();

    CStrikelDoc(const CStrikelDoc&);
    CStrikelDoc& operator=(const CStrikelDoc&);
};
