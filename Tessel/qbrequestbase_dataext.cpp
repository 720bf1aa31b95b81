// Data extensions: definitions (test, ensure, delete) and values on the
// company, on list records and on transactions, each under an owner.
#include "Tessel/qbrequestbase.h"

#include <string.h>

#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbobject.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

namespace {

// Defines extra fields on QuickBooks records and writes their values. The general methods take an
// owner id; the Own and OwnerZero forms just fill in QB_OWNER_ID or this "0" and call them.
// EnsureDataExtDef joins two existence tests, both built on QueryDefinitions and FindDefinition,
// with an add. The methods that send a value or a deletion return at once while the connection is
// closed; otherwise they drop the last reply, send, and keep the new one. They do not look at the
// answer, so the caller reads the status afterwards.
const char kOwnerZero[] = "0";

// The definitions of one owner and name; with checkType also of one value type.
// QuickBooks may return an owner id in another letter case than we sent it.
BOOL FindDefinition(CQbObjectList* defs, const char* owner, const char* name, const char* type)
{
    CPtrArray* kept = defs->FilterByField("DataExtName", name);
    BOOL found = FALSE;
    for (int i = 0; i < kept->GetSize() && !found; i++) {
        CQbObject* def = static_cast<CQbObject*>(kept->GetAt(i));
        // An exact, case-sensitive comparison. A null type skips it, which is how
        // DataExtDefNameExists asks by name alone.
        if (type != NULL && def->GetString("DataExtType") != type)
            continue;
        if (def->GetString("OwnerID").CompareNoCase(owner) == 0)
            found = TRUE;
    }
    // Frees just the array of pointers; the records stay with defs, which the caller deletes.
    delete kept;
    return found;
}

}  // namespace

// Public definitions (owner "0") have no owner to ask by, so they are asked
// for by the kind of record they attach to.
static CQbObjectList* QueryDefinitions(CQbRequestBase* layer, const char* owner, const char* assignTo)
{
    CQbFieldList filter;
    // Owner "0" with assignTo "Customer" filters by AssignToObject "Customer". That filter says
    // nothing about the owner, so FindDefinition has to compare OwnerID as well. With another
    // owner the filter holds the OwnerID alone.
    if (strcmp(owner, kOwnerZero) == 0)
        filter.Add("AssignToObject", assignTo);
    else
        filter.Add("OwnerID", owner);
    // Null while the connection is not open; otherwise a list that the caller must delete.
    return layer->QueryDataExtDef(&filter);
}

BOOL CQbRequestBase::DataExtDefExists(const char* owner, const char* name, const char* type, const char* assignTo)
{
    CQbObjectList* defs = QueryDefinitions(this, owner, assignTo);
    // A closed connection is reported as FALSE, just like a missing definition; a caller that must
    // tell them apart has to test IsOpen first.
    if (defs == NULL)
        return FALSE;
    BOOL found = FindDefinition(defs, owner, name, type);
    delete defs;
    return found;
}

BOOL CQbRequestBase::OwnDataExtDefExists(const char* name, const char* type, const char* assignTo)
{
    return DataExtDefExists(QB_OWNER_ID, name, type, assignTo);
}

BOOL CQbRequestBase::OwnerZeroDataExtDefExists(const char* name, const char* type, const char* assignTo)
{
    return DataExtDefExists(kOwnerZero, name, type, assignTo);
}

BOOL CQbRequestBase::DataExtDefNameExists(const char* owner, const char* name, const char* assignTo)
{
    CQbObjectList* defs = QueryDefinitions(this, owner, assignTo);
    if (defs == NULL)
        return FALSE;
    // The null type makes a definition of the same name and owner count whatever its value type
    // is.
    BOOL found = FindDefinition(defs, owner, name, NULL);
    delete defs;
    return found;
}

BOOL CQbRequestBase::OwnDataExtDefNameExists(const char* name, const char* assignTo)
{
    return DataExtDefNameExists(QB_OWNER_ID, name, assignTo);
}

BOOL CQbRequestBase::OwnerZeroDataExtDefNameExists(const char* name, const char* assignTo)
{
    return DataExtDefNameExists(kOwnerZero, name, assignTo);
}

void CQbRequestBase::EnsureDataExtDef(const char* owner, const char* name, const char* type, const char* assignTo)
{
    if (!IsOpen())
        return;
    if (DataExtDefExists(owner, name, type, assignTo))
        return;
    if (DataExtDefNameExists(owner, name, assignTo)) {
        CString message = name;
        message += " already exists but different with different data type";
        throw CQbException(message);
    }
    CQbObject def;
    def.SetType("DataExtDef");
    def.Add("OwnerID", owner);
    def.Add("DataExtName", name);
    def.Add("DataExtType", type);
    def.Add("AssignToObject", assignTo);
    AddObject("DataExtDefAddRq", &def);
    // Values of a definition that was not made are refused later on with
    // nothing to say why.
    ThrowIfRefused();
}

void CQbRequestBase::EnsureOwnDataExtDef(const char* name, const char* type, const char* assignTo)
{
    EnsureDataExtDef(QB_OWNER_ID, name, type, assignTo);
}

void CQbRequestBase::EnsureOwnerZeroDataExtDef(const char* name, const char* type, const char* assignTo)
{
    EnsureDataExtDef(kOwnerZero, name, type, assignTo);
}

// The definition is not looked up first, so a name that QuickBooks does not know shows up only in
// the status of the reply.
void CQbRequestBase::DeleteDataExtDef(const char* owner, const char* name)
{
    if (!IsOpen())
        return;
    // Dropped before the send, so that if the send throws, the status of an earlier request cannot
    // be taken for this one's.
    DeleteLastResponse();
    CQbFieldList fields;
    fields.Add("OwnerID", owner);
    fields.Add("DataExtName", name);
    KeepResponse(SendObjectRequest("DataExtDefDelRq", NULL, &fields));
}

void CQbRequestBase::DeleteOwnDataExtDef(const char* name)
{
    DeleteDataExtDef(QB_OWNER_ID, name);
}

void CQbRequestBase::DeleteOwnerZeroDataExtDef(const char* name)
{
    DeleteDataExtDef(kOwnerZero, name);
}

// Shared by the add and modify forms, which differ only in the two names they pass: DataExtAddRq
// around DataExtAdd, or DataExtModRq around DataExtMod.
BOOL CQbRequestBase::SendCompanyDataExt(const char* requestName, const char* element, const char* owner,
                                        const char* name, const char* value)
{
    if (!IsOpen())
        return FALSE;
    DeleteLastResponse();
    CQbFieldList* parts = new CQbFieldList;
    parts->Add("OwnerID", owner);
    parts->Add("DataExtName", name);
    parts->Add("OtherDataExtType", "Company");
    parts->Add("DataExtValue", value);
    CQbFieldList fields;
    // The inner list is handed over to fields here, which is why it is made with new and not
    // deleted in this method.
    fields.Add(element, parts);
    KeepResponse(SendObjectRequest(requestName, NULL, &fields));
    return TRUE;
}

BOOL CQbRequestBase::ModCompanyDataExt(const char* owner, const char* name, const char* value)
{
    return SendCompanyDataExt("DataExtModRq", "DataExtMod", owner, name, value);
}

BOOL CQbRequestBase::ModOwnCompanyDataExt(const char* name, const char* value)
{
    return ModCompanyDataExt(QB_OWNER_ID, name, value);
}

BOOL CQbRequestBase::ModOwnerZeroCompanyDataExt(const char* name, const char* value)
{
    return ModCompanyDataExt(kOwnerZero, name, value);
}

// Does not fall back to a modify request when QuickBooks refuses the add; the caller sees the
// refusal in the status and decides.
BOOL CQbRequestBase::AddCompanyDataExt(const char* owner, const char* name, const char* value)
{
    return SendCompanyDataExt("DataExtAddRq", "DataExtAdd", owner, name, value);
}

BOOL CQbRequestBase::AddOwnCompanyDataExt(const char* name, const char* value)
{
    return AddCompanyDataExt(QB_OWNER_ID, name, value);
}

BOOL CQbRequestBase::AddOwnerZeroCompanyDataExt(const char* name, const char* value)
{
    return AddCompanyDataExt(kOwnerZero, name, value);
}

// No date-time is stored as "0", which reads back as no date.
BOOL CQbRequestBase::ModCompanyDataExtTime(const char* owner, const char* name, CTime* time)
{
    return ModCompanyDataExt(owner, name, FormatQbDateTime(time));
}

BOOL CQbRequestBase::ModOwnCompanyDataExtTime(const char* name, CTime* time)
{
    return ModCompanyDataExtTime(QB_OWNER_ID, name, time);
}

BOOL CQbRequestBase::ModOwnerZeroCompanyDataExtTime(const char* name, CTime* time)
{
    return ModCompanyDataExtTime(kOwnerZero, name, time);
}

// Uses the same date-time text as the modify form, so a stored value looks the same whichever of
// the two wrote it.
BOOL CQbRequestBase::AddCompanyDataExtTime(const char* owner, const char* name, CTime* time)
{
    return AddCompanyDataExt(owner, name, FormatQbDateTime(time));
}

BOOL CQbRequestBase::AddOwnCompanyDataExtTime(const char* name, CTime* time)
{
    return AddCompanyDataExtTime(QB_OWNER_ID, name, time);
}

BOOL CQbRequestBase::AddOwnerZeroCompanyDataExtTime(const char* name, CTime* time)
{
    return AddCompanyDataExtTime(kOwnerZero, name, time);
}

BOOL CQbRequestBase::ModListDataExt(const char* owner, const char* listId, const char* name, const char* value,
                                    const char* listDataExtType)
{
    // The test comes before DeleteLastResponse, so a FALSE result leaves the earlier reply in
    // place and GetStatusCode still speaks of that one.
    if (!IsOpen())
        return FALSE;
    DeleteLastResponse();
    CQbFieldList* parts = new CQbFieldList;
    parts->Add("OwnerID", owner);
    parts->Add("DataExtName", name);
    parts->Add("DataExtValue", value);
    parts->Add("ListDataExtType", listDataExtType);
    parts->Add("ListID", listId);
    CQbFieldList fields;
    fields.Add("DataExtMod", parts);
    KeepResponse(SendObjectRequest("DataExtModRq", NULL, &fields));
    return TRUE;
}

BOOL CQbRequestBase::ModOwnListDataExt(const char* listId, const char* name, const char* value,
                                       const char* listDataExtType)
{
    return ModListDataExt(QB_OWNER_ID, listId, name, value, listDataExtType);
}

BOOL CQbRequestBase::ModOwnerZeroListDataExt(const char* listId, const char* name, const char* value,
                                             const char* listDataExtType)
{
    return ModListDataExt(kOwnerZero, listId, name, value, listDataExtType);
}

void CQbRequestBase::AddTxnDataExt(const char* txnDataExtType, const char* txnId, const char* macroName,
                                   const char* name, const char* value)
{
    if (!IsOpen())
        return;
    CString body = "<DataExtAdd>";
    body += "<OwnerID>" + EscapeXml(QB_OWNER_ID) + "</OwnerID>";
    body += "<DataExtName>" + EscapeXml(name) + "</DataExtName>";
    body += "<TxnDataExtType>" + EscapeXml(txnDataExtType) + "</TxnDataExtType>";
    // A transaction added in the same request set is named by its macro;
    // it has no id of its own yet.
    if (macroName != NULL)
        body += "<TxnID useMacro=\"" + EscapeXmlAttribute(macroName) + "\"></TxnID>";
    else
        body += "<TxnID>" + EscapeXml(txnId) + "</TxnID>";
    body += "<DataExtValue>" + EscapeXml(value) + "</DataExtValue>";
    body += "</DataExtAdd>";
    DeleteLastResponse();
    KeepResponse(SendTextRequest("DataExtAddRq", body));
}

// Sends the whole list as one request, so a single kept reply covers all its records.
void CQbRequestBase::SendDataExtList(CQbObjectList* list, const char* suffix, const char* requestName)
{
    // The null test has to stand before GetSize. A null or empty list sends nothing and leaves the
    // previous reply in place.
    if (!IsOpen() || list == NULL || list->GetSize() == 0)
        return;
    CString body;
    for (int i = 0; i < list->GetSize(); i++) {
        CQbObject* record = list->GetAt(i);
        // The tag is the record's type plus the suffix: "DataExt" and "Add" give "DataExtAdd".
        CString element = record->GetType() + suffix;
        // An empty type would leave the bare suffix as the tag. The check works in debug builds
        // only.
        ASSERT(!record->GetType().IsEmpty());
        // ToXml already returns markup, so it must not go through EscapeXml here.
        body += "<" + element + ">" + record->ToXml() + "</" + element + ">";
    }
    DeleteLastResponse();
    KeepResponse(SendTextRequest(requestName, body));
}

void CQbRequestBase::AddDataExts(CQbObjectList* list)
{
    SendDataExtList(list, "Add", "DataExtAddRq");
}

// Differs from AddDataExts only in suffix and request name, so the same records can go through
// either; a record of type "DataExt" is wrapped in "DataExtMod" here.
void CQbRequestBase::ModDataExts(CQbObjectList* list)
{
    SendDataExtList(list, "Mod", "DataExtModRq");
}
