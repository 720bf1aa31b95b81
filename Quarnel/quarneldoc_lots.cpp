// Receipt lots: the period's receiving transactions walked newest first, each
// offering its lines to the items still short of lots, and the opening lots
// for what stock remains from before the start date.
#include "Quarnel/quarneldoc.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "Quarnel/itempo.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"

BOOL CQuarnelDoc::CollectReceiptLots(CQuarnelItemList* pList, const CTime* pDay, const char* pszKind)
{
    PumpWaitingMessages();
    if (pList == NULL || pDay == NULL)
        return TRUE;

    // The assembly list is walked again after every build pass. An item
    // still short of lots after an earlier walk would be offered the same
    // lots a second time and count them twice, so it starts over.
    for (INT_PTR i = 0; i < pList->GetSize(); i++) {
        CQuarnelItem* pItem = pList->GetAt(i);
        if (!pItem->m_bWantLots || pItem->IsComplete() || pItem->m_fLotQty == 0)
            continue;
        pItem->m_fLotQty = 0;
        pItem->m_fOnHandValue = 0;
        pItem->m_fComponentValue = 0;
        for (INT_PTR j = 0; j < pItem->m_pLots->GetSize(); j++)
            delete pItem->m_pLots->GetAt(j);
        pItem->m_pLots->RemoveAll();
    }

    // Newest first, each entry offering its lots to the items still short
    // of them, until every item is complete. An entry naming no such item
    // offers nothing, so the walk visits only the entries that name one:
    // each short item's own entries, merged newest first.
    const BOOL bAssemblies = ValuesAssemblies();
    if (m_pTxns != NULL) {
        const CReceiptIndex& index = m_pTxns->GetReceiptIndex();
        const INT_PTR nBefore = index.CountBefore(*pDay);
        struct Walker
        {
            CQuarnelItem* pItem;
            const std::vector<INT_PTR>* pEntries;
            INT_PTR nNext;  // position in pEntries of the next entry to offer
        };
        std::vector<Walker> walkers;
        std::priority_queue<std::pair<INT_PTR, size_t> > next;  // entry, walker
        int nShort = 0;
        for (INT_PTR i = 0; i < pList->GetSize(); i++) {
            CQuarnelItem* pItem = pList->GetAt(i);
            if (!pItem->m_bWantLots || pItem->IsComplete())
                continue;
            nShort++;
            const auto it = index.byItem.find((LPCTSTR)pItem->m_strName);
            if (it == index.byItem.end())
                continue;
            const std::vector<INT_PTR>& entries = it->second;
            const INT_PTR nNext =
                (std::lower_bound(entries.begin(), entries.end(), nBefore) - entries.begin()) - 1;
            if (nNext < 0)
                continue;
            walkers.push_back(Walker{pItem, &entries, nNext});
            next.push(std::make_pair(entries[nNext], walkers.size() - 1));
        }
        std::vector<size_t> reached;
        while (nShort > 0 && !next.empty()) {
            const INT_PTR nEntry = next.top().first;
            reached.clear();
            while (!next.empty() && next.top().first == nEntry) {
                reached.push_back(next.top().second);
                next.pop();
            }
            OfferReceipt(pList, *pDay, m_pTxns->GetAt(nEntry), index.offers[nEntry], bAssemblies);
            for (size_t w : reached) {
                Walker& walker = walkers[w];
                if (walker.pItem->IsComplete()) {
                    nShort--;
                    continue;
                }
                if (--walker.nNext >= 0)
                    next.push(std::make_pair((*walker.pEntries)[walker.nNext], w));
            }
        }
    }

    if (!pList->AllComplete())
        return AddOpeningLots(pList, pszKind);
    return TRUE;
}

void CQuarnelDoc::OfferReceipt(CQuarnelItemList* pList, const CTime& day, CTxn* pEntry, const CReceiptOffer& offer,
                               BOOL bAssemblies)
{
    if (!offer.bDated || !(offer.date < day) || pEntry->m_bPending)
        return;
    if (pEntry->m_nType == TXN_BUILD_ASSEMBLY) {
        if (bAssemblies)
            AddBuildLot(pList, pEntry);
        return;
    }
    float fFactor = 1.0f;
    if (pEntry->m_nType != TXN_INVENTORY_ADJUSTMENT && m_bMultiCurrency) {
        // A transaction in the home currency may carry no rate at all; it is
        // worth its amount, as with a rate of 0.
        fFactor = offer.bHasRate ? offer.fRate : 1.0f;
        if (fFactor == 0)
            fFactor = 1.0f;
    }
    OfferReceiptLines(pList, offer.date, offer.strRefNumber, pEntry->TxnTypeName(), offer.lines, fFactor);
}

void CQuarnelDoc::OfferReceiptLines(CQuarnelItemList* pList, const CTime& txnDate, const char* pszRefNumber,
                                    const char* pszTypeName, const std::vector<CReceiptLine>& lines, float fFactor)
{
    for (const CReceiptLine& line : lines) {
        // A line without an amount is worth nothing rather than the -1 a
        // missing number reads as, which would take value out of stock.
        const float fAmount = line.bHasAmount ? static_cast<float>(line.fAmount * fFactor) : 0;
        CQuarnelItem* pItem = pList->Find(line.strItem);
        if (pItem == NULL || pItem->IsComplete() || !pItem->m_bWantLots)
            continue;
        const float fQty = ConvertQuantity(pItem, line.strUnit, line.fQty);
        if (!(fQty > 0))
            continue;

        CItemPO* pLot = new CItemPO;
        pLot->m_date = txnDate;
        pLot->m_strRefNumber = pszRefNumber;
        pLot->m_strTxnType = pszTypeName;
        pLot->m_fUnitCost = fAmount / fQty;
        pItem->AddLot(fAmount, fQty, pLot);
        pItem->m_pLots->Add(pLot);
    }
}

BOOL CQuarnelDoc::AddBuildLot(CQuarnelItemList* pList, CTxn* pEntry)
{
    if (pList == NULL || pEntry == NULL || !pEntry->m_bBuildValueKnown || pEntry->m_bPending)
        return TRUE;
    CQbObject* pRecord = pEntry->m_pRecord;
    const CString strItem = pRecord->GetString("ItemInventoryAssemblyRef", "FullName");
    const float fQty = pRecord->GetFloat("QuantityToBuild");
    std::unique_ptr<CTime> pDate(pRecord->GetDate("TxnDate"));
    CQuarnelItem* pItem = pList->Find(strItem);
    if (!(fQty > 0) || pItem == NULL || pItem->IsComplete() || !pItem->m_bWantLots)
        return TRUE;

    CItemPO* pLot = new CItemPO;
    pLot->m_strTxnType = "Build Assembly";
    pLot->m_strRefNumber = pRecord->GetString("RefNumber");
    pLot->m_date = pDate ? *pDate : pEntry->m_date;
    pLot->m_fUnitCost = pEntry->m_fBuildValue / fQty;
    pItem->AddLot(pEntry->m_fBuildValue, fQty, pLot);
    pItem->m_pLots->Add(pLot);
    return TRUE;
}

BOOL CQuarnelDoc::AddOpeningLots(CQuarnelItemList* pList, const char* pszKind)
{
    if (pList == NULL || m_pStartDate == NULL)
        return TRUE;

    // The calendar day before the start date, also where that day is 23 or
    // 25 hours long.
    const CTime openingDate = StartOfDay(QbPreviousDay(*m_pStartDate));

    const BOOL bInventory = strcmp(pszKind, QUARNEL_KIND_INVENTORY) == 0;
    CQuarnelItemList*& pOpening = bInventory ? m_pOpeningItems : m_pOpeningAssemblies;
    if (pOpening == NULL) {
        // Loaded once per run. A failed load is the day's failure (the
        // message is in m_strError), so that no day is stored with its items
        // short of the stock bought before the start.
        pOpening = new CQuarnelItemList;
        if (!LoadQbValuation(pOpening, &openingDate, pszKind))
            return FALSE;
    }

    for (INT_PTR i = 0; i < pList->GetSize(); i++) {
        CQuarnelItem* pItem = pList->GetAt(i);
        if (pItem->IsComplete() || !pItem->m_bWantLots)
            continue;
        CQuarnelItem* pOpen = pOpening->Find(pItem->m_strName);
        if (pOpen == NULL || !(pOpen->m_fQbQty > 0))
            continue;

        const float fOnHand = pItem->m_fQbQty;
        const float fBoth = pItem->m_fQbQty + pItem->m_fComponentQty;
        float fCovered = pItem->m_fLotQty;
        const double dOpenQty = pOpen->m_fQbQty;
        const double dOpenValue = pOpen->m_fQbValue;

        CItemPO* pLot = new CItemPO;
        pLot->m_strTxnType = "Before FIFO";
        pLot->m_date = openingDate;
        pLot->m_fUnitCost = static_cast<float>(dOpenValue / dOpenQty);
        float fRest = pOpen->m_fQbQty;
        float fInStock = 0;
        if (fCovered < fOnHand) {
            const float fMissing = fOnHand - fCovered;
            const float fPart = fMissing < fRest ? fMissing : fRest;
            pItem->m_fOnHandValue = pItem->m_fOnHandValue + static_cast<float>(fPart * dOpenValue / dOpenQty);
            fInStock = fPart;
            fCovered = fCovered + fPart;
            fRest = fRest - fPart;
        }
        if (fRest > 0 && fBoth > fCovered) {
            const float fMissing = fBoth - fCovered;
            const float fPart = fMissing < fRest ? fMissing : fRest;
            pItem->m_fComponentValue =
                pItem->m_fComponentValue + static_cast<float>(fPart * dOpenValue / dOpenQty);
            fCovered = fCovered + fPart;
        }
        pItem->m_fLotQty = fCovered;
        ASSERT(pItem->CoversNoMoreThanHeld());
        pLot->m_fQty = fInStock;
        if (fInStock > 0)
            pItem->m_pLots->Add(pLot);
        else
            delete pLot;
    }
    return TRUE;
}
