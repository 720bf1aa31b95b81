#pragma once
// The request layer: turns one request element into a whole qbXML request
// text, hands it to the transport (the virtual ProcessRequest, supplied by
// CQbConnection), keeps the parsed reply of the last request, and carries every
// request operation of the library (queries, data extensions, adjustments,
// record add/modify/delete, the valuation report).

#include "Tessel/stdafx.h"
#include "Tessel/qbutils.h"
#include "platform/com/com.h"

// Names alone are enough for the pointers below. A source file that deletes one of these objects
// must include its full declaration, or the destructor would not run.
class CQbAttrList;
class CQbEventLog;
class CQbFieldList;
class CQbObject;
class CQbObjectList;
class CQbReport;
class CQbResponse;

// No virtual destructor: a connection is always deleted through its own type.
class CQbRequestBase
{
public:
    // Null texts are taken as empty. Throws CQbException when Xerces cannot start, after giving
    // COM back.
    CQbRequestBase(const char* appName, const char* appId, const char* logFolder);
    ~CQbRequestBase();

    // The transport's table; CQbConnection overrides all seven.
    virtual BOOL IsOpen();
    virtual void Open();
    virtual void Close();
    // Receives the complete text, envelope included, and returns the reply as text. The Send
    // methods call it without testing IsOpen, so an override can be reached while the connection
    // is closed.
    virtual CString ProcessRequest(const char* request);
    virtual CString GetErrorText(HRESULT hr);
    // The Build methods and SendRequest put this before the request element and the footer after
    // it, so whatever the header opens the footer has to close.
    virtual CString GetRequestHeader();
    virtual CString GetRequestFooter();

    // Request texts.
    CString BuildObjectRequest(const char* name, CQbAttrList* attrs, CQbFieldList* fields);
    // Unlike BuildObjectRequest, this takes the inside of the element as finished XML; a null body
    // gives an empty element.
    CString BuildTextRequest(const char* name, const char* body);
    // The reply is a new object owned by the caller, who normally passes it straight to
    // KeepResponse. Without that step the status methods do not see it.
    CQbResponse* SendObjectRequest(const char* name, CQbAttrList* attrs, CQbFieldList* fields);
    CQbResponse* SendTextRequest(const char* name, const char* body);
    // The body must bring its own complete request elements, since just the header and footer are
    // added.
    CQbResponse* SendRequest(const char* body);

    // The last reply and the last failure.
    CQbResponse* GetLastResponse();
    int GetStatusCode();
    CString GetStatusMessage();
    /// "Did QuickBooks take the last request": there is a last reply and its
    /// severity is not "Error"; warnings and information pass. Query, the
    /// host query and the data-extension definition add throw by it, and
    /// callers judge the data-extension value writes by it. The writes below
    /// are stricter, as their design asks: the adjustment add throws on any
    /// non-zero status code, the list add and modify stop at the first record
    /// with one, and DeleteTxn is TRUE only for the code "0".
    BOOL IsAccepted();
    /// Throws CQbException with QuickBooks' status message and code when the
    /// last request was not accepted.
    void ThrowIfRefused();
    void SetLastError(const char* text);
    CString GetLastError() const { return m_strLastError; }
    CString GetLastRequest() const { return m_strLastRequest; }
    CQbObject* GetFailedObject() const { return m_pFailedObject; }

    void EnableEventLog();
    void DisableEventLog();

    static int EstimateElementSize(const char* name, const char* value);
    static int EstimateNestedElementSize(const char* outer, const char* inner, const char* value);

    // Queries and paging. What they return belongs to the caller; null means
    // the connection is not open. A page that QuickBooks refuses (IsAccepted)
    // throws CQbException with its status; no match gives an empty list.
    CQbObjectList* Query(const char* requestName, const char* retName, CQbFieldList* filter, BOOL paged);
    CQbObjectList* QueryItemInventory(CQbFieldList* filter);
    CQbObjectList* QueryItemInventoryAssembly(CQbFieldList* filter);
    CQbObjectList* QueryItemNonInventory(CQbFieldList* filter);
    CQbObjectList* QueryItemService(CQbFieldList* filter);
    CQbObjectList* QueryItemOtherCharge(CQbFieldList* filter);
    CQbObjectList* QuerySalesReceipt(CQbFieldList* filter);
    CQbObjectList* QueryVendor(CQbFieldList* filter);
    CQbObjectList* QueryDepartment(CQbFieldList* filter);
    CQbObjectList* QueryDataExtDef(CQbFieldList* filter);
    CQbObjectList* QueryCustomer(CQbFieldList* filter);
    CQbObjectList* QuerySalesOrder(CQbFieldList* filter);
    CQbObjectList* QueryItemReceipt(CQbFieldList* filter);
    CQbObjectList* QueryBill(CQbFieldList* filter);
    CQbObjectList* QueryInvoice(CQbFieldList* filter);
    CQbObjectList* QueryBuildAssembly(CQbFieldList* filter);
    CQbObjectList* QueryInventoryAdjustment(CQbFieldList* filter);
    CQbObjectList* QueryAccount(CQbFieldList* filter);
    CQbObjectList* QueryCreditMemo(CQbFieldList* filter);
    CQbObjectList* QueryVendorCredit(CQbFieldList* filter);
    CQbObjectList* QueryUnitOfMeasureSet(CQbFieldList* filter);
    CQbObjectList* QueryClass(CQbFieldList* filter);
    CQbObjectList* QueryCheck(CQbFieldList* filter);
    CQbObject* QueryCompany();
    CQbObject* GetPreferences();
    CQbObject* GetCustomer(const char* listId);
    CQbObject* GetItemInventoryAssembly(const char* listId);

    // Data-extension definitions.
    void EnsureDataExtDef(const char* owner, const char* name, const char* type, const char* assignTo);
    void EnsureOwnDataExtDef(const char* name, const char* type, const char* assignTo);
    void EnsureOwnerZeroDataExtDef(const char* name, const char* type, const char* assignTo);
    // FALSE can also mean that the connection is closed, so by itself it does not prove that the
    // definition is missing.
    BOOL DataExtDefExists(const char* owner, const char* name, const char* type, const char* assignTo);
    BOOL OwnDataExtDefExists(const char* name, const char* type, const char* assignTo);
    BOOL OwnerZeroDataExtDefExists(const char* name, const char* type, const char* assignTo);
    // The same test without the value type; EnsureDataExtDef uses it to tell a type conflict from
    // a missing definition.
    BOOL DataExtDefNameExists(const char* owner, const char* name, const char* assignTo);
    BOOL OwnDataExtDefNameExists(const char* name, const char* assignTo);
    BOOL OwnerZeroDataExtDefNameExists(const char* name, const char* assignTo);
    void DeleteDataExtDef(const char* owner, const char* name);
    void DeleteOwnDataExtDef(const char* name);
    void DeleteOwnerZeroDataExtDef(const char* name);

    // Data-extension values. The BOOL results say only whether a request was
    // sent; whether QuickBooks stored the value is read with IsAccepted.
    BOOL ModCompanyDataExt(const char* owner, const char* name, const char* value);
    BOOL ModOwnCompanyDataExt(const char* name, const char* value);
    BOOL ModOwnerZeroCompanyDataExt(const char* name, const char* value);
    BOOL AddCompanyDataExt(const char* owner, const char* name, const char* value);
    BOOL AddOwnCompanyDataExt(const char* name, const char* value);
    BOOL AddOwnerZeroCompanyDataExt(const char* name, const char* value);
    BOOL ModCompanyDataExtTime(const char* owner, const char* name, CTime* time);
    BOOL ModOwnCompanyDataExtTime(const char* name, CTime* time);
    BOOL ModOwnerZeroCompanyDataExtTime(const char* name, CTime* time);
    BOOL AddCompanyDataExtTime(const char* owner, const char* name, CTime* time);
    BOOL AddOwnCompanyDataExtTime(const char* name, CTime* time);
    BOOL AddOwnerZeroCompanyDataExtTime(const char* name, CTime* time);
    BOOL ModListDataExt(const char* owner, const char* listId, const char* name, const char* value,
                        const char* listDataExtType);
    BOOL ModOwnListDataExt(const char* listId, const char* name, const char* value, const char* listDataExtType);
    BOOL ModOwnerZeroListDataExt(const char* listId, const char* name, const char* value,
                                 const char* listDataExtType);
    // A non-null macroName wins and txnId is then ignored; pass null for it to address the
    // transaction by id. The owner is always QB_OWNER_ID.
    void AddTxnDataExt(const char* txnDataExtType, const char* txnId, const char* macroName, const char* name,
                       const char* value);
    void AddDataExts(CQbObjectList* list);
    void ModDataExts(CQbObjectList* list);

    // Inventory value adjustments.
    BOOL AddValueAdjustments(CTime date, const char* account, const char* className, const char* customer,
                             const char* memo, const CStringArray& items, const CStringArray& values);
    BOOL SendInventoryAdjustmentAdd(CTime date, const char* account, const char* className, const char* customer,
                                    const char* memo, const CStringArray& items, const CStringArray& values);
    void AddMacroPair(const char* name, const char* value);
    void ClearMacroPairs();

    // Record add, modify and transaction delete.
    void ModObject(const char* requestName, CQbObject* record);
    void ModObject(CQbObject* record);
    void ModObjects(const char* requestName, CQbObjectList* list);
    void ModObjects(CQbObjectList* list);
    void AddObject(const char* requestName, CQbObject* record);
    void AddObject(CQbObject* record);
    void AddObjects(const char* requestName, CQbObjectList* list);
    void AddObjects(CQbObjectList* list);
    BOOL DeleteTxn(const char* txnId, const char* txnDelType);

    // QuickBooks' inventory valuation summary of one day.
    CQbReport* QueryInventoryValuationSummary(CTime* day, const char* itemTypeFilter);

protected:
    void DeleteLastResponse();
    // The object owns the reply from here on, so the caller must not delete it.
    void KeepResponse(CQbResponse* response);
    void CollectRecords(CQbResponse* response, const char* retName, CQbObjectList* result);
    void SendRecord(const char* requestName, CQbObject* record, const char* suffix);
    void SendRecords(const char* requestName, CQbObjectList* list, BOOL mod);
    void SendDataExtList(CQbObjectList* list, const char* suffix, const char* requestName);
    BOOL SendCompanyDataExt(const char* requestName, const char* element, const char* owner, const char* name,
                            const char* value);

    /// The application's name and id as given to the constructor; the
    /// transport sends them when it opens the connection.
    CString m_strAppName;
    CString m_strAppId;
    /// The session ticket of the open session; owned (freed when the session
    /// ends, and by the destructor); null while none is open.
    BSTR m_bstrTicket;
    /// The log of requests sent and failures, in the log folder; owned, made
    /// by the constructor.
    CQbEventLog* m_pEventLog;
    /// The last failure text given to SetLastError (the transport's send
    /// failures), also written to the event log; empty until one.
    CString m_strLastError;
    /// The parsed reply of the last request; owned; one at a time (the next
    /// request replaces it); null before the first and after a send that
    /// failed.
    CQbResponse* m_pLastResponse;
    /// The record a list add or modify stopped at; not owned (it lives in
    /// the caller's list); null until one stops, then kept until another
    /// does.
    CQbObject* m_pFailedObject;
    /// The constructor initialised COM, so the destructor balances it.
    BOOL m_bComInitialized;
    /// The full text of the last request handed to ProcessRequest.
    CString m_strLastRequest;
    /// The macro pairs given by AddMacroPair since ClearMacroPairs; while
    /// there are any, each adjustment add is given the next "TxnID:n" macro.
    /// Only their number is read: the values are kept, not sent.
    CStringArray m_macroNames;
    CStringArray m_macroValues;
    /// The number the next macro gets; counts up for the connection's life.
    int m_nMacroCounter;

private:
    // Private, because a copy would share the reply, the ticket and the event log, and both
    // destructors would free them.
    CQbRequestBase(const CQbRequestBase&);
    CQbRequestBase& operator=(const CQbRequestBase&);
};
