// Writing to the company file: value-only inventory adjustments (cut into
// several transactions when long), record add and modify, transaction delete.
#include "Tessel/qbrequestbase.h"

#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbobject.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

namespace {

// Line data of one adjustment request is kept a little over this size.
const int kChunkThreshold = 10240;

// Adds up the two nested elements SendInventoryAdjustmentAdd writes for a line. The
// InventoryAdjustmentLineAdd wrapper around them is not counted, so the sum is a guide for cutting
// and not an exact length.
int EstimateLineSize(const char* item, const char* value)
{
    return CQbRequestBase::EstimateNestedElementSize("ItemRef", "FullName", item) +
           CQbRequestBase::EstimateNestedElementSize("ValueAdjustment", "NewValue", value);
}

// Takes the half-open range from start up to but not including end, so one chunk's end can serve
// as the next chunk's start with no line lost or sent twice.
void CopyLines(const CStringArray& from, int start, int end, CStringArray& to)
{
    for (int i = start; i < end; i++)
        to.Add(from.GetAt(i));
}

}  // namespace

BOOL CQbRequestBase::AddValueAdjustments(CTime date, const char* account, const char* className,
                                         const char* customer, const char* memo, const CStringArray& items,
                                         const CStringArray& values)
{
    if (!IsOpen())
        return FALSE;
    // Nothing to adjust counts as success. As this test comes before the length comparison, one
    // empty array beside a filled one also returns TRUE.
    if (items.GetSize() == 0 || values.GetSize() == 0)
        return TRUE;
    if (items.GetSize() != values.GetSize())
        return FALSE;

    int estimate = 0;
    int start = 0;
    for (int i = 0; i < items.GetSize(); i++) {
        if (estimate > kChunkThreshold) {
            CStringArray chunkItems, chunkValues;
            CopyLines(items, start, i, chunkItems);
            CopyLines(values, start, i, chunkValues);
            // Each chunk is a request of its own with the same header data. A refusal by
            // QuickBooks arrives here as a CQbException, which leaves the loop with the later
            // lines unsent.
            if (!SendInventoryAdjustmentAdd(date, account, className, customer, memo, chunkItems, chunkValues))
                return FALSE;
            start = i;
            estimate = 0;
        }
        estimate += EstimateLineSize(items.GetAt(i), values.GetAt(i));
    }
    // start moves only when a chunk has been sent, so 0 means that everything fits in one request
    // and the caller's arrays can be passed on uncopied.
    if (start == 0)
        return SendInventoryAdjustmentAdd(date, account, className, customer, memo, items, values);
    CStringArray restItems, restValues;
    // The rest holds at least one line, because the line that closed the last chunk was left for
    // this one.
    CopyLines(items, start, (int)items.GetSize(), restItems);
    CopyLines(values, start, (int)values.GetSize(), restValues);
    return SendInventoryAdjustmentAdd(date, account, className, customer, memo, restItems, restValues);
}

BOOL CQbRequestBase::SendInventoryAdjustmentAdd(CTime date, const char* account, const char* className,
                                                const char* customer, const char* memo, const CStringArray& items,
                                                const CStringArray& values)
{
    if (!IsOpen())
        return FALSE;
    if (items.GetSize() == 0 || values.GetSize() == 0)
        return TRUE;
    if (items.GetSize() != values.GetSize())
        return FALSE;
    DeleteLastResponse();

    CQbFieldList* adjustment = new CQbFieldList;
    adjustment->AddRef("AccountRef", "FullName", account);
    adjustment->Add("TxnDate", FormatQbDate(&date));
    if (customer != NULL && *customer != '\0')
        adjustment->AddRef("CustomerRef", "FullName", customer);
    if (className != NULL && *className != '\0')
        adjustment->AddRef("ClassRef", "FullName", className);
    if (memo != NULL)
        adjustment->Add("Memo", memo);
    for (int i = 0; i < items.GetSize(); i++) {
        CQbFieldList* line = new CQbFieldList;
        line->AddRef("ItemRef", "FullName", items.GetAt(i));
        line->AddRef("ValueAdjustment", "NewValue", values.GetAt(i));
        adjustment->Add("InventoryAdjustmentLineAdd", line);
    }
    CQbFieldList fields;
    CQbField* add = fields.Add("InventoryAdjustmentAdd", adjustment);
    if (m_macroNames.GetSize() > 0) {
        CString macro;
        macro.Format("TxnID:%d", m_nMacroCounter);
        add->AddAttribute("defMacro", macro);
        m_nMacroCounter++;
    }
    KeepResponse(SendObjectRequest("InventoryAdjustmentAddRq", NULL, &fields));
    if (GetStatusCode() != 0)
        throw CQbException(GetStatusMessage(), GetStatusCode());
    return TRUE;
}

void CQbRequestBase::AddMacroPair(const char* name, const char* value)
{
    // Names and values are parallel arrays, so both must grow and be cleared together.
    m_macroNames.Add(name);
    m_macroValues.Add(value);
}

void CQbRequestBase::ClearMacroPairs()
{
    // The counter goes on: a macro number is never given out twice per connection.
    m_macroNames.RemoveAll();
    m_macroValues.RemoveAll();
}

// Wraps the record's XML in an element made of its type and the suffix: type "Customer" with "Mod"
// gives <CustomerMod>...</CustomerMod>. It reports nothing itself; the outcome is read from the
// kept response.
void CQbRequestBase::SendRecord(const char* requestName, CQbObject* record, const char* suffix)
{
    if (!IsOpen() || record == NULL)
        return;
    ASSERT(!record->GetType().IsEmpty());
    DeleteLastResponse();
    CString element = record->GetType() + suffix;
    CString body = "<" + element + ">" + record->ToXml() + "</" + element + ">";
    KeepResponse(SendTextRequest(requestName, body));
}

// Sends one request per record, in list order, and stops at the first non-zero status. Records
// before the failing one have already been sent, and those after it are not tried.
void CQbRequestBase::SendRecords(const char* requestName, CQbObjectList* list, BOOL mod)
{
    if (!IsOpen() || list == NULL || list->GetSize() == 0)
        return;
    for (int i = 0; i < list->GetSize(); i++) {
        CQbObject* record = list->GetAt(i);
        SendRecord(requestName, record, mod ? "Mod" : "Add");
        if (GetStatusCode() != 0) {
            // Points at the caller's own record and not at a copy, so it is usable only as long as
            // that record lives.
            m_pFailedObject = record;
            return;
        }
    }
}

void CQbRequestBase::ModObject(const char* requestName, CQbObject* record)
{
    SendRecord(requestName, record, "Mod");
}

void CQbRequestBase::ModObject(CQbObject* record)
{
    ASSERT(record != NULL);
    if (record == NULL)
        return;
    ModObject(MakeModRqName(record->GetType()), record);
}

void CQbRequestBase::ModObjects(const char* requestName, CQbObjectList* list)
{
    SendRecords(requestName, list, TRUE);
}

void CQbRequestBase::ModObjects(CQbObjectList* list)
{
    ASSERT(list != NULL);
    if (list == NULL)
        return;
    // The request name comes from the first record's type and serves for the whole list, so a list
    // should hold records of one type.
    ModObjects(MakeModRqName(list->GetFirstType()), list);
}

void CQbRequestBase::AddObject(const char* requestName, CQbObject* record)
{
    SendRecord(requestName, record, "Add");
}

void CQbRequestBase::AddObject(CQbObject* record)
{
    ASSERT(record != NULL);
    if (record == NULL)
        return;
    AddObject(MakeAddRqName(record->GetType()), record);
}

void CQbRequestBase::AddObjects(const char* requestName, CQbObjectList* list)
{
    SendRecords(requestName, list, FALSE);
}

void CQbRequestBase::AddObjects(CQbObjectList* list)
{
    ASSERT(list != NULL);
    if (list == NULL)
        return;
    AddObjects(MakeAddRqName(list->GetFirstType()), list);
}

// Success is judged by the status text being exactly "0". A refusal gives FALSE and no exception,
// and the response stays available for its message.
BOOL CQbRequestBase::DeleteTxn(const char* txnId, const char* txnDelType)
{
    if (!IsOpen())
        return FALSE;
    DeleteLastResponse();
    CQbFieldList fields;
    fields.Add("TxnDelType", txnDelType);
    fields.Add("TxnID", txnId);
    KeepResponse(SendObjectRequest("TxnDelRq", NULL, &fields));
    return m_pLastResponse->GetStatusCode() == "0";
}
