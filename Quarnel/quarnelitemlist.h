#pragma once
// The day's items of one kind (inventory parts or assemblies), in the order
// of QuickBooks' valuation report. Owns its items.

#include "Quarnel/stdafx.h"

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
    CQuarnelItemList(const CQuarnelItemList&);
    CQuarnelItemList& operator=(const CQuarnelItemList&);
};
