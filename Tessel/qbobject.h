#pragma once
// One qbXML record (a type name and its elements as fields, CQbObject) and
// the owning list of records a query returns (CQbObjectList). Getters look
// at the top-level fields in reply order, the first match winning, and never
// fail: a missing field gives "", -1, -1.0, null, an empty array or the
// caller's default flag. A data extension is read by its DataExtName.

#include "Tessel/stdafx.h"

#include <xercesc/dom/DOMNode.hpp>

class CQbField;
class CQbFieldList;

class CQbObject : public CObject
{
public:
    CQbObject();
    virtual ~CQbObject();

    /// Appends one field per child element that has content; empty elements,
    /// text, comments and every attribute leave no trace.
    virtual void LoadFromElement(XERCES_CPP_NAMESPACE::DOMNode* element);
    /// The fields' XML without an enclosing element; data extensions are
    /// left out.
    virtual CString ToXml();

    void SetType(const char* type);
    CString GetType();

    CString GetString(const char* name);
    CString GetString(const char* name, const char* subName);
    CString GetString(const char* name, const char* subName, const char* subSubName);
    int GetInt(const char* name);
    float GetFloat(const char* name);
    /// New CTime (the caller deletes it) or null.
    CTime* GetDateTime(const char* name);
    CTime* GetDate(const char* name);
    BOOL GetBool(const char* name, BOOL defaultValue);
    /// New array of the matching fields; the caller deletes the array only.
    CPtrArray* FindFields(const char* name);
    CQbField* FindField(const char* name);
    BOOL HasField(const char* name);
    int GetFieldCount();
    CQbField* FindDataExt(const char* ownerId, const char* dataExtName);
    CQbField* FindOwnDataExt(const char* dataExtName);
    CQbField* FindOwnerZeroDataExt(const char* dataExtName);
    BOOL HasDataExt(const char* ownerId, const char* dataExtName);
    BOOL HasOwnDataExt(const char* dataExtName);
    BOOL HasOwnerZeroDataExt(const char* dataExtName);
    CString GetListObjRefListID();

    CQbField* Add(CQbField* field);
    CQbField* Add(const char* name, const char* value);
    CQbField* Add(const char* name, CQbFieldList* children);
    CQbField* Add(const char* name, const CTime& date, BOOL withTime);
    CQbField* Add(const char* name, double number);
    void Set(const char* name, const char* value);

    void InitDataExt(const char* ownerId, const char* dataExtName, const char* listDataExtType, const char* listId,
                     const char* value);
    void InitOwnerZeroDataExt(const char* dataExtName, const char* listDataExtType, const char* listId,
                              const char* value);
    void InitOwnDataExt(const char* dataExtName, const char* listDataExtType, const char* listId,
                        const char* value);
    /// listId may be null.
    void InitPurchaseOrder(const char* listId);
    void InitItemInventory(const char* listId);

protected:
    CString m_strType;
    CQbFieldList* m_pFields;

private:
    CQbObject(const CQbObject&);
    CQbObject& operator=(const CQbObject&);
};

// Owns its records: deleting the list deletes the records still in it; a
// record taken out with RemoveAt belongs to whoever took it.
class CQbObjectList : public CObArray
{
public:
    CQbObjectList();
    virtual ~CQbObjectList();

    virtual void Load(const char* text, LONG value);
    virtual CString ToXml();

    CQbObject* GetAt(INT_PTR index) const;
    CQbObject* FindByField(const char* name, const char* value);
    int IndexOfField(const char* name, const char* value);
    /// New array of the matching records; the caller deletes the array only.
    CPtrArray* FilterByField(const char* name, const char* value);
    void DeleteAll();
    CString GetFirstType();
    /// Stable, ascending; kind 1 by text, 4 by date. For dates, a record
    /// without a readable date sorts before every dated one. Other kinds keep
    /// the order.
    void Sort(const char* name, int kind);
    void SortByDate(const char* name);

private:
    CQbObjectList(const CQbObjectList&);
    CQbObjectList& operator=(const CQbObjectList&);
};
