#pragma once
// One item of the day being valued: what QuickBooks says is on hand at the
// end of the day, and the FIFO layers built for it from receipt lots taken
// newest first: the on-hand layer (units still in stock), then behind it the
// component layer (units the day's builds consumed). Also the day's
// consumption, build-pass and booked-change bookkeeping. Lives for one day.
//
// Quantities, values and costs are single precision; every result is stored
// back as float. Quantities are compared exactly, values with a 0.02
// tolerance.

#include "Quarnel/stdafx.h"

class CItemPO;
class CItemPOList;

class CQuarnelItem
{
public:
    CQuarnelItem();
    virtual ~CQuarnelItem();

    /// The lots cover both layers (exact comparison).
    BOOL IsComplete();
    /// QuickBooks' value and the FIFO on-hand value are 0.02 or more apart.
    BOOL ValueDiffers();
    /// The builds of the day already booked 0.02 or more for the item.
    BOOL HasBuildChange();
    BOOL NeedsAdjustment();
    /// Takes one lot (newest first) into the layers. The caller has filled
    /// in the lot and appends it to m_pLots afterwards, used or not.
    void AddLot(float fAmount, float fQty, CItemPO* pLot);

    CString m_strName;
    float m_fQbQty;
    float m_fQbValue;
    CString m_strCogsAccount;
    CString m_strAssetAccount;
    float m_fLotQty;
    float m_fOnHandValue;
    float m_fNewValue;
    float m_fUsedQty;
    float m_fComponentQty;
    float m_fComponentValue;
    BOOL m_bWantLots;
    BOOL m_bSettled;
    BOOL m_bSettledNext;
    float m_fBuiltQty;
    float m_fBuildChange;
    int m_nBuildPass;
    CItemPOList* m_pLots;

private:
    CQuarnelItem(const CQuarnelItem&);
    CQuarnelItem& operator=(const CQuarnelItem&);
};
