// The report parser: columns, rows and cells of a summary report reply.
#include "Tessel/qbreport.h"

#include <stdlib.h>

#include "Tessel/qbfield.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbutils.h"

// Asks QuickBooks for the inventory valuation of one day and turns the XML of the reply into
// arrays of text. QueryInventoryValuationSummary sends the request, keeps the reply and passes it
// to Load, which hands the document element to Parse. Parse fills the column types, indexed by
// column id, and three row arrays that share one row index. The getters read these arrays; a
// lookup by type first finds the column id, then the cell whose name is that id in decimal.
XERCES_CPP_NAMESPACE_USE

CQbReport::CQbReport()
    : m_nNumColumns(0), m_pColumnTypes(NULL), m_pRows(NULL), m_pRowTypes(NULL), m_pRowValues(NULL)
{
}

CQbReport::~CQbReport()
{
    Clear();
}

// CPtrArray frees none of the objects it points to, so each row's cell list is deleted before the
// array itself. The pointers are nulled because Parse calls this and goes on using the report, and
// because it may run on a report that was never filled.
void CQbReport::Clear()
{
    if (m_pRows != NULL) {
        for (int i = 0; i < m_pRows->GetSize(); i++)
            delete static_cast<CQbFieldList*>(m_pRows->GetAt(i));
        delete m_pRows;
        m_pRows = NULL;
    }
    delete m_pColumnTypes;
    m_pColumnTypes = NULL;
    delete m_pRowTypes;
    m_pRowTypes = NULL;
    delete m_pRowValues;
    m_pRowValues = NULL;
    m_nNumColumns = 0;
}

// Both early returns skip Parse and with it Clear, so the report then keeps whatever it held
// before.
void CQbReport::Load(CQbResponse* response)
{
    if (response == NULL)
        return;
    DOMNode* element = response->GetDocumentElement();
    if (element == NULL)
        return;
    Parse(element);
}

void CQbReport::Parse(DOMNode* element)
{
    if (element == NULL)
        return;
    Clear();  // a second parse replaces the first, it does not leak it
    m_nNumColumns = GetChildInt(element, "NumColumns");

    m_pColumnTypes = new CStringArray;
    CPtrArray* descriptions = FindAll(element, "ColDesc");
    if (descriptions != NULL) {
        for (int i = 0; i < descriptions->GetSize(); i++) {
            DOMNode* description = static_cast<DOMNode*>(descriptions->GetAt(i));
            int id = atoi(GetAttribute(description, "colID"));
            // Column ids are never negative in a report; such a column is
            // left out rather than written in front of the array.
            if (id < 0)
                continue;
            // The slot number is the column id. InsertAt past the end pads with empty strings, so
            // ids 1, 2 and 3 in that order give four slots with slot 0 empty, and GetColumnIndex
            // can return the slot as the id.
            m_pColumnTypes->InsertAt(id, GetChildText(description, "ColType"));
        }
        delete descriptions;
    }

    // Made before the early return below, so a parsed report without data rows has empty arrays,
    // not null ones.
    m_pRows = new CPtrArray;
    m_pRowTypes = new CStringArray;
    m_pRowValues = new CStringArray;
    CPtrArray* dataRows = FindAll(element, "DataRow");
    if (dataRows == NULL)
        return;
    for (int r = 0; r < dataRows->GetSize(); r++) {
        DOMNode* dataRow = static_cast<DOMNode*>(dataRows->GetAt(r));
        // A data row without its RowData gets an empty type and label, so the
        // three row arrays stay in step.
        DOMNode* rowData = FindFirst(dataRow, "RowData");
        m_pRowTypes->Add(GetAttribute(rowData, "rowType"));
        m_pRowValues->Add(GetAttribute(rowData, "value"));
        // Made even for a row without cells, so GetColumn can use each entry of m_pRows without a
        // null test.
        CQbFieldList* cells = new CQbFieldList;
        CPtrArray* columns = FindAll(dataRow, "ColData");
        if (columns != NULL) {
            for (int c = 0; c < columns->GetSize(); c++) {
                DOMNode* cell = static_cast<DOMNode*>(columns->GetAt(c));
                cells->Add(GetAttribute(cell, "colId"), GetAttribute(cell, "value"));
            }
            delete columns;
        }
        m_pRows->Add(cells);
    }
    delete dataRows;
}

int CQbReport::GetNumColumns()
{
    return m_nNumColumns;
}

int CQbReport::GetRowCount()
{
    return m_pRows == NULL ? 0 : (int)m_pRows->GetSize();
}

CString CQbReport::GetRowValue(int row)
{
    ASSERT(row >= 0 && row < GetRowCount());
    if (row < 0 || row >= GetRowCount())
        return CString();
    return m_pRowValues->GetAt(row);
}

int CQbReport::GetColumnIndex(const char* type)
{
    if (m_pColumnTypes == NULL)
        return -1;
    for (int i = 0; i < m_pColumnTypes->GetSize(); i++) {
        if (m_pColumnTypes->GetAt(i) == type)
            return i;
    }
    return -1;
}

// The index is a column id: 3 looks in each row for the cell named "3". A negative index still
// adds one empty text per row, so the result is as long as GetRowCount.
CStringArray* CQbReport::GetColumn(int index)
{
    CStringArray* column = new CStringArray;
    CString name;
    name.Format("%d", index);
    for (int r = 0; r < GetRowCount(); r++) {
        if (index < 0)
            column->Add(CString());
        else
            column->Add(static_cast<CQbFieldList*>(m_pRows->GetAt(r))->GetString(name));
    }
    return column;
}

// An unknown type becomes index -1, so with five rows the caller gets five empty texts, not null.
CStringArray* CQbReport::GetColumnByType(const char* type)
{
    return GetColumn(GetColumnIndex(type));
}

int CQbReport::GetMaxColumnID()
{
    if (GetRowCount() == 0)
        return 0;
    CQbFieldList* cells = static_cast<CQbFieldList*>(m_pRows->GetAt(0));
    int maxId = 0;
    for (int c = 0; c < cells->GetSize(); c++) {
        int id = atoi(cells->GetAt(c)->GetName());
        if (id > maxId)
            maxId = id;
    }
    return maxId;
}

// The list stays the report's property and is gone after the next Parse or the destructor.
CQbFieldList* CQbReport::GetRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return NULL;
    return static_cast<CQbFieldList*>(m_pRows->GetAt(row));
}

CString CQbReport::GetCell(int row, const char* type)
{
    CQbFieldList* cells = GetRow(row);
    int index = GetColumnIndex(type);
    if (cells == NULL || index < 0)
        return CString();
    CString name;
    name.Format("%d", index);
    return cells->GetString(name);
}
