// What the day took out of stock (sales, stock-out adjustments, build
// components) and the build passes that value the day's assembly builds
// from the FIFO cost of their components.
#include "Quarnel/quarneldoc.h"

#include <stdlib.h>

#include <memory>

#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"

namespace {

// Read as text, so an absent element is 0 rather than the getters' -1.
float LineNumber(CQbField* pLine, const char* pszElement)
{
    // Text that does not start with a number also gives 0, since atof reports no error.
    return static_cast<float>(atof(pLine->GetChildString(pszElement)));
}

// The cast is unchecked, so pLines must hold CQbField pointers and i must be within its size. The
// arrays hold plain pointers, so the callers' unique_ptr frees the array and not the lines in it.
CQbField* LineAt(CPtrArray* pLines, INT_PTR i)
{
    return static_cast<CQbField*>(pLines->GetAt(i));
}

// Changes a build's stored value in place. An add cannot replace a value
// the build already holds (one left by a valuation since removed), and
// later runs would read that old value back as the build's cost.
void ModBuildValue(CQbConnection* pConnection, const char* pszTxnId, const char* pszValue)
{
    CQbObjectList values;
    CQbObject* pValue = new CQbObject;
    pValue->SetType("DataExt");
    pValue->Add("OwnerID", QB_OWNER_ID);
    // Owner, name, transaction type and TxnID together pick the value to change. The name and type
    // must stay the same as in the AddTxnDataExt call of ValueBuilds, or the modify would miss the
    // value that the add ran into.
    pValue->Add("DataExtName", "BuildValue");
    pValue->Add("TxnDataExtType", "BuildAssembly");
    pValue->Add("TxnID", pszTxnId);
    pValue->Add("DataExtValue", pszValue);
    values.Add(pValue);
    pConnection->ModDataExts(&values);
}

// Stores a build's value. A value QuickBooks refuses to store cannot be read
// back by a later run, and the built assembly's lots would go wrong from then
// on: the refusal fails the day as a library failure does.
void StoreBuildValue(CQbConnection* pConnection, const char* pszTxnId, const char* pszValue)
{
    pConnection->AddTxnDataExt("BuildAssembly", pszTxnId, NULL, "BuildValue", pszValue);
    if (pConnection->IsAccepted())
        return;
    // The add is refused where the build already holds a value: that one is
    // changed instead. When that is refused too, the add's refusal is the
    // one to tell.
    const CString strMessage = pConnection->GetStatusMessage();
    const int nCode = pConnection->GetStatusCode();
    ModBuildValue(pConnection, pszTxnId, pszValue);
    if (!pConnection->IsAccepted())
        throw CQbException(strMessage, nCode);
}

}  // namespace

CQuarnelItem* CQuarnelDoc::FindItem(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                                    const char* pszName)
{
    // The inventory list is asked first, so it wins if a name is in both. Either list may be null;
    // the result is null when neither holds the name.
    CQuarnelItem* pItem = pInventory != NULL ? pInventory->Find(pszName) : NULL;
    if (pItem == NULL && pAssemblies != NULL)
        pItem = pAssemblies->Find(pszName);
    return pItem;
}

float CQuarnelDoc::ConvertQuantity(CQuarnelItem* pItem, const char* pszUnit, float fQty)
{
    (void)pItem;
    (void)pszUnit;
    return fQty;
}

// Sums what the day's builds need of each component into m_fComponentQty, the divisor of the
// average cost in ValueBuilds. It has to run before the build passes, and once per set of lists:
// it adds to what is there, so a second run would double the divisor and halve each cost. Builds
// needing 4 and 6 of a component give 10.
void CQuarnelDoc::AddComponentNeeds(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                                    CTxnList* pDayTxns)
{
    if (pDayTxns == NULL)
        return;
    for (INT_PTR i = 0; i < pDayTxns->GetSize(); i++) {
        CTxn* pEntry = pDayTxns->GetAt(i);
        // ValueBuilds leaves out pending builds too, so the divisor covers only builds that can
        // take a share.
        if (pEntry->m_nType != TXN_BUILD_ASSEMBLY || pEntry->m_bPending)
            continue;
        std::unique_ptr<CPtrArray> pLines(pEntry->m_pRecord->FindFields("ComponentItemLineRet"));
        for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
            CQbField* pLine = LineAt(pLines.get(), j);
            CQuarnelItem* pItem = FindItem(pInventory, pAssemblies, pLine->GetChildString("ItemRef", "FullName"));
            if (pItem != NULL)
                pItem->m_fComponentQty = pItem->m_fComponentQty + LineNumber(pLine, "QuantityNeeded");
        }
    }
}

// Adds the day's net consumption to m_fUsedQty for the items of one list; names found only in
// another list are passed over, so inventory and assemblies each need their own call. It adds to
// the present figure without resetting it, and returns TRUE even when a list is null.
BOOL CQuarnelDoc::AddConsumption(CQuarnelItemList* pList, CTxnList* pDayTxns)
{
    for (INT_PTR i = 0; pList != NULL && pDayTxns != NULL && i < pDayTxns->GetSize(); i++) {
        CTxn* pEntry = pDayTxns->GetAt(i);
        if (pEntry->m_bPending)
            continue;
        const char* pszLine = NULL;
        // Stays null for adjustments and builds, whose branches below never read it.
        const char* pszGroup = NULL;
        BOOL bCredit = FALSE;
        switch (pEntry->m_nType) {
        case TXN_INVOICE:
            pszLine = "InvoiceLineRet";
            pszGroup = "InvoiceLineGroupRet";
            break;
        case TXN_SALES_RECEIPT:
            pszLine = "SalesReceiptLineRet";
            pszGroup = "SalesReceiptLineGroupRet";
            break;
        case TXN_CREDIT_MEMO:
            pszLine = "CreditMemoLineRet";
            pszGroup = "CreditMemoLineGroupRet";
            bCredit = TRUE;
            break;
        case TXN_INVENTORY_ADJUSTMENT:
            pszLine = "InventoryAdjustmentLineRet";
            break;
        case TXN_BUILD_ASSEMBLY:
            pszLine = "ComponentItemLineRet";
            break;
        default:
            // Continues the loop over the transactions, so a type not named above never reaches
            // FindFields with a null line name.
            continue;
        }
        CQbObject* pRecord = pEntry->m_pRecord;
        std::unique_ptr<CPtrArray> pLines(pRecord->FindFields(pszLine));
        if (pEntry->m_nType == TXN_INVENTORY_ADJUSTMENT) {
            AddAdjustmentQuantities(pList, pLines.get());
        } else if (pEntry->m_nType == TXN_BUILD_ASSEMBLY) {
            AddComponentQuantities(pList, pLines.get());
        } else {
            AddSoldQuantities(bCredit, pList, pLines.get());
            // Lines inside an item group are children of the group's element and carry the same
            // element name as the plain lines, so they are counted by the same method.
            std::unique_ptr<CPtrArray> pGroups(pRecord->FindFields(pszGroup));
            for (INT_PTR g = 0; g < pGroups->GetSize(); g++) {
                std::unique_ptr<CPtrArray> pGroupLines(LineAt(pGroups.get(), g)->FindChildren(pszLine));
                AddSoldQuantities(bCredit, pList, pGroupLines.get());
            }
        }
    }
    LogNewItemValues(pList);
    return TRUE;
}

void CQuarnelDoc::AddSoldQuantities(BOOL bCredit, CQuarnelItemList* pList, CPtrArray* pLines)
{
    AddLineQuantities(bCredit, pList, pLines, "Quantity");
}

void CQuarnelDoc::AddAdjustmentQuantities(CQuarnelItemList* pList, CPtrArray* pLines)
{
    if (pList == NULL || pLines == NULL)
        return;
    for (INT_PTR i = 0; i < pLines->GetSize(); i++) {
        CQbField* pLine = LineAt(pLines, i);
        const float fDifference = LineNumber(pLine, "QuantityDifference");
        // Stock that came in is a lot, not consumption.
        if (!(fDifference < 0))
            continue;
        CQuarnelItem* pItem = pList->Find(pLine->GetChildString("ItemRef", "FullName"));
        // fDifference is negative here, so subtracting it raises the used quantity: 10 used and a
        // difference of -3 make 13.
        if (pItem != NULL)
            pItem->m_fUsedQty = pItem->m_fUsedQty - fDifference;
    }
}

void CQuarnelDoc::AddComponentQuantities(CQuarnelItemList* pList, CPtrArray* pLines)
{
    // Reads the same element as AddComponentNeeds, so build usage in m_fUsedQty and the quantity
    // in m_fComponentQty are measured alike.
    AddLineQuantities(FALSE, pList, pLines, "QuantityNeeded");
}

void CQuarnelDoc::AddLineQuantities(BOOL bCredit, CQuarnelItemList* pList, CPtrArray* pLines,
                                    const char* pszQtyElement)
{
    if (pList == NULL || pLines == NULL)
        return;
    for (INT_PTR i = 0; i < pLines->GetSize(); i++) {
        CQbField* pLine = LineAt(pLines, i);
        CQuarnelItem* pItem = pList->Find(pLine->GetChildString("ItemRef", "FullName"));
        // Services, discounts and items of the other kind change nothing.
        if (pItem == NULL)
            continue;
        const float fQty =
            ConvertQuantity(pItem, pLine->GetChildString("UnitOfMeasure"), LineNumber(pLine, pszQtyElement));
        // A credit memo brings goods back, so it lowers the used quantity, which may go below
        // zero: 2 sold and 5 credited leave -3.
        pItem->m_fUsedQty = bCredit ? pItem->m_fUsedQty - fQty : pItem->m_fUsedQty + fQty;
    }
}

int CQuarnelDoc::ValueBuilds(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies, int nPass)
{
    if (pAssemblies == NULL)
        return 0;
    for (INT_PTR i = 0; m_pDayBuildTxns != NULL && i < m_pDayBuildTxns->GetSize(); i++) {
        CTxn* pEntry = m_pDayBuildTxns->GetAt(i);
        if (pEntry->m_bBuildValueKnown || pEntry->m_bPending)
            continue;
        CQbObject* pRecord = pEntry->m_pRecord;
        const CString strAssembly = pRecord->GetString("ItemInventoryAssemblyRef", "FullName");
        CQuarnelItem* pAssembly = pAssemblies->Find(strAssembly);
        // An assembly the day's valuation does not list has nowhere to take
        // its build; the build stays unvalued rather than stored at 0.
        if (pAssembly == NULL)
            continue;

        BOOL bOk = 1;
        float fTotal = 0;
        std::unique_ptr<CPtrArray> pLines(pRecord->FindFields("ComponentItemLineRet"));
        for (INT_PTR j = 0; j < pLines->GetSize(); j++) {
            CQbField* pLine = LineAt(pLines.get(), j);
            const CString strComponent = pLine->GetChildString("ItemRef", "FullName");
            const float fNeeded = pLine->GetChildFloat("QuantityNeeded");
            CQuarnelItem* pComponent = FindItem(pInventory, pAssemblies, strComponent);
            if (pComponent != NULL && pComponent->m_bSettled) {
                // The average cost of the component layer: the units these
                // builds took, behind the ones still in stock.
                float fValue = 0;
                if (pComponent->m_fComponentQty != 0)
                    fValue = static_cast<float>(static_cast<double>(fNeeded) * pComponent->m_fComponentValue /
                                                pComponent->m_fComponentQty);
                fTotal = fTotal + fValue;
                LogLine("Build component : item %s qty %f val %f\n", (LPCTSTR)strComponent, fNeeded, fValue);
            } else if (pComponent != NULL) {
                bOk = 0;
            } else if (m_pPurchaseCosts != NULL) {
                CString strCost;
                m_pPurchaseCosts->Lookup(strComponent, strCost);
                fTotal = fTotal + static_cast<float>(fNeeded * atof(strCost));
            }
        }

        if (!bOk)
            continue;
        pAssembly->m_bWantLots = 1;
        pAssembly->m_bSettledNext = 1;

        pEntry->m_fBuildValue = fTotal;
        pEntry->m_bBuildValueKnown = 1;
        const CString strTxnId = pRecord->GetString("TxnID");
        CTxn* pPeriodEntry = m_pTxns != NULL ? m_pTxns->FindBuild(strTxnId) : NULL;
        if (pPeriodEntry != NULL) {
            pPeriodEntry->m_fBuildValue = fTotal;
            pPeriodEntry->m_bBuildValueKnown = 1;
        }
        CString strValue;
        strValue.Format("%f", fTotal);
        // Stored only once known: later runs read the stored value back as
        // the cost of the assembly's lots.
        ASSERT(pEntry->m_bBuildValueKnown && (pPeriodEntry == NULL || pPeriodEntry->m_bBuildValueKnown));
        if (m_pConnection != NULL)
            StoreBuildValue(m_pConnection, strTxnId, strValue);
        LogLine("Build transaction : item %s value %s\n", (LPCTSTR)strAssembly, (LPCTSTR)strValue);
        pAssembly->m_fBuiltQty = pAssembly->m_fBuiltQty + pRecord->GetFloat("QuantityToBuild");
        pAssembly->m_nBuildPass = nPass;
    }
    // An assembly is ready only when none of its builds of the day still
    // waits, whichever of them the pass met last: with some of its builds
    // missing its layers would be made of the wrong lots.
    for (INT_PTR i = 0; m_pDayBuildTxns != NULL && i < m_pDayBuildTxns->GetSize(); i++) {
        CTxn* pEntry = m_pDayBuildTxns->GetAt(i);
        if (pEntry->m_bBuildValueKnown || pEntry->m_bPending)
            continue;
        CQuarnelItem* pAssembly =
            pAssemblies->Find(pEntry->m_pRecord->GetString("ItemInventoryAssemblyRef", "FullName"));
        if (pAssembly != NULL) {
            pAssembly->m_bWantLots = 0;
            pAssembly->m_bSettledNext = 0;
        }
    }
    pAssemblies->CommitSettled();
    return static_cast<int>(pAssemblies->GetSize());
}
