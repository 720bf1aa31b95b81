// Unit-of-measure sets and the document's loader of them.

#include "Quarnel/uomset.h"

#include "Quarnel/quarneldoc.h"

namespace {

// A null pointer compares as the empty string, so the lookups below accept null names without a
// check of their own. The comparison is exact and case-sensitive: "Each" and "each" are different
// units.
BOOL SameText(const CString& a, const char* b)
{
    return a == (b != NULL ? b : "");
}

}  // namespace

CUnitOfMeasure::CUnitOfMeasure() : m_fRatio(0)
{
}

CUnitOfMeasure::CUnitOfMeasure(const char* pszName, const char* pszAbbreviation, float fRatio)
    : m_strName(pszName != NULL ? pszName : ""),
      m_strAbbreviation(pszAbbreviation != NULL ? pszAbbreviation : ""),
      m_fRatio(fRatio)
{
}

float CUnitOfMeasure::GetRatio()
{
    return m_fRatio;
}

CUnitOfMeasureList::CUnitOfMeasureList()
{
}

CUnitOfMeasureList::~CUnitOfMeasureList()
{
    // The base array holds bare pointers and frees none of them, so each unit has to be deleted
    // here before the pointers are dropped.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CUnitOfMeasure* CUnitOfMeasureList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CUnitOfMeasure*>(CPtrArray::GetAt(nIndex));
}

CUnitOfMeasure* CUnitOfMeasureList::FindByName(const char* pszName)
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        if (SameText(GetAt(i)->m_strName, pszName))
            return GetAt(i);
    }
    return NULL;
}

CUnitOfMeasure* CUnitOfMeasureList::FindByAbbreviation(const char* pszAbbreviation)
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        if (SameText(GetAt(i)->m_strAbbreviation, pszAbbreviation))
            return GetAt(i);
    }
    return NULL;
}

void CUnitOfMeasureList::Add(const char* pszName, const char* pszAbbreviation, float fRatio)
{
    // The class's own Add hides the base one, so the call must be qualified; unqualified, it would
    // not find the one-pointer version. The new unit belongs to the list from here on.
    CPtrArray::Add(new CUnitOfMeasure(pszName, pszAbbreviation, fRatio));
}

CUnitOfMeasureSet::CUnitOfMeasureSet() : m_pRelatedUnits(NULL)
{
}

CUnitOfMeasureSet::~CUnitOfMeasureSet()
{
    delete m_pRelatedUnits;
}

// Fills the set from the record by copying texts and ratios, so the set does not depend on the
// record afterwards. The old units are freed before the new list is made, which lets a set be
// loaded again without mixing old and new units.
void CUnitOfMeasureSet::Load(CQbObject* pRecord)
{
    m_strName = pRecord->GetString("Name");
    m_strBaseUnit = pRecord->GetString("BaseUnit", "Name");
    m_strBaseAbbreviation = pRecord->GetString("BaseUnit", "Abbreviation");
    delete m_pRelatedUnits;
    m_pRelatedUnits = new CUnitOfMeasureList;
    // The array is this method's to delete, but the fields in it stay with the record; deleting
    // the array leaves them untouched.
    CPtrArray* pUnits = pRecord->FindFields("RelatedUnit");
    for (INT_PTR i = 0; i < pUnits->GetSize(); i++) {
        CQbField* pUnit = static_cast<CQbField*>(pUnits->GetAt(i));
        if (!pUnit->HasChildren())
            continue;
        CQbFieldList* pParts = pUnit->GetChildren();
        m_pRelatedUnits->Add(pParts->GetString("Name"), pParts->GetString("Abbreviation"),
                             pParts->GetFloat("ConversionRatio"));
    }
    delete pUnits;
}

// The base unit is tested first, since it is kept apart from the related units. With base "Each"
// and a related "Dozen" of ratio 12, "Each" gives 1, "Dozen" gives 12 and an unlisted "Box" gives
// 1, so a caller cannot tell an unknown unit from the base unit.
float CUnitOfMeasureSet::GetRatioByName(const char* pszName)
{
    if (SameText(m_strBaseUnit, pszName))
        return 1.0f;
    CUnitOfMeasure* pUnit = m_pRelatedUnits != NULL ? m_pRelatedUnits->FindByName(pszName) : NULL;
    return pUnit != NULL ? pUnit->GetRatio() : 1.0f;
}

float CUnitOfMeasureSet::GetRatioByAbbreviation(const char* pszAbbreviation)
{
    if (SameText(m_strBaseAbbreviation, pszAbbreviation))
        return 1.0f;
    CUnitOfMeasure* pUnit = m_pRelatedUnits != NULL ? m_pRelatedUnits->FindByAbbreviation(pszAbbreviation) : NULL;
    return pUnit != NULL ? pUnit->GetRatio() : 1.0f;
}

CUnitOfMeasureSetList::CUnitOfMeasureSetList()
{
}

CUnitOfMeasureSetList::~CUnitOfMeasureSetList()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    RemoveAll();
}

CUnitOfMeasureSet* CUnitOfMeasureSetList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CUnitOfMeasureSet*>(CPtrArray::GetAt(nIndex));
}

CUnitOfMeasureSet* CUnitOfMeasureSetList::Find(const char* pszName)
{
    for (INT_PTR i = 0; i < GetSize(); i++) {
        if (SameText(GetAt(i)->m_strName, pszName))
            return GetAt(i);
    }
    return NULL;
}

// Appends to the sets already held and leaves the records to the caller. After a second call with
// the same names, Find still returns the sets loaded first.
int CUnitOfMeasureSetList::Load(CQbObjectList* pRecords)
{
    if (pRecords == NULL)
        return 0;
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++) {
        CUnitOfMeasureSet* pSet = new CUnitOfMeasureSet;
        pSet->Load(pRecords->GetAt(i));
        CPtrArray::Add(pSet);
    }
    return static_cast<int>(pRecords->GetSize());
}

float CUnitOfMeasureSetList::GetRatioByName(const char* pszSet, const char* pszUnit)
{
    CUnitOfMeasureSet* pSet = Find(pszSet);
    return pSet != NULL ? pSet->GetRatioByName(pszUnit) : 1.0f;
}

float CUnitOfMeasureSetList::GetRatioByAbbreviation(const char* pszSet, const char* pszAbbreviation)
{
    CUnitOfMeasureSet* pSet = Find(pszSet);
    return pSet != NULL ? pSet->GetRatioByAbbreviation(pszAbbreviation) : 1.0f;
}

// The old sets are deleted and the pointer cleared before anything can return or throw, so an
// early exit or a failed query leaves null and not a dangling pointer. A failed query also leaves
// its message in m_strError.
void CQuarnelDoc::LoadUnitOfMeasureSets()
{
    delete m_pUnitOfMeasureSets;
    m_pUnitOfMeasureSets = NULL;
    if (IsProEdition() || m_pConnection == NULL)
        return;
    try {
        CQbObjectList* pRecords = m_pConnection->QueryUnitOfMeasureSet(NULL);
        if (pRecords != NULL) {
            m_pUnitOfMeasureSets = new CUnitOfMeasureSetList;
            m_pUnitOfMeasureSets->Load(pRecords);
            // The sets hold their own copies, so the query result can go as soon as they are
            // loaded.
            delete pRecords;
        }
    } catch (CQbException e) {
        m_strError = e.GetErrorMessage();
    }
}
