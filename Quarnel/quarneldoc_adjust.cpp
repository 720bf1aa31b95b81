// Posting the day's value adjustments: one group per assembly build, per
// inventory adjustment, and per cost-of-goods-sold account and class of each
// sale or credit memo, each posted as value-only inventory adjustments with
// the memo "FIFO valuation" (the one mark the removal tool looks for).
#include "Quarnel/quarneldoc.h"

#include <memory>

#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"
#include "Quarnel/valueadjust.h"

BOOL CQuarnelDoc::PostDayAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                                     CTxnList* pDayTxns, const CTime& day)
{
    // Builds first: what they move into the assemblies is part of the gap
    // the sales then share out.
    if (!PostBuildAdjustments(pInventory, pAssemblies, pDayTxns, day))
        return FALSE;
    return PostSalesAndAdjustments(pInventory, pAssemblies, pDayTxns, day);
}

BOOL CQuarnelDoc::PostBuildAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                                       CTxnList* pDayTxns, const CTime& day)
{
    if (pAssemblies == NULL || pDayTxns == NULL)
        return TRUE;
    // Each build in the pass its assembly was valued in, so that an assembly
    // that is a component of a later build has its own build posted first.
    const int nMaxPass = pAssemblies->MaxBuildPass();
    for (int nPass = 0; nPass <= nMaxPass; nPass++) {
        for (INT_PTR i = 0; i < pDayTxns->GetSize(); i++) {
            CTxn* pEntry = pDayTxns->GetAt(i);
            if (pEntry->m_nType != TXN_BUILD_ASSEMBLY || pEntry->m_bPending)
                continue;
            CQuarnelItem* pAssembly =
                pAssemblies->Find(pEntry->m_pRecord->GetString("ItemInventoryAssemblyRef", "FullName"));
            if (pAssembly == NULL || pAssembly->m_nBuildPass != nPass)
                continue;
            if (!PostBuildAdjustment(pEntry->m_pRecord, pInventory, pAssemblies, day))
                return FALSE;
        }
    }
    return TRUE;
}

BOOL CQuarnelDoc::PostSalesAndAdjustments(CQuarnelItemList* pInventory, CQuarnelItemList* pAssemblies,
                                          CTxnList* pDayTxns, const CTime& day)
{
    const BOOL bAny = (pInventory != NULL && pInventory->AnyNeedsAdjustment()) ||
                      (pAssemblies != NULL && pAssemblies->AnyNeedsAdjustment());
    if (!bAny || pDayTxns == NULL)
        return TRUE;
    for (INT_PTR i = 0; i < pDayTxns->GetSize(); i++) {
        CTxn* pEntry = pDayTxns->GetAt(i);
        if (pEntry->m_bPending)
            continue;
        BOOL bOk = TRUE;
        switch (pEntry->m_nType) {
        case TXN_INVOICE:
            bOk = PostSaleAdjustments(pEntry->m_pRecord, pInventory, pAssemblies, day, "InvoiceLineRet",
                                      "InvoiceLineGroupRet", FALSE);
            break;
        case TXN_SALES_RECEIPT:
            bOk = PostSaleAdjustments(pEntry->m_pRecord, pInventory, pAssemblies, day, "SalesReceiptLineRet",
                                      "SalesReceiptLineGroupRet", FALSE);
            break;
        case TXN_CREDIT_MEMO:
            bOk = PostSaleAdjustments(pEntry->m_pRecord, pInventory, pAssemblies, day, "CreditMemoLineRet",
                                      "CreditMemoLineGroupRet", TRUE);
            break;
        case TXN_INVENTORY_ADJUSTMENT:
            bOk = PostInventoryAdjustment(pEntry->m_pRecord, pInventory, pAssemblies, day);
            break;
        default:
            // Builds were posted before the sales.
            break;
        }
        if (!bOk)
            return FALSE;
    }
    return TRUE;
}

BOOL CQuarnelDoc::PostBuildAdjustment(CQbObject* pBuild, CQuarnelItemList* pInventory,
                                      CQuarnelItemList* pAssemblies, const CTime& day)
{
    if (pBuild == NULL || pAssemblies == NULL)
        return FALSE;
    const CString strAssembly = pBuild->GetString("ItemInventoryAssemblyRef", "FullName");
    CQuarnelItem* pAssembly = pAssemblies->Find(strAssembly);
    if (pAssembly == NULL)
        return FALSE;
    std::unique_ptr<CPtrArray> pLines(pBuild->FindFields("ComponentItemLineRet"));

    CValueAdjustList list;
    list.AddComponentLineChanges(pInventory, pLines.get());
    // A component may itself be an assembly.
    list.AddComponentLineChanges(pAssemblies, pLines.get());

    // What the components gain or lose moves into the assembly, so every
    // valued build posts at least the assembly's line.
    const float fDelta = -1 * list.GetTotalChange();
    pAssembly->StartNewValue();
    list.AddValueAdjust(strAssembly, pAssembly->m_fNewValue, fDelta);
    pAssembly->m_fBuildChange = pAssembly->m_fBuildChange + fDelta;
    pAssembly->AddToNewValue(fDelta);

    return PostValueAdjustment(day, pAssembly->m_strAssetAccount, NULL, NULL, &list);
}

BOOL CQuarnelDoc::PostInventoryAdjustment(CQbObject* pAdjustment, CQuarnelItemList* pInventory,
                                          CQuarnelItemList* pAssemblies, const CTime& day)
{
    if (pAdjustment == NULL)
        return TRUE;
    std::unique_ptr<CPtrArray> pLines(pAdjustment->FindFields("InventoryAdjustmentLineRet"));
    const CString strAccount = pAdjustment->GetString("AccountRef", "FullName");
    const CString strClass = pAdjustment->GetString("ClassRef", "FullName");

    CValueAdjustList list;
    list.AddAdjustmentLineChanges(pInventory, pLines.get());
    list.AddAdjustmentLineChanges(pAssemblies, pLines.get());
    return PostValueAdjustment(day, strAccount, strClass, NULL, &list);
}

BOOL CQuarnelDoc::PostSaleAdjustments(CQbObject* pSale, CQuarnelItemList* pInventory,
                                      CQuarnelItemList* pAssemblies, const CTime& day, const char* pszLineName,
                                      const char* pszGroupName, BOOL bCredit)
{
    if (pSale == NULL)
        return TRUE;
    const CString strCustomer = pSale->GetString("CustomerRef", "FullName");
    std::unique_ptr<CPtrArray> pLines(pSale->FindFields(pszLineName));
    std::unique_ptr<CPtrArray> pGroups(pSale->FindFields(pszGroupName));

    // One adjustment per cost-of-goods-sold account and class that the sale's
    // lines reach; the other pairs are empty groups and send nothing.
    for (INT_PTR a = 0; a < m_arrCogsAccounts.GetSize(); a++) {
        const CString strAccount = m_arrCogsAccounts.GetAt(a);
        for (INT_PTR c = 0; c < m_arrClasses.GetSize(); c++) {
            const CString strClass = m_arrClasses.GetAt(c);
            CValueAdjustList list;
            list.AddSaleLineChanges(bCredit, pInventory, strAccount, strClass, pLines.get());
            list.AddSaleLineChanges(bCredit, pAssemblies, strAccount, strClass, pLines.get());
            list.AddGroupLineChanges(bCredit, pInventory, strAccount, strClass, pGroups.get(), pszLineName);
            list.AddGroupLineChanges(bCredit, pAssemblies, strAccount, strClass, pGroups.get(), pszLineName);
            if (!PostValueAdjustment(day, strAccount, strClass, strCustomer, &list))
                return FALSE;
        }
    }
    return TRUE;
}

BOOL CQuarnelDoc::PostValueAdjustment(const CTime& day, const char* pszAccount, const char* pszClass,
                                      const char* pszCustomer, CValueAdjustList* pList)
{
    if (pList == NULL)
        return TRUE;
    CStringArray arrNames;
    CStringArray arrValues;
    pList->ToArrays(arrNames, arrValues);
    LogValueAdjustment(pszAccount, pszCustomer, arrNames, arrValues);

    if (!m_bWriting || arrNames.GetSize() == 0)
        return TRUE;
    if (m_pConnection == NULL)
        return FALSE;
    try {
        // Only the presence of a pair counts: it makes each adjustment carry
        // a defMacro attribute. The texts are never sent.
        m_pConnection->AddMacroPair("Signature", "Corvane");
        m_pConnection->AddValueAdjustments(day, pszAccount, pszClass, pszCustomer, QB_VALUATION_MEMO, arrNames,
                                           arrValues);
        m_pConnection->ClearMacroPairs();
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
        return FALSE;
    }
    return TRUE;
}
