// Receipt lots and their owning list.
#include "Quarnel/itempo.h"

CItemPO::CItemPO() : m_fQty(0), m_fUnitCost(0)
{
}

CItemPO::~CItemPO()
{
}

CItemPOList::CItemPOList()
{
}

CItemPOList::~CItemPOList()
{
    // Each delete goes through this class's GetAt, whose cast gives the CItemPO type needed to run
    // its destructor.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CItemPO* CItemPOList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CItemPO*>(CPtrArray::GetAt(nIndex));
}
