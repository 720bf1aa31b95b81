#pragma once
// One XML element as the library holds it: name, unescaped text, optional
// child fields and optional attributes. Used to build requests and to read
// replies. A field named "DataExtRet" stands for a data-extension value: it
// answers to its DataExtName and reads as its DataExtValue, and is left out
// when written back as XML.
//
// Date getters give a new CTime (the caller deletes it) or null: a text too
// short (date-time: 25, date: 10 characters) or whose parts make no calendar
// date gives no date.

#include "Tessel/stdafx.h"

class CQbAttrList;
class CQbFieldList;

class CQbField : public CObject
{
public:
    CQbField();
    CQbField(const char* name, const char* value);
    /// The value is the number as "%.5lf".
    CQbField(const char* name, double number);
    CQbField(const char* name, int number);
    /// Takes ownership of the children.
    CQbField(const char* name, CQbFieldList* children);
    CQbField(const char* name, const char* value, CQbFieldList* children);
    CQbField(const char* name, const CTime& date, BOOL withTime);
    /// A "DataExtRet" field with the five parts as its children.
    CQbField(const char* dataExtName, const char* dataExtValue, const char* ownerId, const char* listDataExtType,
             const char* listId);
    virtual ~CQbField();

    CString GetName();
    /// The name without a copy, for as long as the field lives.
    const char* GetNameText() const { return m_strName; }
    CQbFieldList* GetChildren();
    BOOL IsDataExtRet();
    BOOL HasChildren();
    BOOL Matches(const char* name);
    BOOL MatchesDataExt(const char* ownerId, const char* dataExtName);
    CString GetValue();
    void SetValue(const char* text);
    int GetInt();
    float GetFloat();
    /// "true" in any case or exactly "1"; the field exists, so the default
    /// plays no part here.
    BOOL GetBool(BOOL defaultValue);
    CTime* GetDateTime();
    CTime* GetDate();

    CQbField* GetChild(const char* name);
    CQbField* GetChild(const char* name, const char* subName);
    CString GetChildString(const char* name);
    CString GetChildString(const char* name, const char* subName);
    /// 0 (not -1) when the child is missing.
    float GetChildFloat(const char* name);
    float GetChildFloat(const char* name, const char* subName);
    /// New array of the matching children (an empty one for a field without
    /// children); the caller deletes the array, never the fields.
    CPtrArray* FindChildren(const char* name);

    void AddAttribute(const char* name, const char* value);
    /// New array of the paths ("ItemRef/FullName") of every leaf below.
    CStringArray* GetPaths();
    /// Deep copy of name, value and children; attributes are not copied.
    CQbField* Clone();
    CString ToXml();
    /// ToXml's text appended to text, without a copy per level.
    void AppendXml(CString& text);
    CString ToDataExtXml();

protected:
    /// The element name, compared exactly.
    CString m_strName;
    /// The element's text, unescaped (escaped again when written as XML); a
    /// number or date as its qbXML text. Not written for a field with
    /// children.
    CString m_strValue;
    /// The child fields in document order; owned; null for a leaf.
    CQbFieldList* m_pChildren;
    /// The element's attributes in order of adding; owned; null until the
    /// first AddAttribute. Clone leaves them out.
    CQbAttrList* m_pAttributes;

private:
    CQbField(const CQbField&);
    CQbField& operator=(const CQbField&);
};
