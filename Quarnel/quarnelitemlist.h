#pragma once
// The day's items of one kind (inventory parts or assemblies), in the order
// of QuickBooks' valuation report. Owns its items. An item's name is set
// before the item is added and stays as it is while the item is listed: Find
// keeps an index of the names beside the list.

#include "Quarnel/stdafx.h"

#include <string>
#include <unordered_map>

class CQuarnelItem;

class CQuarnelItemList : public CPtrArray
{
public:
    CQuarnelItemList();
    virtual ~CQuarnelItemList();

    CQuarnelItem* GetAt(INT_PTR nIndex) const;
    /// The first item of exactly that name (byte-wise, case-sensitive).
    CQuarnelItem* Find(const char* pszName);
    /// Every item that wants lots is complete.
    BOOL AllComplete();
    BOOL AnyNeedsAdjustment();
    /// 0 for an empty list.
    int MaxBuildPass();
    void SetSettled(BOOL bSettled);
    /// Ends a build pass: what the pass decided becomes the settled state.
    void CommitSettled();

private:
    // Name -> position of the first item of that name, for the first
    // m_nIndexed items.
    std::unordered_map<std::string, INT_PTR> m_index;
    INT_PTR m_nIndexed;

    CQuarnelItemList(const CQuarnelItemList&);
    CQuarnelItemList& operator=(const CQuarnelItemList&);
};
