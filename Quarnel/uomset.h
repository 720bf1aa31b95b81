#pragma once
// Unit-of-measure sets as QuickBooks keeps them: a base unit and related
// units, each with its conversion ratio, looked up by name or abbreviation.
// The valuation takes quantities in the unit the transaction line gives, so
// nothing loads these sets during a run.

#include "Quarnel/stdafx.h"

class CUnitOfMeasure
{
public:
    CUnitOfMeasure();
    CUnitOfMeasure(const char* pszName, const char* pszAbbreviation, float fRatio);

    float GetRatio();

    CString m_strName;
    CString m_strAbbreviation;
    /// -1 when QuickBooks gave none.
    float m_fRatio;
};

// Owns its units, kept in the order added.
class CUnitOfMeasureList : public CPtrArray
{
public:
    CUnitOfMeasureList();
    virtual ~CUnitOfMeasureList();

    CUnitOfMeasure* GetAt(INT_PTR nIndex) const;
    /// The first unit of exactly that name (case-sensitive), or null.
    CUnitOfMeasure* FindByName(const char* pszName);
    CUnitOfMeasure* FindByAbbreviation(const char* pszAbbreviation);
    void Add(const char* pszName, const char* pszAbbreviation, float fRatio);

private:
    CUnitOfMeasureList(const CUnitOfMeasureList&);
    CUnitOfMeasureList& operator=(const CUnitOfMeasureList&);
};

class CUnitOfMeasureSet
{
public:
    CUnitOfMeasureSet();
    ~CUnitOfMeasureSet();

    /// Reads a "UnitOfMeasureSetRet" record; replaces the related units.
    void Load(CQbObject* pRecord);
    /// 1.0 for the base unit and for a unit the set does not know.
    float GetRatioByName(const char* pszName);
    float GetRatioByAbbreviation(const char* pszAbbreviation);

    CString m_strName;
    CString m_strBaseUnit;
    CString m_strBaseAbbreviation;
    /// Null until the set is loaded.
    CUnitOfMeasureList* m_pRelatedUnits;

private:
    CUnitOfMeasureSet(const CUnitOfMeasureSet&);
    CUnitOfMeasureSet& operator=(const CUnitOfMeasureSet&);
};

// Owns its sets, kept in the order added.
class CUnitOfMeasureSetList : public CPtrArray
{
public:
    CUnitOfMeasureSetList();
    virtual ~CUnitOfMeasureSetList();

    CUnitOfMeasureSet* GetAt(INT_PTR nIndex) const;
    /// The first set of exactly that name, or null.
    CUnitOfMeasureSet* Find(const char* pszName);
    /// One set per record, in order; returns the number of records.
    int Load(CQbObjectList* pRecords);
    /// 1.0 when the set is not loaded.
    float GetRatioByName(const char* pszSet, const char* pszUnit);
    float GetRatioByAbbreviation(const char* pszSet, const char* pszAbbreviation);

private:
    CUnitOfMeasureSetList(const CUnitOfMeasureSetList&);
    CUnitOfMeasureSetList& operator=(const CUnitOfMeasureSetList&);
};
