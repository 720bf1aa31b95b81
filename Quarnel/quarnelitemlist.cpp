// The day's item list: lookup by name and the tests over all its items.
#include "Quarnel/quarnelitemlist.h"

#include <string.h>

#include "Quarnel/quarnelitem.h"

CQuarnelItemList::CQuarnelItemList() : m_nIndexed(0)
{
}

CQuarnelItemList::~CQuarnelItemList()
{
    // CPtrArray holds plain void pointers and frees none of them. GetAt gives the typed pointer,
    // so that delete runs the item's destructor, which in turn frees its lots.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CQuarnelItem* CQuarnelItemList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CQuarnelItem*>(CPtrArray::GetAt(nIndex));
}

CQuarnelItem* CQuarnelItemList::Find(const char* pszName)
{
    if (pszName == NULL)
        return NULL;
    const INT_PTR nSize = GetSize();
    if (nSize < m_nIndexed) {
        // Items were taken out: the positions are no longer right.
        m_index.clear();
        m_nIndexed = 0;
    }
    // Only the items added since the last call are read: with 3 indexed and 5 listed, positions 3
    // and 4. Null entries count as indexed but get no name.
    for (; m_nIndexed < nSize; m_nIndexed++) {
        CQuarnelItem* pItem = GetAt(m_nIndexed);
        if (pItem != NULL)
            m_index.emplace((LPCTSTR)pItem->m_strName, m_nIndexed);  // the first of a name stays
    }
    const auto it = m_index.find(pszName);
    if (it == m_index.end())
        return NULL;
    // The index gives a position, not an item, so the item standing there now is checked by name
    // before it is returned.
    CQuarnelItem* pItem = GetAt(it->second);
    if (pItem != NULL && strcmp(pItem->m_strName, pszName) == 0)
        return pItem;
    // An item replaced in place: look the slow way and index afresh.
    m_index.clear();
    // Back to 0, so the next Find indexes the whole list again; this call answers from the plain
    // scan below.
    m_nIndexed = 0;
    for (INT_PTR i = 0; i < nSize; i++) {
        pItem = GetAt(i);
        if (pItem != NULL && strcmp(pItem->m_strName, pszName) == 0)
            return pItem;
    }
    return NULL;
}

// Items with m_bWantLots cleared are passed over, so an empty list, or one where nobody wants
// lots, is complete.
BOOL CQuarnelItemList::AllComplete()
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CQuarnelItem* pItem = GetAt(i);
        if (pItem != NULL && pItem->m_bWantLots && !pItem->IsComplete())
            return FALSE;
    }
    return TRUE;
}

BOOL CQuarnelItemList::AnyNeedsAdjustment()
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CQuarnelItem* pItem = GetAt(i);
        if (pItem != NULL && pItem->NeedsAdjustment())
            return TRUE;
    }
    return FALSE;
}

// Passes count from 0 and items start at 0, so a result of 0 does not tell whether a build was
// valued.
int CQuarnelItemList::MaxBuildPass()
{
    int nMax = 0;
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CQuarnelItem* pItem = GetAt(i);
        if (pItem != NULL && pItem->m_nBuildPass > nMax)
            nMax = pItem->m_nBuildPass;
    }
    return nMax;
}

void CQuarnelItemList::SetSettled(BOOL bSettled)
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CQuarnelItem* pItem = GetAt(i);
        if (pItem != NULL)
            pItem->m_bSettled = bSettled;
    }
}

// Copying only at the end of the pass keeps what is decided during it out of m_bSettled until
// then. m_bSettledNext is left as it is and carries over to the next pass.
void CQuarnelItemList::CommitSettled()
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CQuarnelItem* pItem = GetAt(i);
        if (pItem != NULL)
            pItem->m_bSettled = pItem->m_bSettledNext;
    }
}
