// The dated transaction list.
#include "Quarnel/txnlist.h"

#include <string.h>

#include <algorithm>

CTxn::CTxn(int nType, CQbObject* pRecord)
    : m_nType(nType), m_pRecord(pRecord), m_fBuildValue(0), m_bBuildValueKnown(0), m_bPending(0)
{
}

CTxn::~CTxn()
{
}

CString CTxn::TxnTypeName()
{
    switch (m_nType) {
    case TXN_BUILD_ASSEMBLY:
        return "Build Assembly";
    case TXN_SALES_RECEIPT:
        return "Sales Receipt";
    case TXN_INVOICE:
        return "Invoice";
    case TXN_BILL:
        return "Bill";
    case TXN_ITEM_RECEIPT:
        return "Item Receipt";
    case TXN_INVENTORY_ADJUSTMENT:
        return "Inventory Adjustment";
    case TXN_CHECK:
        return "Check";
    default:
        // Credit memos have no display name: they never bring a lot in.
        return "";
    }
}

CTxnList::CTxnList()
{
}

CTxnList::~CTxnList()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CTxn* CTxnList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CTxn*>(CPtrArray::GetAt(nIndex));
}

CTxn* CTxnList::AddTxn(int nType, CQbObject* pRecord)
{
    if (pRecord == NULL)
        return NULL;
    CTxn* pTxn = new CTxn(nType, pRecord);
    // QuickBooks' transactions always carry a date; one without keeps the
    // zero time and so sorts before every dated entry.
    CTime* pDate = pRecord->GetDate("TxnDate");
    if (pDate != NULL) {
        pTxn->m_date = *pDate;
        delete pDate;
    }
    pTxn->m_bPending = pRecord->GetBool("IsPending", FALSE) ? 1 : 0;

    // In front of the first entry dated later; a period's list holds up to a
    // hundred thousand entries, so the place is found by halving.
    void** pBegin = GetData();
    void** pEnd = pBegin + GetSize();
    void** pPlace = std::upper_bound(pBegin, pEnd, pTxn, [](const void* pNew, const void* pEntry) {
        return static_cast<const CTxn*>(pNew)->m_date < static_cast<const CTxn*>(pEntry)->m_date;
    });
    if (pPlace == pEnd)
        Add(pTxn);
    else
        InsertAt(pPlace - pBegin, pTxn);
    return pTxn;
}

int CTxnList::AddTxns(int nType, CQbObjectList* pRecords)
{
    if (pRecords == NULL)
        return 0;
    const int nCount = static_cast<int>(pRecords->GetSize());
    for (int i = 0; i < nCount; i++) {
        CTxn* pTxn = AddTxn(nType, pRecords->GetAt(i));
        if (pTxn == NULL || nType != TXN_BUILD_ASSEMBLY)
            continue;
        // Builds valued in an earlier run keep their value in our own data
        // extension, written as "%f".
        CQbField* pValue = pTxn->m_pRecord->FindOwnDataExt("BuildValue");
        if (pValue != NULL) {
            pTxn->m_fBuildValue = pValue->GetFloat();
            pTxn->m_bBuildValueKnown = 1;
        }
    }
    return nCount;
}

CTxn* CTxnList::FindBuild(const char* pszTxnId)
{
    if (pszTxnId == NULL)
        return NULL;
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CTxn* pTxn = GetAt(i);
        if (pTxn->m_nType == TXN_BUILD_ASSEMBLY && strcmp(pTxn->m_pRecord->GetString("TxnID"), pszTxnId) == 0)
            return pTxn;
    }
    return NULL;
}

BOOL CTxnList::AllBuildsValued()
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CTxn* pTxn = GetAt(i);
        if (!pTxn->m_bPending && !pTxn->m_bBuildValueKnown)
            return FALSE;
    }
    return TRUE;
}
