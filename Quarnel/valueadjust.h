#pragma once
// One adjustment group of a day (CValueAdjustList): per item, the value
// change booked in the group (CValueAdjust) and the item's running value
// before it. A list is posted as one value-only inventory adjustment whose
// lines give each item's new total value. The line-booking operations share
// each item's gap between its FIFO and QuickBooks values out over the lines
// that consumed it, in proportion to their quantities.

#include "Quarnel/stdafx.h"

class CQuarnelItem;
class CQuarnelItemList;

class CValueAdjust
{
public:
    CValueAdjust();
    virtual ~CValueAdjust();

    /// Full name of the item; the entry is found by it (exact,
    /// case-sensitive).
    CString m_strItem;
    /// The change booked for the item in this group so far, in the home
    /// currency: the sum of its lines' shares.
    float m_fChange;
    /// The item's running value (m_fNewValue) when the group booked its first
    /// change for it; the line posted is this plus m_fChange.
    float m_fValueBefore;
};

// Owns its entries; keeps them in the order they were first added.
class CValueAdjustList : public CPtrArray
{
public:
    CValueAdjustList();
    virtual ~CValueAdjustList();

    CValueAdjust* GetAt(INT_PTR nIndex) const;
    /// Exact, case-sensitive; null when none.
    CValueAdjust* Find(const char* pszItem);
    /// Adds the change to the item's entry, or appends a new entry; the value
    /// before counts only for a new entry.
    void AddValueAdjust(const char* pszItem, float fValueBefore, float fChange);
    float GetTotalChange();
    /// Appends the item names and the new-value texts ("%.2f"), entry order.
    void ToArrays(CStringArray& arrNames, CStringArray& arrValues);

    // Booking lines (arrays of CQbField*). A null item list or array does
    // nothing. Only items that need adjustment and are complete take part.
    void AddSaleLineChanges(BOOL bCredit, CQuarnelItemList* pItems, const char* pszAccount, const char* pszClass,
                            CPtrArray* pLines);
    void AddGroupLineChanges(BOOL bCredit, CQuarnelItemList* pItems, const char* pszAccount, const char* pszClass,
                             CPtrArray* pGroups, const char* pszLineName);
    /// Stock-out lines only (QuantityDifference below 0).
    void AddAdjustmentLineChanges(CQuarnelItemList* pItems, CPtrArray* pLines);
    void AddComponentLineChanges(CQuarnelItemList* pItems, CPtrArray* pLines);
    /// Books a change of quantity q for one given item, without the checks.
    void AddItemChange(CQuarnelItem* pItem, float q);
    void AddInvoiceLineChanges(CQuarnelItemList* pItems, const char* pszAccount, const char* pszClass,
                               CPtrArray* pGroups);
    void AddSalesReceiptLineChanges(CQuarnelItemList* pItems, const char* pszAccount, const char* pszClass,
                                    CPtrArray* pGroups);

private:
    /// The item a line may book for: in the list, needing adjustment and
    /// complete; null otherwise.
    CQuarnelItem* BookableItem(CQuarnelItemList* pItems, CQbField* pLine);
    /// Books the line's share for the item: steps from its running value.
    void BookShare(CQuarnelItem* pItem, float q);

    CValueAdjustList(const CValueAdjustList&);
    CValueAdjustList& operator=(const CValueAdjustList&);
};
