#pragma once
// XML attributes written into request elements: one CQbAttr (name and
// unescaped value) and the owning, ordered CQbAttrList.
//
// The date getters give a new CTime (the caller deletes it) or null: a value
// shorter than a date (10 characters) or whose parts make no calendar date
// gives no date.

#include "Tessel/stdafx.h"

class CQbAttr : public CObject
{
public:
    CQbAttr();
    CQbAttr(const char* name, const char* value);
    CQbAttr(const char* name, int number);
    CQbAttr(const char* name, const CTime& date, BOOL withTime);
    virtual ~CQbAttr();

    /// name="escaped value", with no leading blank.
    CString ToXml();
    /// <name>escaped value</name>
    CString ToElementXml();
    BOOL Matches(const char* name);
    CString GetName();
    CString GetValue();
    int GetInt();
    float GetFloat();
    /// Date and, for values longer than 10 characters, the clock time at
    /// positions 11-18; any zone suffix is ignored.
    CTime* GetDateTime();
    CTime* GetDate();
    CQbAttr* Clone();

protected:
    CString m_strName;
    CString m_strValue;

private:
    CQbAttr(const CQbAttr&);
    CQbAttr& operator=(const CQbAttr&);
};

class CQbAttrList
{
public:
    CQbAttrList();
    ~CQbAttrList();

    /// Takes ownership; returns the attribute's position.
    int Add(CQbAttr* attr);
    int Add(const char* name, const char* value);
    int Add(const char* name, const CTime& date, BOOL withTime);
    /// Empties the list without deleting the attributes.
    void RemoveAll();
    int GetSize();
    CQbAttr* GetAt(int index);
    CQbAttr* Find(const char* name);
    CString GetString(const char* name);
    int GetInt(const char* name);
    float GetFloat(const char* name);
    CTime* GetDateTime(const char* name);
    CTime* GetDate(const char* name);
    CQbAttrList* Clone();
    /// A blank before every attribute, as they stand inside a start tag.
    CString ToXml();
    CString ToElementsXml();

protected:
    CObArray* m_pAttrs;

private:
    CQbAttrList(const CQbAttrList&);
    CQbAttrList& operator=(const CQbAttrList&);
};
