#pragma once
// The engine's one stream of transactions in date order (CTxnList): entries
// (CTxn) pointing at records of several query results, each tagged with a
// type code, kept in ascending date order with same-day entries in order of
// arrival. A build's entry also carries its FIFO value once known.

#include "Quarnel/stdafx.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    /// The record's TxnDate at 00:00:00 local time; the zero time when it
    /// has none.
    CTime m_date;
    /// One of the TXN_ type codes.
    int m_nType;
    /// The transaction record; not owned: it belongs to the query result
    /// list it came from, which must outlive the entry.
    CQbObject* m_pRecord;
    /// A build's FIFO value in the home currency, stored or worked out
    /// today; meaningful only while m_bBuildValueKnown is set.
    float m_fBuildValue;
    /// m_fBuildValue holds the build's value.
    BOOL m_bBuildValueKnown;
    /// The record is pending; a pending transaction takes part in nothing.
    BOOL m_bPending;
};

// One line a receipt may take a lot from, as read from its record: an item
// line with an ItemRef and a positive quantity.
struct CReceiptLine
{
    CString strItem;
    float fQty;
    BOOL bHasAmount;
    /// As written, before any exchange rate.
    float fAmount;
    CString strUnit;
};

/// The lines of the fields given (CQbField* line fields, not owned) that may
/// become lots, in their order.
std::vector<CReceiptLine> ReadReceiptLines(CPtrArray* pLines, const char* pszQtyElement,
                                           const char* pszAmountElement);

// What one entry of a period's receipts offers to the walk for lots, read
// once from its record.
struct CReceiptOffer
{
    /// The record has a readable TxnDate.
    BOOL bDated;
    /// That date; the zero time without one.
    CTime date;
    CString strRefNumber;
    BOOL bHasRate;
    float fRate;
    /// Item lines, then the item lines of each item group line, in order
    /// (an adjustment's lines; none for a build).
    std::vector<CReceiptLine> lines;
};

// The receipts by the items they name, for walking back over only those
// that can give an item a lot.
struct CReceiptIndex
{
    /// By entry position.
    std::vector<CReceiptOffer> offers;
    /// Item name (a line's ItemRef, a build's assembly) -> the positions of
    /// the entries naming it, ascending.
    std::unordered_map<std::string, std::vector<INT_PTR> > byItem;
    /// The entries' dates (the zero time for one without) never go down, so
    /// the entries dated before a day are a leading run.
    BOOL bInDateOrder;
    /// The number of leading entries dated before the day (all of them when
    /// the entries are out of date order).
    INT_PTR CountBefore(const CTime& day) const;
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
    /// Read from the entries' records when first asked for and again after
    /// entries were added; the records must not change in between.
    const CReceiptIndex& GetReceiptIndex();

private:
    std::unique_ptr<CReceiptIndex> m_pReceiptIndex;
    INT_PTR m_nReceiptIndexSize;
    /// A build's TxnID -> its first entry, for the first m_nBuildsIndexed
    /// entries (emptied when an entry is added).
    std::unordered_map<std::string, CTxn*> m_builds;
    INT_PTR m_nBuildsIndexed;

    CTxnList(const CTxnList&);
    CTxnList& operator=(const CTxnList&);
};
