#pragma once
// An owning, ordered list of fields (names may repeat). Every lookup takes
// the first match in list order; getters never fail and answer a missing
// field with "", -1, -1.0, null or the caller's default flag. A long list
// keeps an index of its fields' names beside it for Find.

#include "Tessel/stdafx.h"

class CQbField;
struct CQbFieldIndex;

class CQbFieldList
{
public:
    CQbFieldList();
    ~CQbFieldList();

    /// Takes ownership; returns the field.
    CQbField* Add(CQbField* field);
    CQbField* Add(const char* name, const char* value);
    CQbField* Add(const char* name, double number);
    CQbField* Add(const char* name, CQbFieldList* children);
    CQbField* Add(const char* name, const CTime& date, BOOL withTime);
    /// name holding one child subName with the value (AccountRef/FullName).
    CQbField* AddRef(const char* name, const char* subName, const char* value);
    /// The transactions' date filter "TxnDateRangeFilter" from one day
    /// through another, both included, as dates without time.
    CQbField* AddTxnDateRange(const CTime& from, const CTime& to);
    /// Sets every field that matches; appends one when none does.
    void Set(const char* name, const char* value);
    /// Empties the list without deleting the fields.
    void RemoveAll();
    int GetSize();
    CQbField* GetAt(int index);

    CQbField* Find(const char* name);
    /// New array (empty, never null); the caller deletes it, never the fields.
    CPtrArray* FindAll(const char* name);
    BOOL Has(const char* name);
    CString GetString(const char* name);
    int GetInt(const char* name);
    float GetFloat(const char* name);
    CTime* GetDateTime(const char* name);
    CTime* GetDate(const char* name);
    BOOL GetBool(const char* name, BOOL defaultValue);

    CQbField* FindDataExt(const char* ownerId, const char* dataExtName);
    CQbField* FindOwnDataExt(const char* dataExtName);
    CQbField* FindOwnerZeroDataExt(const char* dataExtName);
    BOOL HasDataExt(const char* ownerId, const char* dataExtName);
    BOOL HasOwnDataExt(const char* dataExtName);
    BOOL HasOwnerZeroDataExt(const char* dataExtName);

    CQbFieldList* Clone();
    CString ToXml();
    /// ToXml's text appended to text.
    void AppendXml(CString& text);
    /// Each field's data-extension text inside <tag>...</tag>.
    CString ToDataExtXml(const char* tag);

protected:
    CObArray* m_pFields;

private:
    /// Null until a long list is searched; covers the fields up to its size.
    CQbFieldIndex* m_pIndex;
    CQbField* FindIndexed(const char* name);

    CQbFieldList(const CQbFieldList&);
    CQbFieldList& operator=(const CQbFieldList&);
};
