#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <sqlext.h>

#include <iterator>

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::SqlData;
using Support::SqlDataTypeUtilities;

namespace
{
constexpr SchemaReplacedColumn PROVIDER_TYPES_COLUMNS[] = {
    {1, u"DATA_TYPE", SQL_SMALLINT, true, DSI_NO_NULLS},
    {6, u"IS_NULLABLE", SQL_BIT, false, DSI_NULLABLE},
    {7, u"CASE_SENSITIVE", SQL_BIT, false, DSI_NO_NULLS},
    {8, u"SEARCHABLE", SQL_INTEGER, true, DSI_NO_NULLS},
    {9, u"UNSIGNED_ATTRIBUTE", SQL_BIT, false, DSI_NULLABLE},
    {10, u"FIXED_PREC_SCALE", SQL_BIT, false, DSI_NO_NULLS},
    {11, u"AUTO_UNIQUE_VALUE", SQL_BIT, false, DSI_NO_NULLS},
};
constexpr SchemaAdapterLayout PROVIDER_TYPES_LAYOUT = {DSI_TYPE_INFO_METADATA, PROVIDER_TYPES_COLUMNS, {}};

// The three string families of the best-match rules: within one, a variable-length type replaces a best
// fixed-length type, and any type but the long one replaces a best long type.
struct StringFamily
{
    bool (SqlDataTypeUtilities::*m_isMember)(std::int16_t) const;
    std::int16_t m_fixed;
    std::int16_t m_variable;
    std::int16_t m_long;
};
constexpr StringFamily STRING_FAMILIES[] = {
    {&SqlDataTypeUtilities::IsCharacterType, SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR},
    {&SqlDataTypeUtilities::IsWideCharacterType, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR},
    {&SqlDataTypeUtilities::IsBinaryType, SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY},
};

bool Replaces(const StringFamily& in_family, std::int16_t in_best, std::int16_t in_candidate)
{
    return ((in_family.m_fixed == in_best) && (in_family.m_variable == in_candidate)) ||
           ((in_family.m_long == in_best) && (in_family.m_long != in_candidate));
}

template <class T> std::vector<std::uint8_t> Bytes(T in_value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in_value);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof in_value);
}

std::vector<std::uint8_t> Bytes(const SqlData& in_value)
{
    const auto* bytes = static_cast<const std::uint8_t*>(in_value.GetBuffer());
    return std::vector<std::uint8_t>(bytes, bytes + in_value.GetLength());
}
} // namespace

ProviderTypesResultAdapter::ProviderTypesResultAdapter(bool in_hasDataType, std::uint16_t in_dataType,
                                                       bool in_hasBestMatch, bool in_bestMatch)
    : SchemaResultAdapter(PROVIDER_TYPES_LAYOUT), m_first(m_rows.end()), m_end(m_rows.end()),
      m_current(m_rows.end()), m_hasDataType(in_hasDataType), m_dataType(in_dataType),
      m_hasBestMatch(in_hasBestMatch), m_bestMatch(in_bestMatch)
{
}

ProviderTypesResultAdapter::~ProviderTypesResultAdapter() = default;

void ProviderTypesResultAdapter::SetResult(AutoPtr<IResult> in_result)
{
    m_rows.clear();
    for (std::optional<std::int16_t>& best : m_familyBest)
        best.reset();
    SchemaResultAdapter::SetResult(std::move(in_result));
    try
    {
        LoadRows();
    }
    catch (...)
    {
        GetInnerResult().CloseCursor();
        throw;
    }
    GetInnerResult().CloseCursor();
    ChooseRange();
    m_current = m_first;
    m_isStarted = false;
}

void ProviderTypesResultAdapter::LoadRows()
{
    IResult& inner = GetInnerResult();
    const std::uint16_t columnCount = GetSelectColumns()->GetColumnCount();
    m_dataNeeded.assign(columnCount, false);
    std::vector<AutoPtr<SqlData>> buffers;
    for (std::uint16_t column = 0; column < columnCount; ++column)
    {
        buffers.push_back(MakeReadBuffer(column));
        inner.SetDataNeeded(column, true);
    }
    inner.SetCursorType(DSI_FORWARD_ONLY);
    while (inner.Move(DSI_DIR_NEXT, 1))
        StoreRow(ReadRow(buffers));
}

ProviderTypesResultAdapter::LoadedRow
ProviderTypesResultAdapter::ReadRow(std::vector<AutoPtr<SqlData>>& io_buffers)
{
    const std::uint16_t columnCount = static_cast<std::uint16_t>(io_buffers.size());
    for (std::uint16_t column = 0; column < columnCount; ++column)
        ReadWholeValue(column, *io_buffers[column]);
    auto isNull = [&](std::uint16_t in_column)
    { return (in_column >= columnCount) || io_buffers[in_column]->IsNull(); };
    auto integer = [&](std::uint16_t in_column) { return ReadInteger(*io_buffers[in_column]); };

    LoadedRow row;
    if (!isNull(DATA_TYPE_COLUMN))
        row.m_sqlType = static_cast<std::int16_t>(integer(DATA_TYPE_COLUMN));
    const bool isSigned = isNull(UNSIGNED_ATTRIBUTE_COLUMN) || (0 == integer(UNSIGNED_ATTRIBUTE_COLUMN));
    row.m_oleDbType = static_cast<std::uint16_t>(SqlDataTypeUtilities::GetOleDbType(row.m_sqlType, isSigned));
    // A NULL best-match value counts as 1.
    const bool bestMatchValue = isNull(BEST_MATCH_COLUMN) || (0 != integer(BEST_MATCH_COLUMN));
    row.m_isCandidate =
        bestMatchValue &&
        !Support::SingletonWrapperT<SqlDataTypeUtilities>::GetInstance()->IsIntervalType(row.m_sqlType);

    row.m_cells.resize(columnCount);
    for (std::uint16_t column = 0; column < columnCount; ++column)
    {
        Cell& cell = row.m_cells[column];
        if (BEST_MATCH_COLUMN == column)
        {
            cell = isNull(column) ? Bytes(std::uint8_t{1}) : Bytes(*io_buffers[column]);
            continue;
        }
        if (isNull(column))
            continue;
        const SqlData& value = *io_buffers[column];
        switch (column)
        {
        case DATA_TYPE_COLUMN:
            cell = Bytes(row.m_oleDbType);
            break;
        case NULLABLE_COLUMN:
        {
            const std::int64_t nullable = ReadInteger(value);
            if ((SQL_NO_NULLS == nullable) || (SQL_NULLABLE == nullable))
                cell = Bytes(static_cast<std::uint8_t>(nullable));
            break;
        }
        case 7:
        case UNSIGNED_ATTRIBUTE_COLUMN:
        case 10:
        case 11:
            cell = Bytes(static_cast<std::uint8_t>((SQL_TRUE == ReadInteger(value)) ? 1 : 0));
            break;
        case SEARCHABLE_COLUMN:
        {
            const std::int64_t searchable = ReadInteger(value);
            if ((0 <= searchable) && (searchable <= 3))
                cell = Bytes(static_cast<std::uint32_t>(searchable + 1));
            break;
        }
        default:
            cell = Bytes(value);
            break;
        }
    }
    return row;
}

void ProviderTypesResultAdapter::StoreRow(LoadedRow in_row)
{
    const RowKey bestKey{in_row.m_oleDbType, false};
    bool isBest = false;
    if (in_row.m_isCandidate)
    {
        const SqlDataTypeUtilities* utilities =
            Support::SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
        std::size_t family = 0;
        while ((family < std::size(STRING_FAMILIES)) &&
               !(utilities->*STRING_FAMILIES[family].m_isMember)(in_row.m_sqlType))
            ++family;
        const auto storedBest = m_rows.find(bestKey);
        if (family == std::size(STRING_FAMILIES))
        {
            isBest = (storedBest == m_rows.end());
        }
        else if (!m_familyBest[family] || (storedBest == m_rows.end()))
        {
            isBest = true;
            m_familyBest[family] = in_row.m_sqlType;
        }
        else if (Replaces(STRING_FAMILIES[family], *m_familyBest[family], in_row.m_sqlType))
        {
            // The new row takes the best place; the old best row goes on as the loser to insert.
            std::swap(storedBest->second, in_row.m_cells);
            m_familyBest[family] = in_row.m_sqlType;
        }
    }
    // Every row that is not its type's best match says so, whatever the wrapped result said.
    if (!isBest && (in_row.m_cells.size() > BEST_MATCH_COLUMN))
        in_row.m_cells[BEST_MATCH_COLUMN] = Bytes(std::uint8_t{0});
    m_rows.emplace(RowKey{in_row.m_oleDbType, !isBest}, std::move(in_row.m_cells));
}

void ProviderTypesResultAdapter::ChooseRange()
{
    if (!m_hasDataType)
    {
        m_first = m_rows.begin();
        m_end = m_rows.end();
    }
    else if (!m_hasBestMatch)
    {
        m_first = m_rows.lower_bound(RowKey{m_dataType, false});
        m_end = m_rows.upper_bound(RowKey{m_dataType, true});
    }
    else
    {
        std::tie(m_first, m_end) = m_rows.equal_range(RowKey{m_dataType, !m_bestMatch});
    }
}

void ProviderTypesResultAdapter::SkipOtherBestMatches()
{
    while (m_hasBestMatch && (m_current != m_end) && (m_current->first.second == m_bestMatch))
        ++m_current;
}

void ProviderTypesResultAdapter::CloseCursor()
{
    m_current = m_end;
}

void ProviderTypesResultAdapter::SetDataNeeded(std::uint16_t in_column, bool in_isNeeded)
{
    VELMO_ASSERT(in_column < m_dataNeeded.size());
    m_dataNeeded[in_column] = in_isNeeded;
}

bool ProviderTypesResultAdapter::GetDataNeeded(std::uint16_t in_column)
{
    return (in_column < m_dataNeeded.size()) && m_dataNeeded[in_column];
}

bool ProviderTypesResultAdapter::RetrieveData(std::uint16_t in_column, SqlData* io_data,
                                              std::int32_t in_offset, std::intptr_t in_maxSize)
{
    VELMO_ASSERT(m_current != m_end);
    const Row& row = m_current->second;
    if (in_column >= row.size())
        ThrowBadColumnException(in_column);
    const Cell& cell = row[in_column];
    if (!cell)
    {
        io_data->SetNull(true);
        return false;
    }
    return WritePiece(io_data, cell->data(), static_cast<std::uint32_t>(cell->size()), in_offset, in_maxSize);
}

DSIResultType ProviderTypesResultAdapter::GetResultType()
{
    return RESULT_SET;
}

bool ProviderTypesResultAdapter::HasRowCount()
{
    return true;
}

bool ProviderTypesResultAdapter::GetRowCount(std::uint64_t& out_rowCount)
{
    out_rowCount = static_cast<std::uint64_t>(std::distance(m_first, m_end));
    return true;
}

void ProviderTypesResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
        ThrowGeneralError(velmo_wstring(u"CursorTypeNotSupported"),
                          {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)});
    m_current = m_first;
    m_isStarted = false;
}

void ProviderTypesResultAdapter::SetFetchRowsetSize(std::uintptr_t /*in_rowsetSize*/) {}

bool ProviderTypesResultAdapter::Move(DSIDirection in_direction, std::intptr_t /*in_offset*/)
{
    if (DSI_DIR_NEXT != in_direction)
        ThrowGeneralError(velmo_wstring(u"ResultSetTraverseDirNotSupported"),
                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)});
    if (m_current == m_end)
        return false;
    if (m_isStarted)
        ++m_current;
    m_isStarted = true;
    SkipOtherBestMatches();
    return m_current != m_end;
}
} // namespace Velmo::DSI
