#pragma once
// One receipt lot (CItemPO): a receiving transaction's line as offered to an
// item, with the part of it that lies in the item's on-hand layer, and the
// owning list of an item's lots (CItemPOList), kept in the order taken.

#include "Quarnel/stdafx.h"

class CItemPO
{
public:
    CItemPO();
    virtual ~CItemPO();

    /// Display name of the type of the transaction that brought the lot in
    /// ("Bill", "Build Assembly", ...), or "Before FIFO" for an opening lot.
    CString m_strTxnType;
    /// The transaction's reference number; empty for an opening lot.
    CString m_strRefNumber;
    /// The transaction's date at 00:00:00 local time; for an opening lot the
    /// day before the valuation's start date.
    CTime m_date;
    /// The part of the lot (in the item's unit) in the on-hand layer; 0 when
    /// none of it is.
    float m_fQty;
    /// The lot's amount (home currency) divided by its quantity.
    float m_fUnitCost;
};

// Owns its lots: the destructor deletes every one of them.
class CItemPOList : public CPtrArray
{
public:
    CItemPOList();
    virtual ~CItemPOList();

    CItemPO* GetAt(INT_PTR nIndex) const;

private:
    CItemPOList(const CItemPOList&);
    CItemPOList& operator=(const CItemPOList&);
};
