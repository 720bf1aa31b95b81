#pragma once
// What both programs know of the valuation stored in a company file: the
// names they open it under, the progress values and how they read back, the
// mark of the posted adjustments and how those are deleted. Each program
// composes its own messages around these.

#include "Tessel/stdafx.h"

class CQbRequestBase;
class CQbObject;
class CQbObjectList;

/// The application name and id both programs open a company file under (a
/// file authorised for one is so for the other); the id also names the
/// folder, under a system folder, that holds both programs' files.
#define QB_APP_NAME "Quarnel"
#define QB_APP_ID "Corvane"

/// The memo of every value adjustment the valuation posts: the one mark by
/// which the removal tool knows them.
#ifndef QB_VALUATION_MEMO
#define QB_VALUATION_MEMO "FIFO valuation"
#endif

/// The company values that carry the progress: the first valued day, the
/// moment that day was stored, the last valued day.
#define QB_START_DATE "StartDate"
#define QB_LAST_EXEC_TIME "LastExecTime"
#define QB_LAST_UP_TO_DATE "LastUpToDate"

/// Either program's answer to a request for QuickBooks with no file open.
#define QB_NO_FILE_TEXT "No QuickBooks company file is open."

/// The system folder nFolder (CSIDL_...) followed by "\" QB_APP_ID, created;
/// empty when the system names no such folder.
CString QbMakeOwnerFolder(int nFolder);

/// New CTime at 23:59:59 of the stored last valued day; null when pCompany
/// holds none, no date ("0"), or one earlier than pStartDate: a started file
/// holds the day before its start.
CTime* QbReadUpToDate(CQbObject* pCompany, const CTime* pStartDate);
/// Frees the dates given and replaces them with those pCompany stores (new
/// CTimes, null for none); ppLastExecTime may be null. Returns whether
/// pCompany holds a start value at all, "0" included.
BOOL QbLoadProgress(CQbObject* pCompany, CTime*& pStartDate, CTime*& pLastUpToDate, CTime** ppLastExecTime);

/// Whether an adjustment record is one the valuation posted.
BOOL QbIsOwnAdjustment(CQbObject* pRecord);

/// The value writes send their request without looking at the answer: TRUE
/// when the request went out and QuickBooks accepted it; otherwise FALSE with
/// QB_NO_FILE_TEXT or QuickBooks' message in strError.
BOOL QbStoredOrError(CQbRequestBase* pConnection, BOOL bSent, CString& strError);

/// What deleting the adjustments of ours in one list came to.
struct CQbDeleteResult
{
    int nOurs;           // adjustments of ours tried
    int nRefused;        // of them, deletes QuickBooks refused
    CString strRefused;  // QuickBooks' reason for the first refusal
};
enum QbDeleteMode {
    /// First to last; a refused delete leaves the adjustment and the walk
    /// goes on.
    QB_DELETE_EVERY,
    /// Last to first, each deleted record taken out of the list and freed;
    /// the first refusal ends the walk.
    QB_TAKE_OUT,
};
/// Deletes the adjustments of ours among pList (null: none), pumping after
/// each record; a CQbException goes to the caller.
void QbDeleteOwnAdjustments(CQbRequestBase* pConnection, CQbObjectList* pList, QbDeleteMode mode,
                            CQbDeleteResult& result);
