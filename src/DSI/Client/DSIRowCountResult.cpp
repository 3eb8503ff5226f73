#include "DSI/Client/DSIRowCountResult.h"

#include "DSI/DSIException.h"

namespace Velmo::DSI
{
namespace
{
[[noreturn]] void RefuseCursorOperation()
{
    ThrowGeneralError(velmo_wstring(u"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult"));
}
} // namespace

DSIRowCountResult::~DSIRowCountResult() = default;

std::uint64_t
DSIRowCountResult::BulkFetch(std::uint64_t /*in_rowsWanted*/,
                             const std::vector<SqlToCBulkConverterWrapper*>& /*in_boundColumns*/)
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

void DSIRowCountResult::CloseCursor()
{
    RefuseCursorOperation();
}

void DSIRowCountResult::SetDataNeeded(std::uint16_t /*in_column*/, bool /*in_isNeeded*/)
{
    RefuseCursorOperation();
}

bool DSIRowCountResult::GetDataNeeded(std::uint16_t /*in_column*/)
{
    RefuseCursorOperation();
}

std::int64_t DSIRowCountResult::RetrieveData(std::uint16_t /*in_column*/, Support::SqlData* /*io_data*/,
                                             std::int64_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    RefuseCursorOperation();
}

bool DSIRowCountResult::RetrieveData(std::uint16_t /*in_column*/, Support::SqlData* /*io_data*/,
                                     std::int32_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    RefuseCursorOperation();
}

void DSIRowCountResult::SetCursorType(DSICursorType /*in_cursorType*/)
{
    RefuseCursorOperation();
}

void DSIRowCountResult::SetFetchRowsetSize(std::uintptr_t /*in_rowsetSize*/)
{
    RefuseCursorOperation();
}

bool DSIRowCountResult::Move(DSIDirection /*in_direction*/, std::intptr_t /*in_offset*/)
{
    RefuseCursorOperation();
}

DSIResultType DSIRowCountResult::GetResultType()
{
    return ROW_COUNT;
}

IColumns* DSIRowCountResult::GetSelectColumns()
{
    return nullptr;
}

bool DSIRowCountResult::SupportsBulkFetch(const std::vector<std::uint16_t>& /*in_boundColumns*/)
{
    return false;
}

DSISimpleRowCountResult::DSISimpleRowCountResult(std::intptr_t in_rowCount)
{
    SetRowCount(in_rowCount);
}

bool DSISimpleRowCountResult::HasRowCount()
{
    return m_hasRowCount;
}

bool DSISimpleRowCountResult::GetRowCount(std::uint64_t& out_rowCount)
{
    if (!m_hasRowCount)
        return false;
    out_rowCount = m_rowCount;
    return true;
}

std::intptr_t DSISimpleRowCountResult::GetRowCount()
{
    return m_hasRowCount ? static_cast<std::intptr_t>(m_rowCount) : -1;
}

void DSISimpleRowCountResult::SetRowCount(std::uint64_t in_rowCount, bool in_hasRowCount)
{
    m_rowCount = in_rowCount;
    m_hasRowCount = in_hasRowCount;
}

void DSISimpleRowCountResult::SetRowCount(std::intptr_t in_rowCount)
{
    SetRowCount(static_cast<std::uint64_t>(in_rowCount), -1 != in_rowCount);
}
} // namespace Velmo::DSI
