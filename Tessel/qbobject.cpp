// Records built from reply elements, and the owning list of them.
#include "Tessel/qbobject.h"

#include <string.h>

#include <xercesc/dom/DOM.hpp>

#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

// Copies DOM elements into records of named fields and keeps those records in an owning list.
// LoadFromElement walks an element's children, and FieldFromNode turns each subtree into a
// CQbField tree. Most record methods pass straight on to m_pFields, while the getters that take
// several names step down through ChildOf. The Init methods go the other way and fill a record for
// a request. Searching, filtering and sorting in CQbObjectList read their keys through the record
// getters, so they follow the same first-match and missing-field rules.
XERCES_CPP_NAMESPACE_USE

namespace {

// An element becomes a field only when it holds something; its value is its
// first child node's, so an aggregate carries the white space before its
// first child element (it is written from its children anyway).
CQbField* FieldFromNode(DOMNode* node)
{
    if (node == NULL || node->getNodeType() != DOMNode::ELEMENT_NODE)
        return NULL;
    DOMNode* first = node->getFirstChild();
    if (first == NULL)
        return NULL;
    // Stays null until an element child turns up, so an element holding only text becomes a field
    // without a list and ToXml writes its text. Once one is seen the list exists, even if that
    // child is empty and adds no field.
    CQbFieldList* children = NULL;
    for (DOMNode* child = first; child != NULL; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        if (children == NULL)
            children = new CQbFieldList;
        // The recursion copies the whole subtree; null comes back for an element without content,
        // which is then skipped.
        CQbField* field = FieldFromNode(child);
        if (field != NULL)
            children->Add(field);
    }
    return new CQbField(XmlToAnsi(node->getNodeName()), XmlToAnsi(first->getNodeValue()), children);
}

// The sub-field lookups stop at a data extension: its children are its
// parts, not sub-fields of the record.
CQbField* ChildOf(CQbField* field, const char* name)
{
    // Accepting a null field lets callers nest these calls for deeper paths without checking each
    // level.
    if (field == NULL || field->IsDataExtRet() || field->GetChildren() == NULL)
        return NULL;
    return field->GetChildren()->Find(name);
}

// Returns a negative, zero or positive number as strcmp does. Text is compared by character code,
// so "10" comes before "9" and "B" before "a". An unhandled kind gives 0, which Sort treats as
// equal keys.
int CompareKeys(CQbObject* a, CQbObject* b, const char* name, int kind)
{
    if (kind == 1)
        return strcmp(a->GetString(name), b->GetString(name));
    if (kind == 4) {
        CTime* first = a->GetDate(name);
        CTime* second = b->GetDate(name);
        int result;
        // Each test yields 0 or 1, so an undated record against a dated one gives 0 - 1 = -1 and
        // sorts first, and two undated records give 0.
        if (first == NULL || second == NULL)
            result = (first != NULL) - (second != NULL);
        else
            result = *first < *second ? -1 : (*second < *first ? 1 : 0);
        // GetDate hands over new objects, so both are freed on every path; deleting a null one
        // does nothing.
        delete first;
        delete second;
        return result;
    }
    return 0;
}

}  // namespace

// The list is created here and kept for the record's whole life, which is why the forwarding
// methods use m_pFields without a null check.
CQbObject::CQbObject() : m_pFields(new CQbFieldList)
{
}

CQbObject::~CQbObject()
{
    delete m_pFields;
}

// Fields are added to those already present, so after a second load into the same record the
// earlier values are still the ones found first. The record's type is not touched; SetType does
// that.
void CQbObject::LoadFromElement(DOMNode* element)
{
    if (element == NULL)
        return;
    for (DOMNode* child = element->getFirstChild(); child != NULL; child = child->getNextSibling()) {
        // Text and comment nodes have no children, so they drop out here along with empty
        // elements.
        if (child->getFirstChild() == NULL)
            continue;
        CQbField* field = FieldFromNode(child);
        if (field != NULL)
            m_pFields->Add(field);
    }
}

CString CQbObject::ToXml()
{
    return m_pFields->ToXml();
}

void CQbObject::SetType(const char* type)
{
    ASSERT(type != NULL);
    m_strType = type;
}

CString CQbObject::GetType()
{
    return m_strType;
}

CString CQbObject::GetString(const char* name)
{
    return m_pFields->GetString(name);
}

// Only the first field called name is searched. If it lacks subName the result is empty, even when
// a later field of the same name has one.
CString CQbObject::GetString(const char* name, const char* subName)
{
    CQbField* field = ChildOf(m_pFields->Find(name), subName);
    return field == NULL ? CString() : field->GetValue();
}

CString CQbObject::GetString(const char* name, const char* subName, const char* subSubName)
{
    CQbField* field = ChildOf(ChildOf(m_pFields->Find(name), subName), subSubName);
    return field == NULL ? CString() : field->GetValue();
}

int CQbObject::GetInt(const char* name)
{
    return m_pFields->GetInt(name);
}

float CQbObject::GetFloat(const char* name)
{
    return m_pFields->GetFloat(name);
}

CTime* CQbObject::GetDateTime(const char* name)
{
    return m_pFields->GetDateTime(name);
}

CTime* CQbObject::GetDate(const char* name)
{
    return m_pFields->GetDate(name);
}

BOOL CQbObject::GetBool(const char* name, BOOL defaultValue)
{
    return m_pFields->GetBool(name, defaultValue);
}

CPtrArray* CQbObject::FindFields(const char* name)
{
    return m_pFields->FindAll(name);
}

CQbField* CQbObject::FindField(const char* name)
{
    return m_pFields->Find(name);
}

BOOL CQbObject::HasField(const char* name)
{
    return m_pFields->Has(name);
}

int CQbObject::GetFieldCount()
{
    return m_pFields->GetSize();
}

CQbField* CQbObject::FindDataExt(const char* ownerId, const char* dataExtName)
{
    return m_pFields->FindDataExt(ownerId, dataExtName);
}

CQbField* CQbObject::FindOwnDataExt(const char* dataExtName)
{
    return m_pFields->FindOwnDataExt(dataExtName);
}

CQbField* CQbObject::FindOwnerZeroDataExt(const char* dataExtName)
{
    return m_pFields->FindOwnerZeroDataExt(dataExtName);
}

BOOL CQbObject::HasDataExt(const char* ownerId, const char* dataExtName)
{
    return m_pFields->HasDataExt(ownerId, dataExtName);
}

BOOL CQbObject::HasOwnDataExt(const char* dataExtName)
{
    return m_pFields->HasOwnDataExt(dataExtName);
}

BOOL CQbObject::HasOwnerZeroDataExt(const char* dataExtName)
{
    return m_pFields->HasOwnerZeroDataExt(dataExtName);
}

// Reads back the ListID from the nested ListObjRef that InitDataExt builds.
CString CQbObject::GetListObjRefListID()
{
    CQbField* ref = m_pFields->Find("ListObjRef");
    return ref == NULL ? CString() : ref->GetChildString("ListID");
}

CQbField* CQbObject::Add(CQbField* field)
{
    return m_pFields->Add(field);
}

CQbField* CQbObject::Add(const char* name, const char* value)
{
    return m_pFields->Add(name, value);
}

CQbField* CQbObject::Add(const char* name, CQbFieldList* children)
{
    return m_pFields->Add(name, children);
}

CQbField* CQbObject::Add(const char* name, const CTime& date, BOOL withTime)
{
    return m_pFields->Add(name, date, withTime);
}

CQbField* CQbObject::Add(const char* name, double number)
{
    return m_pFields->Add(name, number);
}

void CQbObject::Set(const char* name, const char* value)
{
    m_pFields->Set(name, value);
}

// The parts are added as top-level fields and not as one DataExtRet field, because ToXml leaves
// those out. Everything is appended, so start from an empty record: a second call would leave each
// part in it twice.
void CQbObject::InitDataExt(const char* ownerId, const char* dataExtName, const char* listDataExtType,
                            const char* listId, const char* value)
{
    SetType("DataExt");
    Add("OwnerID", ownerId);
    Add("DataExtName", dataExtName);
    Add("ListDataExtType", listDataExtType);
    Add("DataExtValue", value);
    CQbFieldList* ref = new CQbFieldList;
    ref->Add("ListID", listId);
    // The new field takes ownership of ref, so it must not be deleted here.
    Add("ListObjRef", ref);
}

void CQbObject::InitOwnerZeroDataExt(const char* dataExtName, const char* listDataExtType, const char* listId,
                                     const char* value)
{
    InitDataExt("0", dataExtName, listDataExtType, listId, value);
}

void CQbObject::InitOwnDataExt(const char* dataExtName, const char* listDataExtType, const char* listId,
                               const char* value)
{
    InitDataExt(QB_OWNER_ID, dataExtName, listDataExtType, listId, value);
}

// A null listId leaves the record without a ListID field, whereas an empty string still adds one
// with empty text.
void CQbObject::InitPurchaseOrder(const char* listId)
{
    SetType("PurchaseOrder");
    if (listId != NULL)
        Add("ListID", listId);
}

void CQbObject::InitItemInventory(const char* listId)
{
    SetType("ItemInventory");
    if (listId != NULL)
        Add("ListID", listId);
}

CQbObjectList::CQbObjectList()
{
}

// CObArray frees only its array of pointers, so the records have to be deleted explicitly.
CQbObjectList::~CQbObjectList()
{
    DeleteAll();
}

void CQbObjectList::Load(const char* text, LONG value)
{
    (void)text;
    (void)value;
}

// Record types are not written and nothing separates the records, so the text does not show where
// one ends and the next begins.
CString CQbObjectList::ToXml()
{
    CString text;
    for (INT_PTR i = 0; i < GetSize(); i++)
        text += GetAt(i)->ToXml();
    return text;
}

CQbObject* CQbObjectList::GetAt(INT_PTR index) const
{
    ASSERT(index >= 0 && index < GetSize());
    // The qualified name reaches the base array; without it the method would call itself
    // endlessly.
    return static_cast<CQbObject*>(CObArray::GetAt(index));
}

CQbObject* CQbObjectList::FindByField(const char* name, const char* value)
{
    int index = IndexOfField(name, value);
    return index < 0 ? NULL : GetAt(index);
}

// The comparison is exact text, so "5" does not find "5.00". A missing field reads as "", so
// searching for "" also finds a record that lacks the field.
int CQbObjectList::IndexOfField(const char* name, const char* value)
{
    ASSERT(value != NULL);
    for (INT_PTR i = 0; i < GetSize(); i++) {
        if (GetAt(i)->GetString(name) == value)
            return (int)i;
    }
    return -1;
}

// Matches keep their list order and still belong to this list, so they are valid only while it
// holds them.
CPtrArray* CQbObjectList::FilterByField(const char* name, const char* value)
{
    ASSERT(value != NULL);
    CPtrArray* matches = new CPtrArray;
    for (INT_PTR i = 0; i < GetSize(); i++) {
        if (GetAt(i)->GetString(name) == value)
            matches->Add(GetAt(i));
    }
    return matches;
}

void CQbObjectList::DeleteAll()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    // Emptying the array drops the pointers just deleted; otherwise the destructor, which calls
    // this method as well, would delete them again.
    RemoveAll();
}

// Only the first record is asked, so in a mixed list the answer says nothing about the rest.
CString CQbObjectList::GetFirstType()
{
    if (GetSize() == 0)
        return CString();
    return GetAt(0)->GetType();
}

// An insertion sort that rebuilds the list record by record. Keys are read again at every
// comparison and, for dates, parsed into new objects, so the cost grows with the square of the
// list size.
void CQbObjectList::Sort(const char* name, int kind)
{
    if (GetSize() == 0)
        return;
    CPtrArray records;
    for (INT_PTR i = 0; i < GetSize(); i++)
        records.Add(GetAt(i));
    // This removes the pointers without deleting the records, which the local array holds until
    // they are inserted again.
    RemoveAll();
    for (INT_PTR i = 0; i < records.GetSize(); i++) {
        CQbObject* record = static_cast<CQbObject*>(records.GetAt(i));
        INT_PTR position = GetSize();
        for (INT_PTR j = 0; j < GetSize(); j++) {
            // Strictly greater is what keeps equal keys in their old order. With keys B, A, B the
            // A goes in at 0 before the first B, and the second B finds nothing greater and goes
            // to the end at 2.
            if (CompareKeys(GetAt(j), record, name, kind) > 0) {
                position = j;
                break;
            }
        }
        InsertAt(position, record);
    }
}

void CQbObjectList::SortByDate(const char* name)
{
    Sort(name, 4);
}
