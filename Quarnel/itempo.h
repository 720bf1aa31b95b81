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

    CString m_strTxnType;
    CString m_strRefNumber;
    CTime m_date;
    /// The part of the lot in the on-hand layer; 0 when none of it is.
    float m_fQty;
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
