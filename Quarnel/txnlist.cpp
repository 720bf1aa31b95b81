// The dated transaction list.
#include "Quarnel/txnlist.h"

#include <string.h>

#include <algorithm>

// m_date is not set here: it stays at the zero time until AddTxn fills it from the record.
CTxn::CTxn(int nType, CQbObject* pRecord)
    : m_nType(nType), m_pRecord(pRecord), m_fBuildValue(0), m_bBuildValueKnown(0), m_bPending(0)
{
}

CTxn::~CTxn()
{
}

CString CTxn::TxnTypeName()
{
    switch (m_nType) {
    case TXN_BUILD_ASSEMBLY:
        return "Build Assembly";
    case TXN_SALES_RECEIPT:
        return "Sales Receipt";
    case TXN_INVOICE:
        return "Invoice";
    case TXN_BILL:
        return "Bill";
    case TXN_ITEM_RECEIPT:
        return "Item Receipt";
    case TXN_INVENTORY_ADJUSTMENT:
        return "Inventory Adjustment";
    case TXN_CHECK:
        return "Check";
    default:
        // Credit memos have no display name: they never bring a lot in.
        return "";
    }
}

CTxnList::CTxnList() : m_nReceiptIndexSize(0), m_nBuildsIndexed(0)
{
}

CTxnList::~CTxnList()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CTxn* CTxnList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CTxn*>(CPtrArray::GetAt(nIndex));
}

CTxn* CTxnList::AddTxn(int nType, CQbObject* pRecord)
{
    if (pRecord == NULL)
        return NULL;
    // An insertion shifts the positions the receipt index holds, and a new build may come to stand
    // before one with the same TxnID, so both lookups are dropped. A reference taken earlier from
    // GetReceiptIndex ends here and must be fetched again.
    m_pReceiptIndex.reset();
    m_builds.clear();
    m_nBuildsIndexed = 0;
    CTxn* pTxn = new CTxn(nType, pRecord);
    // QuickBooks' transactions always carry a date; one without keeps the
    // zero time and so sorts before every dated entry.
    CTime* pDate = pRecord->GetDate("TxnDate");
    if (pDate != NULL) {
        pTxn->m_date = *pDate;
        delete pDate;
    }
    pTxn->m_bPending = pRecord->GetBool("IsPending", FALSE) ? 1 : 0;

    // In front of the first entry dated later; a period's list holds up to a
    // hundred thousand entries, so the place is found by halving.
    void** pBegin = GetData();
    void** pEnd = pBegin + GetSize();
    // The strict comparison finds the first later entry, so equal dates keep their order of
    // arrival: into days 3, 5, 5, 8 a new 5 goes at position 3. The halving needs a list already
    // in order, so entries have to come in through here and keep their m_date.
    void** pPlace = std::upper_bound(pBegin, pEnd, pTxn, [](const void* pNew, const void* pEntry) {
        return static_cast<const CTxn*>(pNew)->m_date < static_cast<const CTxn*>(pEntry)->m_date;
    });
    if (pPlace == pEnd)
        Add(pTxn);
    else
        InsertAt(pPlace - pBegin, pTxn);
    return pTxn;
}

int CTxnList::AddTxns(int nType, CQbObjectList* pRecords)
{
    if (pRecords == NULL)
        return 0;
    const int nCount = static_cast<int>(pRecords->GetSize());
    for (int i = 0; i < nCount; i++) {
        CTxn* pTxn = AddTxn(nType, pRecords->GetAt(i));
        if (pTxn == NULL || nType != TXN_BUILD_ASSEMBLY)
            continue;
        // Builds valued in an earlier run keep their value in our own data
        // extension, written as "%f".
        CQbField* pValue = pTxn->m_pRecord->FindOwnDataExt("BuildValue");
        if (pValue != NULL) {
            pTxn->m_fBuildValue = pValue->GetFloat();
            // The flag is kept apart from the amount, so a stored value of 0 counts as known.
            pTxn->m_bBuildValueKnown = 1;
        }
    }
    // Null records are in this count although they got no entry.
    return nCount;
}

CTxn* CTxnList::FindBuild(const char* pszTxnId)
{
    if (pszTxnId == NULL)
        return NULL;
    // AddTxn sets the count to 0, which differs from the size of any list with an entry and so
    // forces a new index. For an empty list both are 0 and the empty map gives null.
    if (m_nBuildsIndexed != GetSize()) {
        // Looked up for every build of every day: a period holds thousands.
        m_builds.clear();
        for (m_nBuildsIndexed = 0; m_nBuildsIndexed < GetSize(); m_nBuildsIndexed++) {
            CTxn* pTxn = GetAt(m_nBuildsIndexed);
            if (pTxn->m_nType == TXN_BUILD_ASSEMBLY)
                m_builds.emplace((LPCTSTR)pTxn->m_pRecord->GetString("TxnID"), pTxn);  // the first stays
        }
    }
    const auto it = m_builds.find(pszTxnId);
    return it != m_builds.end() ? it->second : NULL;
}

// The type is not looked at: an entry that is no build counts too, and AddTxns marks values as
// known for builds only. An empty list gives TRUE.
BOOL CTxnList::AllBuildsValued()
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        CTxn* pTxn = GetAt(i);
        if (!pTxn->m_bPending && !pTxn->m_bBuildValueKnown)
            return FALSE;
    }
    return TRUE;
}

std::vector<CReceiptLine> ReadReceiptLines(CPtrArray* pLines, const char* pszQtyElement,
                                           const char* pszAmountElement)
{
    std::vector<CReceiptLine> lines;
    for (INT_PTR i = 0; pLines != NULL && i < pLines->GetSize(); i++) {
        CQbField* pLine = static_cast<CQbField*>(pLines->GetAt(i));
        if (pLine == NULL || !pLine->HasChildren())
            continue;
        CQbFieldList* pChildren = pLine->GetChildren();
        // Returns and stock-out lines carry no positive quantity: never lots.
        const float fQty = pChildren->GetFloat(pszQtyElement);
        // Written as a negation so that a quantity that is not a number is dropped along with 0
        // and negative ones. CQuarnelItem::AddLot divides by a lot's quantity.
        if (!(fQty > 0))
            continue;
        if (pLine->GetChild("ItemRef") == NULL)
            continue;
        CReceiptLine line;
        line.strItem = pLine->GetChildString("ItemRef", "FullName");
        line.fQty = fQty;
        // Kept beside the amount to tell a line without the element from one whose amount is 0.
        line.bHasAmount = pChildren->Has(pszAmountElement);
        line.fAmount = line.bHasAmount ? pChildren->GetFloat(pszAmountElement) : 0;
        line.strUnit = pLine->GetChildString("UnitOfMeasure");
        lines.push_back(line);
    }
    return lines;
}

namespace {

CReceiptOffer ReadOffer(CTxn* pEntry)
{
    CQbObject* pRecord = pEntry->m_pRecord;
    CReceiptOffer offer;
    std::unique_ptr<CTime> pDate(pRecord->GetDate("TxnDate"));
    offer.bDated = pDate != NULL;
    if (pDate)
        offer.date = *pDate;
    offer.bHasRate = FALSE;
    offer.fRate = 0;
    // A build has no receipt lines; GetReceiptIndex files it under its assembly's name instead.
    if (pEntry->m_nType == TXN_BUILD_ASSEMBLY)
        return offer;
    offer.strRefNumber = pRecord->GetString("RefNumber");
    if (pEntry->m_nType == TXN_INVENTORY_ADJUSTMENT) {
        std::unique_ptr<CPtrArray> pLines(pRecord->FindFields("InventoryAdjustmentLineRet"));
        offer.lines = ReadReceiptLines(pLines.get(), "QuantityDifference", "ValueDifference");
        return offer;
    }
    offer.bHasRate = pRecord->HasField("ExchangeRate");
    if (offer.bHasRate)
        offer.fRate = pRecord->GetFloat("ExchangeRate");
    std::unique_ptr<CPtrArray> pLines(pRecord->FindFields("ItemLineRet"));
    offer.lines = ReadReceiptLines(pLines.get(), "Quantity", "Amount");
    std::unique_ptr<CPtrArray> pGroups(pRecord->FindFields("ItemGroupLineRet"));
    for (INT_PTR g = 0; g < pGroups->GetSize(); g++) {
        CQbField* pGroup = static_cast<CQbField*>(pGroups->GetAt(g));
        if (!pGroup->HasChildren())
            continue;
        // The array found is freed here, the line fields in it are not. The lines are copied out
        // into the offer, behind the record's plain item lines.
        std::unique_ptr<CPtrArray> pGroupLines(pGroup->GetChildren()->FindAll("ItemLineRet"));
        std::vector<CReceiptLine> lines = ReadReceiptLines(pGroupLines.get(), "Quantity", "Amount");
        offer.lines.insert(offer.lines.end(), lines.begin(), lines.end());
    }
    return offer;
}

void IndexName(CReceiptIndex& index, const CString& strName, INT_PTR nEntry)
{
    std::vector<INT_PTR>& entries = index.byItem[(LPCTSTR)strName];
    // Looking at the last position is enough because entries are indexed in ascending order: a
    // bill at position 4 with two lines of one item is listed once. Indexing in another order
    // would let duplicates in and break the ascending order.
    if (entries.empty() || entries.back() != nEntry)
        entries.push_back(nEntry);
}

}  // namespace

INT_PTR CReceiptIndex::CountBefore(const CTime& day) const
{
    const INT_PTR nSize = static_cast<INT_PTR>(offers.size());
    // Without date order there is no leading run to count, so the caller gets every entry and has
    // to check the dates itself.
    if (!bInDateOrder)
        return nSize;
    // Entries below nLow are dated before the day, those from nHigh on are not. For days 1, 3, 3,
    // 7 and day 3, nHigh goes from 4 to 2 to 1, then nLow becomes 1: one entry, with those of the
    // day itself left out.
    INT_PTR nLow = 0, nHigh = nSize;
    while (nLow < nHigh) {
        const INT_PTR nMid = nLow + (nHigh - nLow) / 2;
        if (offers[nMid].date < day)
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    return nLow;
}

const CReceiptIndex& CTxnList::GetReceiptIndex()
{
    // The size is compared as well, so entries put in or taken out other than by AddTxn also lead
    // to a new index when they change the count.
    if (m_pReceiptIndex && m_nReceiptIndexSize == GetSize())
        return *m_pReceiptIndex;
    m_pReceiptIndex.reset(new CReceiptIndex);
    CReceiptIndex& index = *m_pReceiptIndex;
    // Holds until a neighbouring pair goes down, so a list of no or one entry is in order.
    index.bInDateOrder = TRUE;
    m_nReceiptIndexSize = GetSize();
    index.offers.reserve(m_nReceiptIndexSize);
    for (INT_PTR i = 0; i < m_nReceiptIndexSize; i++) {
        CTxn* pEntry = GetAt(i);
        index.offers.push_back(ReadOffer(pEntry));
        const CReceiptOffer& offer = index.offers.back();
        if (i > 0) {
            const CReceiptOffer& previous = index.offers[i - 1];
            // Comparing neighbours is enough to prove the whole order. These are the dates just
            // read from the records, not the entries' m_date, and CountBefore searches the same
            // ones.
            if (offer.date < previous.date)
                index.bInDateOrder = FALSE;
        }
        if (pEntry->m_nType == TXN_BUILD_ASSEMBLY)
            IndexName(index, pEntry->m_pRecord->GetString("ItemInventoryAssemblyRef", "FullName"), i);
        for (const CReceiptLine& line : offer.lines)
            IndexName(index, line.strItem, i);
    }
    return index;
}
