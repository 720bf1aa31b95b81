#pragma once
// A parsed qbXML report (here QuickBooks' inventory valuation summary): the
// column types by column id and the data rows, each a list of cells keyed by
// column id with its row type and label. Everything is copied out of the
// reply, so a report outlives the reply it came from.

#include "Tessel/stdafx.h"
#include "Tessel/qbxml.h"

class CQbFieldList;

// final: no virtual destructor, so a report is deleted through its own type.
class CQbReport final : public CQbXml
{
public:
    CQbReport();
    ~CQbReport();

    /// Fills the report from a report element (or any element above it).
    virtual void Parse(XERCES_CPP_NAMESPACE::DOMNode* element);
    /// Parses from the reply's document element; a reply without one leaves
    /// the report empty.
    virtual void Load(CQbResponse* response);

    int GetNumColumns();
    int GetRowCount();
    CString GetRowValue(int row);
    /// The lowest column id whose type is exactly this text, or -1.
    int GetColumnIndex(const char* type);
    /// New array, one entry per data row: the cell of that column id, or
    /// empty where the row has none. The caller deletes it.
    CStringArray* GetColumn(int index);
    CStringArray* GetColumnByType(const char* type);
    /// The largest column id among the cells of the first data row; 0 when
    /// there is none.
    int GetMaxColumnID();
    CQbFieldList* GetRow(int row);
    CString GetCell(int row, const char* type);

protected:
    void Clear();

    // The arrays are owned and null until the first parse; the three row
    // arrays hold one entry per data row, in reply order.

    /// The report's NumColumns as QuickBooks gave it (0 when absent).
    int m_nNumColumns;
    /// Column types ("Label", "QuantityOnHand"...) by column id: each is
    /// inserted at its id, so ids in ascending order leave each type at its
    /// id and missing ids empty.
    CStringArray* m_pColumnTypes;
    /// Per row a CQbFieldList (owned) of its cells: field name the colId
    /// text, value the cell's value text.
    CPtrArray* m_pRows;
    /// Per row its RowData's rowType ("item"...); empty without one.
    CStringArray* m_pRowTypes;
    /// Per row its RowData's value, the row's label (an item's full name);
    /// empty without one.
    CStringArray* m_pRowValues;

private:
    CQbReport(const CQbReport&);
    CQbReport& operator=(const CQbReport&);
};
