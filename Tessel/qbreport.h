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

    int m_nNumColumns;
    CStringArray* m_pColumnTypes;
    CPtrArray* m_pRows;
    CStringArray* m_pRowTypes;
    CStringArray* m_pRowValues;

private:
    CQbReport(const CQbReport&);
    CQbReport& operator=(const CQbReport&);
};
