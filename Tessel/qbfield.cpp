// One XML element of a request or a reply.
#include "Tessel/qbfield.h"

#include <string.h>

#include <stdlib.h>

#include "Tessel/qbattrlist.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbutils.h"

namespace {

// Marks a field as a data extension. IsDataExtRet compares the name with it, and Matches,
// GetValue, GetPaths and AppendXml branch on the answer, so a field given this name by any
// constructor takes on the special behaviour.
const char kDataExtRet[] = "DataExtRet";

}  // namespace

CQbField::CQbField() : m_pChildren(NULL), m_pAttributes(NULL)
{
}

CQbField::CQbField(const char* name, const char* value)
    : m_strName(name), m_strValue(value), m_pChildren(NULL), m_pAttributes(NULL)
{
    ASSERT(name != NULL && value != NULL);
}

// 2.5 is stored as "2.50000". The text is fixed here, so digits past the fifth decimal are lost to
// later reads as well.
CQbField::CQbField(const char* name, double number) : m_strName(name), m_pChildren(NULL), m_pAttributes(NULL)
{
    ASSERT(name != NULL);
    m_strValue.Format("%.5lf", number);
}

CQbField::CQbField(const char* name, int number) : m_strName(name), m_pChildren(NULL), m_pAttributes(NULL)
{
    ASSERT(name != NULL);
    m_strValue.Format("%d", number);
}

CQbField::CQbField(const char* name, CQbFieldList* children)
    : m_strName(name), m_pChildren(children), m_pAttributes(NULL)
{
    ASSERT(name != NULL);
}

CQbField::CQbField(const char* name, const char* value, CQbFieldList* children)
    : m_strName(name), m_strValue(value), m_pChildren(children), m_pAttributes(NULL)
{
    ASSERT(name != NULL && value != NULL);
}

CQbField::CQbField(const char* name, const CTime& date, BOOL withTime)
    : m_strName(name), m_strValue(FormatQbDateValue(date, withTime)), m_pChildren(NULL), m_pAttributes(NULL)
{
    ASSERT(name != NULL);
}

// m_strValue stays empty here: the value lives in the DataExtValue child, which is where GetValue
// looks for it. The children are ordinary leaf fields, so the getters of the child list read them
// like any others.
CQbField::CQbField(const char* dataExtName, const char* dataExtValue, const char* ownerId,
                   const char* listDataExtType, const char* listId)
    : m_strName(kDataExtRet), m_pChildren(new CQbFieldList), m_pAttributes(NULL)
{
    ASSERT(dataExtName != NULL && dataExtValue != NULL && ownerId != NULL && listDataExtType != NULL &&
           listId != NULL);
    m_pChildren->Add("DataExtName", dataExtName);
    m_pChildren->Add("DataExtValue", dataExtValue);
    m_pChildren->Add("OwnerID", ownerId);
    m_pChildren->Add("ListDataExtType", listDataExtType);
    m_pChildren->Add("ListID", listId);
}

// Deleting the child list deletes its fields in turn, so one delete frees the whole subtree.
// Pointers got from GetChild or FindChildren end with it.
CQbField::~CQbField()
{
    delete m_pChildren;
    delete m_pAttributes;
}

CString CQbField::GetName()
{
    return m_strName;
}

CQbFieldList* CQbField::GetChildren()
{
    return m_pChildren;
}

BOOL CQbField::IsDataExtRet()
{
    // Asked of every field a look-up passes: the first letter rules out
    // nearly all of them.
    const char* name = m_strName;
    return name[0] == kDataExtRet[0] && strcmp(name, kDataExtRet) == 0;
}

// A data extension answers FALSE although it owns a child list, so callers treat it as a single
// value. GetChildren still returns that list.
BOOL CQbField::HasChildren()
{
    return !IsDataExtRet() && m_pChildren != NULL;
}

BOOL CQbField::Matches(const char* name)
{
    ASSERT(name != NULL);
    // With DataExtName "Color" the field matches "Color" and not "DataExtRet". One without
    // children matches nothing.
    if (IsDataExtRet())
        return m_pChildren != NULL && m_pChildren->GetString("DataExtName") == name;
    return m_strName == name;
}

BOOL CQbField::MatchesDataExt(const char* ownerId, const char* dataExtName)
{
    ASSERT(ownerId != NULL && dataExtName != NULL);
    // A missing OwnerID reads as the empty owner; a data extension without
    // any part matches nothing.
    if (!IsDataExtRet() || m_pChildren == NULL || m_pChildren->GetSize() == 0)
        return FALSE;
    // Both parts are compared exactly, case included. Unlike Matches, this tells apart two
    // extensions that share a name but have different owners.
    return m_pChildren->GetString("OwnerID") == ownerId && m_pChildren->GetString("DataExtName") == dataExtName;
}

CString CQbField::GetValue()
{
    if (IsDataExtRet())
        return m_pChildren == NULL ? CString() : m_pChildren->GetString("DataExtValue");
    return m_strValue;
}

void CQbField::SetValue(const char* text)
{
    ASSERT(text != NULL);
    // Only a leaf may be set: AppendXml writes the children in place of the text, so a value
    // stored beside children would never reach the XML.
    ASSERT(m_pChildren == NULL);
    m_strValue = text;
}

int CQbField::GetInt()
{
    // Reading through GetValue makes this work for data extensions too. atoi stops at the first
    // character that is not part of a whole number: "12.50000" gives 12, and empty or non-numeric
    // text gives 0.
    return atoi(GetValue());
}

float CQbField::GetFloat()
{
    return (float)atof(GetValue());
}

BOOL CQbField::GetBool(BOOL defaultValue)
{
    (void)defaultValue;
    CString value = GetValue();
    // Any other text, the empty one included, is FALSE.
    return value.CompareNoCase("true") == 0 || value == "1";
}

CTime* CQbField::GetDateTime()
{
    return ParseQbDateTime(GetValue());
}

CTime* CQbField::GetDate()
{
    return ParseQbDate(GetValue());
}

CQbField* CQbField::GetChild(const char* name)
{
    if (m_pChildren == NULL)
        return NULL;
    return m_pChildren->Find(name);
}

// Each step takes the first match only. If the first field called name lacks subName, the result
// is null even when a later field of the same name has it.
CQbField* CQbField::GetChild(const char* name, const char* subName)
{
    CQbField* child = GetChild(name);
    return child == NULL ? NULL : child->GetChild(subName);
}

CString CQbField::GetChildString(const char* name)
{
    CQbField* child = GetChild(name);
    // A missing child and a child with empty text both give "". Use GetChild where the difference
    // matters.
    return child == NULL ? CString() : child->GetValue();
}

CString CQbField::GetChildString(const char* name, const char* subName)
{
    CQbField* child = GetChild(name, subName);
    return child == NULL ? CString() : child->GetValue();
}

float CQbField::GetChildFloat(const char* name)
{
    CQbField* child = GetChild(name);
    return child == NULL ? 0.0f : child->GetFloat();
}

float CQbField::GetChildFloat(const char* name, const char* subName)
{
    CQbField* child = GetChild(name, subName);
    return child == NULL ? 0.0f : child->GetFloat();
}

// Looks at direct children only, not at deeper levels.
CPtrArray* CQbField::FindChildren(const char* name)
{
    if (m_pChildren == NULL)
        return new CPtrArray;
    return m_pChildren->FindAll(name);
}

void CQbField::AddAttribute(const char* name, const char* value)
{
    // The list is made on first use, so a field without attributes carries only a null pointer.
    if (m_pAttributes == NULL)
        m_pAttributes = new CQbAttrList;
    m_pAttributes->Add(name, value);
}

// Works from the leaves up: a leaf returns its own name, and each level above puts its name and a
// slash in front. ItemRef with the child FullName gets "FullName" from below and returns
// "ItemRef/FullName". A data extension counts as a leaf named by its DataExtName, and a field
// whose child list is empty adds no path.
CStringArray* CQbField::GetPaths()
{
    CStringArray* paths = new CStringArray;
    if (IsDataExtRet()) {
        paths->Add(m_pChildren == NULL ? CString() : m_pChildren->GetString("DataExtName"));
    } else if (m_pChildren != NULL) {
        for (int i = 0; i < m_pChildren->GetSize(); i++) {
            CStringArray* below = m_pChildren->GetAt(i)->GetPaths();
            for (INT_PTR j = 0; j < below->GetSize(); j++)
                paths->Add(m_strName + "/" + below->GetAt(j));
            // Each level returns a new array that its caller owns; its paths have been copied with
            // the prefix by now.
            delete below;
        }
    } else {
        paths->Add(m_strName);
    }
    return paths;
}

CQbField* CQbField::Clone()
{
    // The cloned child list is handed to the constructor, which takes ownership, so the copy and
    // the original can be deleted independently.
    return new CQbField(m_strName, m_strValue, m_pChildren == NULL ? NULL : m_pChildren->Clone());
}

CString CQbField::ToXml()
{
    CString text;
    AppendXml(text);
    return text;
}

void CQbField::AppendXml(CString& text)
{
    // A record written back (a modify) must not carry its data extensions:
    // QuickBooks takes those through their own requests.
    if (IsDataExtRet())
        return;
    text += "<";
    text += m_strName;
    if (m_pAttributes != NULL)
        text += m_pAttributes->ToXml();
    text += ">";
    // Children win over text. A leaf with an empty value is still written, as an opening and a
    // closing tag with nothing between them.
    if (m_pChildren != NULL)
        m_pChildren->AppendXml(text);
    else
        text += EscapeXml(m_strValue);
    text += "</";
    text += m_strName;
    text += ">";
}

CString CQbField::ToDataExtXml()
{
    if (!IsDataExtRet() || m_pChildren == NULL)
        return CString();
    // The output follows this array, not the order of the children, and parts that are missing or
    // empty are skipped. ListID is not listed because it needs the enclosing ListObjRef added
    // below.
    static const char* const kParts[] = {"OwnerID", "DataExtName", "DataExtValue", "ListDataExtType"};
    CString text;
    for (const char* part : kParts) {
        CString value = m_pChildren->GetString(part);
        if (!value.IsEmpty())
            text += CString("<") + part + ">" + EscapeXml(value) + "</" + part + ">";
    }
    CString listId = m_pChildren->GetString("ListID");
    if (!listId.IsEmpty())
        text += "<ListObjRef><ListID>" + EscapeXml(listId) + "</ListID></ListObjRef>";
    return text;
}
