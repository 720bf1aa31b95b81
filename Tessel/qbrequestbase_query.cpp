// Queries: one general Query with iterator paging, the family of one member
// per request type, and the single-record look-ups.
#include "Tessel/qbrequestbase.h"

#include "Tessel/qbattrlist.h"
#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbobject.h"
#include "Tessel/qbprogressdlg.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

XERCES_CPP_NAMESPACE_USE

namespace {

// QuickBooks hands out at most this many records per page.
const char kPageSize[] = "500";

}  // namespace

void CQbRequestBase::CollectRecords(CQbResponse* response, const char* retName, CQbObjectList* result)
{
    // The array is ours to delete, but the nodes in it belong to the response's document, so they
    // must be read before that response is dropped.
    CPtrArray* found = response->FindAll(retName);
    if (found == NULL)
        return;
    // "CustomerRet" becomes type "Customer", the form from which SendRecord and the request-name
    // helpers build their element names.
    CString type = StripRetName(retName);
    for (int i = 0; i < found->GetSize(); i++) {
        CQbObject* record = new CQbObject;
        record->SetType(type);
        record->LoadFromElement(static_cast<DOMNode*>(found->GetAt(i)));
        result->Add(record);
    }
    delete found;
}

CQbObjectList* CQbRequestBase::Query(const char* requestName, const char* retName, CQbFieldList* filter,
                                     BOOL paged)
{
    if (!IsOpen())
        return NULL;
    DeleteLastResponse();
    CQbObjectList* result = new CQbObjectList;
    try {
        // A page QuickBooks refused would leave the list short without a
        // word; no match (status 1) and warnings give what the reply holds.
        if (!paged) {
            KeepResponse(SendObjectRequest(requestName, NULL, filter));
            ThrowIfRefused();
            CollectRecords(m_pLastResponse, retName, result);
            return result;
        }

        // The pages work on a copy, so the caller's filter stays as it was.
        CQbFieldList fields;
        fields.Add("MaxReturned", kPageSize);
        if (filter != NULL) {
            for (int i = 0; i < filter->GetSize(); i++)
                fields.Add(filter->GetAt(i)->Clone());
        }
        CQbAttrList startAttrs;
        startAttrs.Add("iterator", "Start");
        KeepResponse(SendObjectRequest(requestName, &startAttrs, &fields));
        ThrowIfRefused();

        CQbAttrList continueAttrs;
        continueAttrs.Add("iterator", "Continue");
        continueAttrs.Add("iteratorID", m_pLastResponse->GetIteratorID());
        for (;;) {
            if (m_pLastResponse->GetDocumentElement() == NULL)
                break;
            CollectRecords(m_pLastResponse, retName, result);
            // A warning page is processed and carries its records, and the
            // records QuickBooks still counts come after it: only no match
            // ends the list (a refusal has raised already).
            if (m_pLastResponse->GetStatusCode() == "1")
                break;
            if (m_pLastResponse->GetIteratorRemainingCount() == 0)
                break;
            // Only one reply document is alive at a time, also across the pump.
            DeleteLastResponse();
            PumpWaitingMessages();
            KeepResponse(SendObjectRequest(requestName, &continueAttrs, &fields));
            ThrowIfRefused();
        }
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

// This and the following members only fix the request name, the record element and the paging
// choice; null results, ownership and errors are those of Query.
CQbObjectList* CQbRequestBase::QueryItemInventory(CQbFieldList* filter)
{
    return Query("ItemInventoryQueryRq", MakeRetName("ItemInventory"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryItemInventoryAssembly(CQbFieldList* filter)
{
    return Query("ItemInventoryAssemblyQueryRq", MakeRetName("ItemInventoryAssembly"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryItemNonInventory(CQbFieldList* filter)
{
    return Query("ItemNonInventoryQueryRq", MakeRetName("ItemNonInventory"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryItemService(CQbFieldList* filter)
{
    return Query("ItemServiceQueryRq", MakeRetName("ItemService"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryItemOtherCharge(CQbFieldList* filter)
{
    return Query("ItemOtherChargeQueryRq", MakeRetName("ItemOtherCharge"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QuerySalesReceipt(CQbFieldList* filter)
{
    return Query("SalesReceiptQueryRq", MakeRetName("SalesReceipt"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryVendor(CQbFieldList* filter)
{
    return Query("VendorQueryRq", MakeRetName("Vendor"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryDepartment(CQbFieldList* filter)
{
    return Query("DepartmentQueryRq", MakeRetName("Department"), filter, TRUE);
}

// The FALSE here asks for everything in one reply: no MaxReturned and no iterator attributes are
// sent, so the whole answer is held in a single document.
CQbObjectList* CQbRequestBase::QueryDataExtDef(CQbFieldList* filter)
{
    return Query("DataExtDefQueryRq", MakeRetName("DataExtDef"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QueryCustomer(CQbFieldList* filter)
{
    return Query("CustomerQueryRq", MakeRetName("Customer"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QuerySalesOrder(CQbFieldList* filter)
{
    return Query("SalesOrderQueryRq", MakeRetName("SalesOrder"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QueryItemReceipt(CQbFieldList* filter)
{
    return Query("ItemReceiptQueryRq", MakeRetName("ItemReceipt"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryBill(CQbFieldList* filter)
{
    return Query("BillQueryRq", MakeRetName("Bill"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryInvoice(CQbFieldList* filter)
{
    return Query("InvoiceQueryRq", MakeRetName("Invoice"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryBuildAssembly(CQbFieldList* filter)
{
    return Query("BuildAssemblyQueryRq", MakeRetName("BuildAssembly"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryInventoryAdjustment(CQbFieldList* filter)
{
    return Query("InventoryAdjustmentQueryRq", MakeRetName("InventoryAdjustment"), filter, TRUE);
}

// Accounts come unpaged, in a single reply.
CQbObjectList* CQbRequestBase::QueryAccount(CQbFieldList* filter)
{
    return Query("AccountQueryRq", MakeRetName("Account"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QueryCreditMemo(CQbFieldList* filter)
{
    return Query("CreditMemoQueryRq", MakeRetName("CreditMemo"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryVendorCredit(CQbFieldList* filter)
{
    return Query("VendorCreditQueryRq", MakeRetName("VendorCredit"), filter, TRUE);
}

CQbObjectList* CQbRequestBase::QueryUnitOfMeasureSet(CQbFieldList* filter)
{
    return Query("UnitOfMeasureSetQueryRq", MakeRetName("UnitOfMeasureSet"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QueryClass(CQbFieldList* filter)
{
    return Query("ClassQueryRq", MakeRetName("Class"), filter, FALSE);
}

CQbObjectList* CQbRequestBase::QueryCheck(CQbFieldList* filter)
{
    return Query("CheckQueryRq", MakeRetName("Check"), filter, FALSE);
}

// Returns a new record the caller must delete, or null when no connection is open or the status is
// not "0".
CQbObject* CQbRequestBase::QueryCompany()
{
    if (!IsOpen())
        return NULL;
    DeleteLastResponse();
    // Naming our owner makes QuickBooks return our data extensions inside
    // the company record, where the stored progress is read.
    CQbFieldList fields;
    fields.Add("OwnerID", QB_OWNER_ID);
    KeepResponse(SendObjectRequest("CompanyQueryRq", NULL, &fields));
    if (m_pLastResponse->GetStatusCode() != "0")
        return NULL;
    CQbObject* company = new CQbObject;
    company->LoadFromElement(m_pLastResponse->FindFirst("CompanyRet"));
    return company;
}

CQbObject* CQbRequestBase::GetPreferences()
{
    if (!IsOpen())
        return NULL;
    DeleteLastResponse();
    KeepResponse(SendObjectRequest("PreferencesQueryRq", NULL, NULL));
    // Here the presence of the element decides, not the status code: a reply without
    // PreferencesRet gives null.
    DOMNode* element = m_pLastResponse->FindFirst("PreferencesRet");
    if (element == NULL)
        return NULL;
    CQbObject* preferences = new CQbObject;
    preferences->LoadFromElement(element);
    return preferences;
}

namespace {

// Consumes the list: it is deleted on each path where it exists, and the caller owns the record
// returned. Null stands for both a null list and an empty one.
CQbObject* TakeFirst(CQbObjectList* list)
{
    if (list == NULL)
        return NULL;
    CQbObject* record = NULL;
    if (list->GetSize() > 0) {
        record = list->GetAt(0);
        // The record is taken out before the list is deleted, so that it does not go with the
        // list.
        list->RemoveAt(0);
    }
    delete list;
    return record;
}

}  // namespace

// Looks up one record by its ListID, unpaged as at most one is wanted. Null means either no open
// connection or no match; the two look alike to the caller.
CQbObject* CQbRequestBase::GetCustomer(const char* listId)
{
    CQbFieldList filter;
    filter.Add("ListID", listId);
    return TakeFirst(Query("CustomerQueryRq", "CustomerRet", &filter, FALSE));
}

CQbObject* CQbRequestBase::GetItemInventoryAssembly(const char* listId)
{
    CQbFieldList filter;
    filter.Add("ListID", listId);
    // Same request as QueryItemInventoryAssembly, but unpaged and reduced to the first record.
    return TakeFirst(Query("ItemInventoryAssemblyQueryRq", "ItemInventoryAssemblyRet", &filter, FALSE));
}
