// XML attributes and their owning list.
#include "Tessel/qbattrlist.h"

#include <stdlib.h>
#include <string.h>

#include "Tessel/qbutils.h"

// Builds the attribute text of XML requests and reads typed values back out of it. Each attribute
// keeps its value as plain unescaped text, whatever type it was made from; escaping happens only
// when XML is written, and numbers and dates are parsed anew on each get. The list owns
// heap-allocated attributes in the order they were added, and its typed getters look an attribute
// up by name and hand the parsing to it.
CQbAttr::CQbAttr()
{
}

CQbAttr::CQbAttr(const char* name, const char* value) : m_strName(name), m_strValue(value)
{
    ASSERT(name != NULL && value != NULL);
}

CQbAttr::CQbAttr(const char* name, int number) : m_strName(name)
{
    ASSERT(name != NULL);
    m_strValue.Format("%d", number);
}

CQbAttr::CQbAttr(const char* name, const CTime& date, BOOL withTime)
    : m_strName(name), m_strValue(FormatQbDateValue(date, withTime))
{
    ASSERT(name != NULL);
}

CQbAttr::~CQbAttr()
{
}

// Only the value is escaped; the name goes out as it stands, so it must already be a valid XML
// name.
CString CQbAttr::ToXml()
{
    return m_strName + "=\"" + EscapeXmlAttribute(m_strValue) + "\"";
}

CString CQbAttr::ToElementXml()
{
    return "<" + m_strName + ">" + EscapeXml(m_strValue) + "</" + m_strName + ">";
}

BOOL CQbAttr::Matches(const char* name)
{
    ASSERT(name != NULL);
    return m_strName == name;
}

CString CQbAttr::GetName()
{
    return m_strName;
}

CString CQbAttr::GetValue()
{
    return m_strValue;
}

// Text that does not start with a number gives 0, and trailing text is ignored: "12abc" gives 12.
int CQbAttr::GetInt()
{
    return atoi(m_strValue);
}

float CQbAttr::GetFloat()
{
    return (float)atof(m_strValue);
}

// For "2024-03-05T14:30:15-08:00" the parts are read at fixed positions: 2024, 03, 05, then 14,
// 30, 15; the "-08:00" is never looked at.
CTime* CQbAttr::GetDateTime()
{
    const char* text = m_strValue;
    if (strlen(text) < 10)
        return NULL;
    int hour = 0, minute = 0, second = 0;
    if (strlen(text) > 10) {
        hour = QbTextPart(text, 11, 2);
        minute = QbTextPart(text, 14, 2);
        second = QbTextPart(text, 17, 2);
    }
    return NewQbTime(QbTextPart(text, 0, 4), QbTextPart(text, 5, 2), QbTextPart(text, 8, 2), hour, minute, second);
}

// Drops any clock time: "2024-03-05T14:30:15" gives 00:00:00 on that day.
CTime* CQbAttr::GetDate()
{
    const char* text = m_strValue;
    if (strlen(text) < 10)
        return NULL;
    return NewQbTime(QbTextPart(text, 0, 4), QbTextPart(text, 5, 2), QbTextPart(text, 8, 2), 0, 0, 0);
}

CQbAttr* CQbAttr::Clone()
{
    return new CQbAttr(m_strName, m_strValue);
}

CQbAttrList::CQbAttrList() : m_pAttrs(new CObArray)
{
}

CQbAttrList::~CQbAttrList()
{
    // CObject's virtual destructor lets the delete through the base pointer destroy the whole
    // attribute.
    for (INT_PTR i = 0; i < m_pAttrs->GetSize(); i++)
        delete m_pAttrs->GetAt(i);
    m_pAttrs->RemoveAll();
    delete m_pAttrs;
}

// The attribute must come from new and be in no other list, since the destructor deletes it. Names
// are not checked for duplicates.
int CQbAttrList::Add(CQbAttr* attr)
{
    ASSERT(attr != NULL);
    return (int)m_pAttrs->Add(attr);
}

int CQbAttrList::Add(const char* name, const char* value)
{
    return Add(new CQbAttr(name, value));
}

int CQbAttrList::Add(const char* name, const CTime& date, BOOL withTime)
{
    return Add(new CQbAttr(name, date, withTime));
}

// Afterwards the destructor no longer reaches these attributes, so whoever empties the list must
// hold their pointers and delete them.
void CQbAttrList::RemoveAll()
{
    m_pAttrs->RemoveAll();
}

int CQbAttrList::GetSize()
{
    return (int)m_pAttrs->GetSize();
}

CQbAttr* CQbAttrList::GetAt(int index)
{
    ASSERT(index >= 0 && index < GetSize());
    return static_cast<CQbAttr*>(m_pAttrs->GetAt(index));
}

// The comparison is case-sensitive and the first match wins; a later duplicate is hidden from the
// getters but still written out.
CQbAttr* CQbAttrList::Find(const char* name)
{
    for (INT_PTR i = 0; i < m_pAttrs->GetSize(); i++) {
        CQbAttr* attr = static_cast<CQbAttr*>(m_pAttrs->GetAt(i));
        if (attr->Matches(name))
            return attr;
    }
    return NULL;
}

CString CQbAttrList::GetString(const char* name)
{
    CQbAttr* attr = Find(name);
    return attr == NULL ? CString() : attr->GetValue();
}

// A missing attribute gives -1, which a stored "-1" gives too; use Find where the difference
// matters.
int CQbAttrList::GetInt(const char* name)
{
    CQbAttr* attr = Find(name);
    return attr == NULL ? -1 : attr->GetInt();
}

float CQbAttrList::GetFloat(const char* name)
{
    CQbAttr* attr = Find(name);
    return attr == NULL ? -1.0f : attr->GetFloat();
}

CTime* CQbAttrList::GetDateTime(const char* name)
{
    CQbAttr* attr = Find(name);
    return attr == NULL ? NULL : attr->GetDateTime();
}

CTime* CQbAttrList::GetDate(const char* name)
{
    CQbAttr* attr = Find(name);
    return attr == NULL ? NULL : attr->GetDate();
}

// A deep copy in the same order, owned by the caller; either list can be deleted without touching
// the other.
CQbAttrList* CQbAttrList::Clone()
{
    CQbAttrList* copy = new CQbAttrList;
    for (INT_PTR i = 0; i < m_pAttrs->GetSize(); i++)
        copy->Add(static_cast<CQbAttr*>(m_pAttrs->GetAt(i))->Clone());
    return copy;
}

CString CQbAttrList::ToXml()
{
    CString text;
    for (INT_PTR i = 0; i < m_pAttrs->GetSize(); i++) {
        text += " ";
        text += static_cast<CQbAttr*>(m_pAttrs->GetAt(i))->ToXml();
    }
    return text;
}

CString CQbAttrList::ToElementsXml()
{
    CString text;
    for (INT_PTR i = 0; i < m_pAttrs->GetSize(); i++)
        text += static_cast<CQbAttr*>(m_pAttrs->GetAt(i))->ToElementXml();
    return text;
}
