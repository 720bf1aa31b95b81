// Adjustment groups and the sharing of an item's value gap over the lines
// that consumed it.
#include "Quarnel/valueadjust.h"

#include <stdlib.h>
#include <string.h>

#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"

namespace {

// A null name stands for "none", the same as the empty name.
BOOL SameName(const CString& str, const char* psz)
{
    return strcmp(str, psz != NULL ? psz : "") == 0;
}

// Text that does not start with a number also gives 0, and a booked quantity of 0 has no share in
// the gap.
float LineNumber(CQbField* pLine, const char* pszElement)
{
    // Read as text, so an absent element is 0 rather than the getters' -1.
    return static_cast<float>(atof(pLine->GetChildString(pszElement)));
}

}  // namespace

CValueAdjust::CValueAdjust() : m_fChange(0), m_fValueBefore(0)
{
}

CValueAdjust::~CValueAdjust()
{
}

CValueAdjustList::CValueAdjustList()
{
}

CValueAdjustList::~CValueAdjustList()
{
    // Entries are made with new in AddValueAdjust and owned by the list, while the base array
    // frees only its storage of pointers.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CValueAdjust* CValueAdjustList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CValueAdjust*>(CPtrArray::GetAt(nIndex));
}

// A null name finds nothing here, not even an entry with an empty name, unlike SameName, which
// treats the two as equal.
CValueAdjust* CValueAdjustList::Find(const char* pszItem)
{
    if (pszItem == NULL)
        return NULL;
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CValueAdjust* pEntry = GetAt(i);
        if (strcmp(pEntry->m_strItem, pszItem) == 0)
            return pEntry;
    }
    return NULL;
}

// Only the first booking sets the value before; later ones add up their changes. Bookings of (100,
// +5) and then (105, +3) leave one entry with 100 before and a change of 8, so the new value of
// 108 agrees with the last running value.
void CValueAdjustList::AddValueAdjust(const char* pszItem, float fValueBefore, float fChange)
{
    CValueAdjust* pEntry = Find(pszItem);
    if (pEntry != NULL) {
        pEntry->m_fChange = pEntry->m_fChange + fChange;
        return;
    }
    pEntry = new CValueAdjust;
    pEntry->m_strItem = pszItem != NULL ? pszItem : "";
    pEntry->m_fChange = fChange;
    pEntry->m_fValueBefore = fValueBefore;
    Add(pEntry);
}

float CValueAdjustList::GetTotalChange()
{
    float fTotal = 0;
    for (INT_PTR i = 0; i < GetSize(); i++)
        fTotal = fTotal + GetAt(i)->m_fChange;
    return fTotal;
}

// Both arrays grow by one text per entry, so names and values stay paired by index if the arrays
// were of equal size on entry. The value is the new total, not the change: 100 before and a change
// of 8 gives "108.00".
void CValueAdjustList::ToArrays(CStringArray& arrNames, CStringArray& arrValues)
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CValueAdjust* pEntry = GetAt(i);
        const float fNewValue = pEntry->m_fValueBefore + pEntry->m_fChange;
        arrNames.Add(pEntry->m_strItem);
        arrValues.Add(FormatAmount(fNewValue));
    }
}

// Looks the item up by the full name in the line's ItemRef. The list must not be null; the line
// methods test that before they call.
CQuarnelItem* CValueAdjustList::BookableItem(CQuarnelItemList* pItems, CQbField* pLine)
{
    if (pLine == NULL)
        return NULL;
    CQuarnelItem* pItem = pItems->Find(pLine->GetChildString("ItemRef", "FullName"));
    if (pItem == NULL || !pItem->NeedsAdjustment() || !pItem->IsComplete())
        return NULL;
    return pItem;
}

void CValueAdjustList::BookShare(CQuarnelItem* pItem, float q)
{
    const float fBefore = pItem->m_fNewValue;
    const double dGap = static_cast<double>(pItem->m_fOnHandValue) -
                        (static_cast<double>(pItem->m_fQbValue) + pItem->m_fBuildChange);
    const float fChange = static_cast<float>(dGap * q / pItem->m_fUsedQty);
    pItem->AddToNewValue(fChange);
    AddValueAdjust(pItem->m_strName, fBefore, fChange);
}

void CValueAdjustList::AddItemChange(CQuarnelItem* pItem, float q)
{
    // BookShare divides by the used quantity, so an item with none used books nothing.
    if (pItem == NULL || pItem->m_fUsedQty == 0)
        return;
    BookShare(pItem, q);
}

void CValueAdjustList::AddSaleLineChanges(BOOL bCredit, CQuarnelItemList* pItems, const char* pszAccount,
                                          const char* pszClass, CPtrArray* pLines)
{
    if (pItems == NULL || pLines == NULL)
        return;
    for (INT_PTR i = 0; i < pLines->GetSize(); i++) {
        CQbField* pLine = static_cast<CQbField*>(pLines->GetAt(i));
        CQuarnelItem* pItem = BookableItem(pItems, pLine);
        if (pItem == NULL)
            continue;
        // A sale group is one cost-of-goods-sold account and one class.
        if (!SameName(pItem->m_strCogsAccount, pszAccount) ||
            !SameName(pLine->GetChildString("ClassRef", "FullName"), pszClass))
            continue;
        pItem->StartNewValue();
        float q = LineNumber(pLine, "Quantity");
        if (bCredit)
            q = -q;
        BookShare(pItem, q);
    }
}

void CValueAdjustList::AddGroupLineChanges(BOOL bCredit, CQuarnelItemList* pItems, const char* pszAccount,
                                           const char* pszClass, CPtrArray* pGroups, const char* pszLineName)
{
    if (pItems == NULL || pGroups == NULL)
        return;
    for (INT_PTR i = 0; i < pGroups->GetSize(); i++) {
        CQbField* pGroup = static_cast<CQbField*>(pGroups->GetAt(i));
        if (pGroup == NULL)
            continue;
        // The array of lines is made for this call and deleted below; the line fields themselves
        // stay with their group.
        CPtrArray* pLines = pGroup->FindChildren(pszLineName);
        AddSaleLineChanges(bCredit, pItems, pszAccount, pszClass, pLines);
        delete pLines;
    }
}

void CValueAdjustList::AddAdjustmentLineChanges(CQuarnelItemList* pItems, CPtrArray* pLines)
{
    if (pItems == NULL || pLines == NULL)
        return;
    for (INT_PTR i = 0; i < pLines->GetSize(); i++) {
        CQbField* pLine = static_cast<CQbField*>(pLines->GetAt(i));
        CQuarnelItem* pItem = BookableItem(pItems, pLine);
        if (pItem == NULL)
            continue;
        const float fDifference = LineNumber(pLine, "QuantityDifference");
        // Stock that came in is a lot, not consumption.
        if (!(fDifference < 0))
            continue;
        pItem->StartNewValue();
        BookShare(pItem, -fDifference);
    }
}

void CValueAdjustList::AddComponentLineChanges(CQuarnelItemList* pItems, CPtrArray* pLines)
{
    if (pItems == NULL || pLines == NULL)
        return;
    for (INT_PTR i = 0; i < pLines->GetSize(); i++) {
        CQbField* pLine = static_cast<CQbField*>(pLines->GetAt(i));
        CQuarnelItem* pItem = BookableItem(pItems, pLine);
        if (pItem == NULL)
            continue;
        pItem->StartNewValue();
        BookShare(pItem, LineNumber(pLine, "QuantityNeeded"));
    }
}

void CValueAdjustList::AddInvoiceLineChanges(CQuarnelItemList* pItems, const char* pszAccount,
                                             const char* pszClass, CPtrArray* pGroups)
{
    // Invoices consume stock, hence no credit; they differ from sales receipts only in the element
    // name of their lines.
    AddGroupLineChanges(FALSE, pItems, pszAccount, pszClass, pGroups, "InvoiceLineRet");
}

void CValueAdjustList::AddSalesReceiptLineChanges(CQuarnelItemList* pItems, const char* pszAccount,
                                                  const char* pszClass, CPtrArray* pGroups)
{
    AddGroupLineChanges(FALSE, pItems, pszAccount, pszClass, pGroups, "SalesReceiptLineRet");
}
