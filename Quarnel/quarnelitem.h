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
    /// For the checked build's assertions: m_fLotQty <= m_fQbQty +
    /// m_fComponentQty, the lots never taking more than the item holds. A
    /// cover brought up to a layer's edge by float sums may end a rounding
    /// past it, which is allowed.
    BOOL CoversNoMoreThanHeld();
    /// Before a change is booked: the running value starts from QuickBooks'
    /// value unless a change was booked for the item already today.
    void StartNewValue();
    /// Books a change into the running value.
    void AddToNewValue(float fChange);

    /// Full name as the valuation report's row gives it; the key the item is
    /// found by (exact, case-sensitive).
    CString m_strName;
    /// Quantity on hand at the end of the day as QuickBooks reports it, in
    /// the item's own unit: the size of the on-hand layer.
    float m_fQbQty;
    /// Value on hand at the end of the day as QuickBooks reports it, in the
    /// home currency.
    float m_fQbValue;
    /// Full name of the cost-of-goods-sold account; empty when the item has
    /// none.
    CString m_strCogsAccount;
    /// Full name of the inventory asset account; empty when it has none.
    CString m_strAssetAccount;
    /// Quantity the lots taken cover so far: grows through the on-hand layer
    /// into the component layer, never beyond m_fQbQty + m_fComponentQty.
    float m_fLotQty;
    /// FIFO value of the on-hand layer: each lot's part in it at the lot's
    /// unit cost.
    float m_fOnHandValue;
    /// Value after the changes booked for the item so far today; it starts
    /// from m_fQbValue with the first change (StartNewValue).
    float m_fNewValue;
    /// A change was booked for the item today, so m_fNewValue holds its
    /// running value, whatever that is (0 included).
    BOOL m_bHasNewValue;
    /// Quantity the day's transactions took out of stock: sale, stock-out
    /// and build component lines add to it, credit-memo lines subtract.
    /// Value changes are shared out over the day's lines in proportion to it.
    float m_fUsedQty;
    /// Quantity the day's non-pending builds use of the item as a component:
    /// the size of the component layer.
    float m_fComponentQty;
    /// FIFO value of the component layer.
    float m_fComponentValue;
    /// The item takes lots and counts in its list's completeness; cleared
    /// for an assembly built today until its build is valued. 1 at first.
    BOOL m_bWantLots;
    /// The component layer's value is final: builds using the item as a
    /// component may be valued.
    BOOL m_bSettled;
    /// What m_bSettled becomes at the end of the current build pass. 1 at
    /// first.
    BOOL m_bSettledNext;
    /// Quantity of this assembly made by the day's builds valued so far
    /// (their QuantityToBuild).
    float m_fBuiltQty;
    /// Value change already booked for the item today by builds.
    float m_fBuildChange;
    /// The build pass (from 0) in which a build of this assembly was valued.
    int m_nBuildPass;
    /// The lots taken, newest transaction first; owned, with every lot in it.
    CItemPOList* m_pLots;

private:
    CQuarnelItem(const CQuarnelItem&);
    CQuarnelItem& operator=(const CQuarnelItem&);
};
