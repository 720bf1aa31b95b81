// The owning list of fields and its lookups.
#include "Tessel/qbfieldlist.h"

#include "Tessel/qbfield.h"
#include "Tessel/qbutils.h"

#include <string.h>

#include <string_view>
#include <unordered_map>
#include <vector>

// A field's name -> the position of the first field of that name, and the
// positions of the data extensions, which answer to their DataExtName and
// are asked each time. The names are those of the listed fields, which are
// fixed when a field is made and live as long as the list.
struct CQbFieldIndex
{
    // The keys are views into the fields' own name text, not copies, so an entry is valid only
    // while its field lives.
    std::unordered_map<std::string_view, int> first;
    std::vector<int> dataExts;
    // Positions 0 up to but not including nIndexed are covered; fields appended later wait for the
    // next indexed search.
    int nIndexed = 0;
};

namespace {

// Below this many fields a scan is as quick as the index.
const int kIndexFrom = 12;

}  // namespace

CQbFieldList::CQbFieldList() : m_pFields(new CObArray), m_pIndex(NULL)
{
}

CQbFieldList::~CQbFieldList()
{
    // The index goes first because its keys point into the names of the fields deleted next.
    delete m_pIndex;
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++)
        delete m_pFields->GetAt(i);
    m_pFields->RemoveAll();
    delete m_pFields;
}

// The index needs no update here. FindIndexed sees that the list has grown and takes in the new
// fields before it searches.
CQbField* CQbFieldList::Add(CQbField* field)
{
    ASSERT(field != NULL);
    m_pFields->Add(field);
    return field;
}

CQbField* CQbFieldList::Add(const char* name, const char* value)
{
    return Add(new CQbField(name, value));
}

// There is no int overload in the list, so an int variable passed here becomes a double: 3 is
// stored as "3.00000", while the int constructor of CQbField would store "3".
CQbField* CQbFieldList::Add(const char* name, double number)
{
    return Add(new CQbField(name, number));
}

CQbField* CQbFieldList::Add(const char* name, CQbFieldList* children)
{
    return Add(new CQbField(name, children));
}

CQbField* CQbFieldList::Add(const char* name, const CTime& date, BOOL withTime)
{
    return Add(new CQbField(name, date, withTime));
}

CQbField* CQbFieldList::AddRef(const char* name, const char* subName, const char* value)
{
    CQbFieldList* children = new CQbFieldList;
    children->Add(subName, value);
    return Add(name, children);
}

CQbField* CQbFieldList::AddTxnDateRange(const CTime& from, const CTime& to)
{
    CQbFieldList* range = new CQbFieldList;
    range->Add("FromTxnDate", from, FALSE);
    range->Add("ToTxnDate", to, FALSE);
    return Add("TxnDateRangeFilter", range);
}

void CQbFieldList::Set(const char* name, const char* value)
{
    // The matches are collected before a field is added, so after an Add the array is still empty
    // and the loop below does nothing.
    CPtrArray* matches = FindAll(name);
    if (matches->GetSize() == 0)
        Add(name, value);
    for (INT_PTR i = 0; i < matches->GetSize(); i++)
        static_cast<CQbField*>(matches->GetAt(i))->SetValue(value);
    delete matches;
}

void CQbFieldList::RemoveAll()
{
    // The index must go with the fields. If 15 fields were indexed and 15 others then added, the
    // sizes would agree and FindIndexed would go on using the old names and positions.
    delete m_pIndex;
    m_pIndex = NULL;
    m_pFields->RemoveAll();
}

int CQbFieldList::GetSize()
{
    return (int)m_pFields->GetSize();
}

CQbField* CQbFieldList::GetAt(int index)
{
    ASSERT(index >= 0 && index < GetSize());
    return static_cast<CQbField*>(m_pFields->GetAt(index));
}

// Gives the same answer as the scan in Find: the earliest field that matches, whether by its own
// name or as a data extension.
CQbField* CQbFieldList::FindIndexed(const char* name)
{
    const int size = (int)m_pFields->GetSize();
    if (m_pIndex == NULL || m_pIndex->nIndexed > size) {
        delete m_pIndex;
        m_pIndex = new CQbFieldIndex;
    }
    // Catches up from where the last search stopped, so adding and searching in turn does not
    // index the whole list again each time.
    for (; m_pIndex->nIndexed < size; m_pIndex->nIndexed++) {
        CQbField* field = static_cast<CQbField*>(m_pFields->GetAt(m_pIndex->nIndexed));
        if (field->IsDataExtRet()) {
            m_pIndex->dataExts.push_back(m_pIndex->nIndexed);
        } else {
            // A name with a NUL inside compares as its text up to the NUL.
            const char* text = field->GetNameText();
            // emplace leaves an existing key alone, so a repeated name keeps its first position.
            m_pIndex->first.emplace(std::string_view(text, strlen(text)), m_pIndex->nIndexed);
        }
    }
    const auto it = m_pIndex->first.find(std::string_view(name, strlen(name)));
    // size stands for "no such name". It lies beyond every position, so the loop below then tries
    // all data extensions.
    const int named = it != m_pIndex->first.end() ? it->second : size;
    for (int position : m_pIndex->dataExts) {
        // The positions ascend, so once one lies past the named field no earlier match is
        // possible. With a plain "Color" at 7 and extensions at 3 and 9, only 3 is tried before
        // the field at 7 is returned.
        if (position > named)
            break;
        CQbField* field = static_cast<CQbField*>(m_pFields->GetAt(position));
        if (field->Matches(name))
            return field;
    }
    return named < size ? static_cast<CQbField*>(m_pFields->GetAt(named)) : NULL;
}

CQbField* CQbFieldList::Find(const char* name)
{
    // Both paths must keep giving the same result, or a lookup would change its answer when the
    // list reaches 12 fields.
    if (m_pFields->GetSize() >= kIndexFrom)
        return FindIndexed(name != NULL ? name : "");  // a null name compares as the empty one
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++) {
        CQbField* field = static_cast<CQbField*>(m_pFields->GetAt(i));
        if (field->Matches(name))
            return field;
    }
    return NULL;
}

// Scans the whole list at any length, since the index knows only the first position of a name. The
// matches come in list order.
CPtrArray* CQbFieldList::FindAll(const char* name)
{
    CPtrArray* matches = new CPtrArray;
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++) {
        CQbField* field = static_cast<CQbField*>(m_pFields->GetAt(i));
        if (field->Matches(name))
            matches->Add(field);
    }
    return matches;
}

BOOL CQbFieldList::Has(const char* name)
{
    return Find(name) != NULL;
}

CString CQbFieldList::GetString(const char* name)
{
    CQbField* field = Find(name);
    return field == NULL ? CString() : field->GetValue();
}

int CQbFieldList::GetInt(const char* name)
{
    CQbField* field = Find(name);
    // -1 means missing, but a field holding "-1" reads the same; a field that exists with empty
    // text gives 0. Has tells these cases apart.
    return field == NULL ? -1 : field->GetInt();
}

float CQbFieldList::GetFloat(const char* name)
{
    CQbField* field = Find(name);
    return field == NULL ? -1.0f : field->GetFloat();
}

CTime* CQbFieldList::GetDateTime(const char* name)
{
    CQbField* field = Find(name);
    return field == NULL ? NULL : field->GetDateTime();
}

CTime* CQbFieldList::GetDate(const char* name)
{
    CQbField* field = Find(name);
    return field == NULL ? NULL : field->GetDate();
}

BOOL CQbFieldList::GetBool(const char* name, BOOL defaultValue)
{
    CQbField* field = Find(name);
    // The default applies only when no field matches. An existing field with empty text gives
    // FALSE even if the default is TRUE.
    return field == NULL ? defaultValue : field->GetBool(defaultValue);
}

// Always a scan: the index does not record owners. Only this list's own fields are tried, not
// those nested below them.
CQbField* CQbFieldList::FindDataExt(const char* ownerId, const char* dataExtName)
{
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++) {
        CQbField* field = static_cast<CQbField*>(m_pFields->GetAt(i));
        if (field->MatchesDataExt(ownerId, dataExtName))
            return field;
    }
    return NULL;
}

CQbField* CQbFieldList::FindOwnDataExt(const char* dataExtName)
{
    return FindDataExt(QB_OWNER_ID, dataExtName);
}

CQbField* CQbFieldList::FindOwnerZeroDataExt(const char* dataExtName)
{
    // In qbXML, owner "0" is the one used for custom fields visible in QuickBooks itself.
    return FindDataExt("0", dataExtName);
}

BOOL CQbFieldList::HasDataExt(const char* ownerId, const char* dataExtName)
{
    return FindDataExt(ownerId, dataExtName) != NULL;
}

BOOL CQbFieldList::HasOwnDataExt(const char* dataExtName)
{
    return FindOwnDataExt(dataExtName) != NULL;
}

BOOL CQbFieldList::HasOwnerZeroDataExt(const char* dataExtName)
{
    return FindOwnerZeroDataExt(dataExtName) != NULL;
}

// Copies the fields in order, each with its subtree. The index is not copied; the new list builds
// its own when a search first needs it.
CQbFieldList* CQbFieldList::Clone()
{
    CQbFieldList* copy = new CQbFieldList;
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++)
        copy->Add(static_cast<CQbField*>(m_pFields->GetAt(i))->Clone());
    return copy;
}

CString CQbFieldList::ToXml()
{
    CString text;
    AppendXml(text);
    return text;
}

// All levels append to the one buffer, so nested text is not copied again at each level.
void CQbFieldList::AppendXml(CString& text)
{
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++)
        static_cast<CQbField*>(m_pFields->GetAt(i))->AppendXml(text);
}

CString CQbFieldList::ToDataExtXml(const char* tag)
{
    ASSERT(tag != NULL);
    CString text;
    for (INT_PTR i = 0; i < m_pFields->GetSize(); i++) {
        // Every field gets its own pair of tags. A field that is not a data extension contributes
        // no text, so its pair is empty.
        text += CString("<") + tag + ">";
        text += static_cast<CQbField*>(m_pFields->GetAt(i))->ToDataExtXml();
        text += CString("</") + tag + ">";
    }
    return text;
}
