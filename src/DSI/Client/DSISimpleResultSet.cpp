#include "DSI/Client/DSISimpleResultSet.h"

#include "DSI/Client/IColumn.h"
#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::NumberConverter;

DSISimpleResultSet::DSISimpleResultSet() = default;

DSISimpleResultSet::~DSISimpleResultSet() = default;

void DSISimpleResultSet::AdvanceRow()
{
    if (m_hasStartedFetch)
    {
        ++m_currentRow;
    }
    else
    {
        m_hasStartedFetch = true;
        m_currentRow = 0;
    }
}

std::uint64_t DSISimpleResultSet::BulkFetch(std::uint64_t in_rowsWanted,
                                            const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns)
{
    AdvanceRow();
    const std::uint64_t rows = DoBulkFetch(in_rowsWanted, in_boundColumns);
    if (0 != rows)
        m_currentRow += static_cast<std::int32_t>(rows - 1);
    return rows;
}

std::uint64_t
DSISimpleResultSet::DoBulkFetch(std::uint64_t /*in_rowsWanted*/,
                                const std::vector<SqlToCBulkConverterWrapper*>& /*in_boundColumns*/)
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void DSISimpleResultSet::CloseCursor()
{
    m_hasStartedFetch = false;
    m_currentRow = 0;
    DoCloseCursor();
}

void DSISimpleResultSet::SetDataNeeded(std::uint16_t in_column, bool in_isNeeded)
{
    if (in_column >= m_dataNeededColumns.size())
    {
        IColumns* columns = GetSelectColumns();
        m_dataNeededColumns.resize((nullptr != columns) ? columns->GetColumnCount() : 0, 0);
    }
    VELMO_ASSERT(m_dataNeededColumns.size() > in_column);
    m_dataNeededColumns[in_column] = in_isNeeded ? 1 : 0;
}

bool DSISimpleResultSet::GetDataNeeded(std::uint16_t in_column)
{
    return (in_column < m_dataNeededColumns.size()) && (0 != m_dataNeededColumns[in_column]);
}

DSIResultType DSISimpleResultSet::GetResultType()
{
    return RESULT_SET;
}

void DSISimpleResultSet::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
        ThrowGeneralError(velmo_wstring(u"CursorTypeNotSupported"),
                          {NumberConverter::ConvertInt32ToWString(in_cursorType)});
}

void DSISimpleResultSet::SetFetchRowsetSize(std::uintptr_t /*in_rowsetSize*/) {}

bool DSISimpleResultSet::Move(DSIDirection in_direction, std::intptr_t /*in_offset*/)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        ThrowGeneralError(velmo_wstring(u"ResultSetTraverseDirNotSupported"),
                          {NumberConverter::ConvertInt32ToWString(in_direction)});
    }
    AdvanceRow();
    return MoveToNextRow();
}
} // namespace Velmo::DSI
