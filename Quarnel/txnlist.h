#pragma once
// The engine's one stream of transactions in date order (CTxnList): entries
// (CTxn) pointing at records of several query results, each tagged with a
// type code, kept in ascending date order with same-day entries in order of
// arrival. A build's entry also carries its FIFO value once known.

#include "Quarnel/stdafx.h"

// Type codes of the entries.
#define TXN_BUILD_ASSEMBLY 101
#define TXN_SALES_RECEIPT 102
#define TXN_INVOICE 103
#define TXN_BILL 104
#define TXN_ITEM_RECEIPT 105
#define TXN_INVENTORY_ADJUSTMENT 106
#define TXN_CREDIT_MEMO 107
#define TXN_CHECK 108

class CTxn
{
public:
    CTxn(int nType, CQbObject* pRecord);
    /// Leaves the record alone: it belongs to its query result list.
    ~CTxn();

    /// The display name of the type; empty for a credit memo and for an
    /// unknown code.
    CString TxnTypeName();

    CTime m_date;
    int m_nType;
    CQbObject* m_pRecord;
    /// Meaningful only while m_bBuildValueKnown is set.
    float m_fBuildValue;
    BOOL m_bBuildValueKnown;
    BOOL m_bPending;
};

// Owns its entries, not the records they point at: the caller keeps the
// record lists alive for as long as the entries are read.
class CTxnList : public CPtrArray
{
public:
    CTxnList();
    virtual ~CTxnList();

    CTxn* GetAt(INT_PTR nIndex) const;
    /// Inserts after every entry of the same or an earlier date. Null for a
    /// null record.
    CTxn* AddTxn(int nType, CQbObject* pRecord);
    /// Adds every record in list order, and gives builds their stored value.
    /// Returns the number of records.
    int AddTxns(int nType, CQbObjectList* pRecords);
    /// The first build whose record's TxnID is exactly the id.
    CTxn* FindBuild(const char* pszTxnId);
    /// Every entry is pending or has a known value.
    BOOL AllBuildsValued();

private:
    CTxnList(const CTxnList&);
    CTxnList& operator=(const CTxnList&);
};
