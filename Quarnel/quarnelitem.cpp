// The day's items and the rule by which a lot fills their layers.
#include "Quarnel/quarnelitem.h"

#include <float.h>
#include <math.h>

#include "Quarnel/itempo.h"

namespace {

// The bound is a double on purpose: a difference is stored as float first,
// so one whose float value lies just under 0.02 (0.02f itself) is no
// difference.
const double kValueTolerance = 0.02;

BOOL OutsideTolerance(float fDiff)
{
    return fDiff <= -kValueTolerance || fDiff >= kValueTolerance;
}

}  // namespace

CQuarnelItem::CQuarnelItem()
    : m_fQbQty(0),
      m_fQbValue(0),
      m_fLotQty(0),
      m_fOnHandValue(0),
      m_fNewValue(0),
      m_bHasNewValue(0),
      m_fUsedQty(0),
      m_fComponentQty(0),
      m_fComponentValue(0),
      m_bWantLots(1),
      m_bSettled(0),
      m_bSettledNext(1),
      m_fBuiltQty(0),
      m_fBuildChange(0),
      m_nBuildPass(0),
      m_pLots(new CItemPOList)
{
}

CQuarnelItem::~CQuarnelItem()
{
    delete m_pLots;
}

BOOL CQuarnelItem::IsComplete()
{
    const float fNeeded = m_fQbQty + m_fComponentQty;
    return fNeeded <= m_fLotQty;
}

BOOL CQuarnelItem::ValueDiffers()
{
    const float fDiff = m_fQbValue - m_fOnHandValue;
    return OutsideTolerance(fDiff);
}

BOOL CQuarnelItem::HasBuildChange()
{
    return OutsideTolerance(m_fBuildChange);
}

BOOL CQuarnelItem::NeedsAdjustment()
{
    if (!(m_fQbQty > 0 || m_fBuiltQty > 0))
        return FALSE;
    if (m_fUsedQty == 0)
        return FALSE;
    return ValueDiffers() || HasBuildChange();
}

BOOL CQuarnelItem::CoversNoMoreThanHeld()
{
    const float fBoth = m_fQbQty + m_fComponentQty;
    // A few units in the last place: the opening lot's cover is the stored
    // cover plus the rounded difference to the edge, once per layer.
    const double dRounding = 4 * FLT_EPSILON * fabs(static_cast<double>(fBoth));
    return m_fLotQty <= fBoth + dRounding;
}

void CQuarnelItem::StartNewValue()
{
    // Whether a change was booked is kept apart from the amount: a running
    // value of exactly 0 is a value, and starting over from QuickBooks'
    // would lose the changes before it.
    if (!m_bHasNewValue)
        m_fNewValue = m_fQbValue;
    m_bHasNewValue = 1;
}

void CQuarnelItem::AddToNewValue(float fChange)
{
    m_fNewValue = m_fNewValue + fChange;
    m_bHasNewValue = 1;
}

void CQuarnelItem::AddLot(float fAmount, float fQty, CItemPO* pLot)
{
    // The walk offers lots only to incomplete items and only positive
    // quantities; anything else would divide by zero or pull value back out
    // of a full layer, so such a lot takes nothing.
    if (!(fQty > 0) || IsComplete())
        return;

    const float fOnHand = m_fQbQty;
    const float fBoth = m_fQbQty + m_fComponentQty;
    float fCovered = m_fLotQty;
    // Compared as stored, so that a lot ending exactly at a layer's edge
    // counts as reaching it.
    const float fReach = fCovered + fQty;

    if (fReach < fOnHand) {
        // Wholly in stock.
        pLot->m_fQty = fQty;
        m_fLotQty = fReach;
        m_fOnHandValue = m_fOnHandValue + fAmount;
    } else if (fReach < fBoth) {
        // Tops up the on-hand layer and reaches into the component layer.
        float fInStock = 0;
        if (fCovered < fOnHand) {
            const float fPart = fOnHand - fCovered;
            pLot->m_fQty = fPart;
            fInStock = static_cast<float>(static_cast<double>(fAmount) * fPart / fQty);
            m_fOnHandValue = m_fOnHandValue + fInStock;
        }
        m_fLotQty = fReach;
        m_fComponentValue = m_fComponentValue + static_cast<float>(static_cast<double>(fAmount) - fInStock);
    } else {
        // Fills what is left of both layers; the rest of the lot is older
        // stock that is gone.
        double dCovered = fCovered;
        if (fCovered < fOnHand) {
            const float fPart = fOnHand - fCovered;
            pLot->m_fQty = fPart;
            m_fOnHandValue = m_fOnHandValue + static_cast<float>(static_cast<double>(fPart) * fAmount / fQty);
            dCovered = fOnHand;
        }
        const double dRest = static_cast<double>(fOnHand) + m_fComponentQty - dCovered;
        m_fComponentValue = m_fComponentValue + static_cast<float>(dRest * fAmount / fQty);
        m_fLotQty = fBoth;
    }
    // Exact here (each case stores fBoth at most) while the layers are not
    // negative in size: a component need below 0 would break it.
    ASSERT(CoversNoMoreThanHeld());
}
