#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include "DSI/Client/ICollationFactory.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::SingletonWrapperT;
using Support::SqlData;

namespace
{
using Conversion = SchemaValueConversion;

constexpr SchemaReplacedColumn TABLE_PRIVILEGES_COLUMNS[] = {
    {6, u"IS_GRANTABLE", SQL_BIT, false, DSI_NO_NULLS}};
constexpr SchemaConvertedColumn TABLE_PRIVILEGES_CONVERSIONS[] = {{6, Conversion::YES_TO_BIT, 0}};

constexpr SchemaReplacedColumn COLUMN_PRIVILEGES_COLUMNS[] = {
    {9, u"IS_GRANTABLE", SQL_BIT, false, DSI_NO_NULLS}};
constexpr SchemaConvertedColumn COLUMN_PRIVILEGES_CONVERSIONS[] = {{9, Conversion::YES_TO_BIT, 0}};

constexpr SchemaReplacedColumn COLUMNS_COLUMNS[] = {
    {6, u"ORDINAL_POSITION", SQL_INTEGER, true, DSI_NULLABLE},
    {10, u"IS_NULLABLE", SQL_BIT, false, DSI_NO_NULLS},
    {11, u"DATA_TYPE", SQL_SMALLINT, true, DSI_NO_NULLS},
    {14, u"CHARACTER_OCTET_LENGTH", SQL_INTEGER, true, DSI_NULLABLE},
    {15, u"NUMERIC_PRECISION", SQL_SMALLINT, true, DSI_NULLABLE},
};
constexpr SchemaConvertedColumn COLUMNS_CONVERSIONS[] = {{10, Conversion::YES_TO_BIT, 0},
                                                         {11, Conversion::OLE_DB_TYPE, 28}};

constexpr SchemaReplacedColumn PROCEDURE_COLUMNS_COLUMNS[] = {
    {7, u"ORDINAL_POSITION", SQL_INTEGER, true, DSI_NULLABLE},
    {8, u"IS_NULLABLE", SQL_BIT, false, DSI_NO_NULLS},
    {9, u"DATA_TYPE", SQL_SMALLINT, true, DSI_NO_NULLS},
    {12, u"CHARACTER_OCTET_LENGTH", SQL_INTEGER, true, DSI_NO_NULLS},
    {13, u"NUMERIC_PRECISION", SQL_INTEGER, true, DSI_NO_NULLS},
};
constexpr SchemaConvertedColumn PROCEDURE_COLUMNS_CONVERSIONS[] = {{8, Conversion::YES_TO_BIT, 0},
                                                                   {9, Conversion::OLE_DB_TYPE, 16}};

constexpr SchemaReplacedColumn FOREIGN_KEYS_COLUMNS[] = {
    {12, u"ORDINAL", SQL_INTEGER, true, DSI_NO_NULLS},
    {13, u"UPDATE_RULE", SQL_WVARCHAR, false, DSI_NULLABLE},
    {14, u"DELETE_RULE", SQL_WVARCHAR, false, DSI_NULLABLE},
};
constexpr SchemaConvertedColumn FOREIGN_KEYS_CONVERSIONS[] = {{13, Conversion::REFERENTIAL_RULE, 0},
                                                              {14, Conversion::REFERENTIAL_RULE, 0}};

constexpr SchemaReplacedColumn PRIMARY_KEYS_COLUMNS[] = {{6, u"ORDINAL", SQL_INTEGER, true, DSI_NO_NULLS}};

constexpr SchemaConvertedColumn PROCEDURES_CONVERSIONS[] = {{3, Conversion::PROCEDURE_TYPE, 0}};

constexpr SchemaAdapterLayout LAYOUTS[] = {
    {DSI_TABLE_PRIVILEGES_METADATA, TABLE_PRIVILEGES_COLUMNS, TABLE_PRIVILEGES_CONVERSIONS},
    {DSI_COLUMN_PRIVILEGES_METADATA, COLUMN_PRIVILEGES_COLUMNS, COLUMN_PRIVILEGES_CONVERSIONS},
    {DSI_COLUMNS_METADATA, COLUMNS_COLUMNS, COLUMNS_CONVERSIONS},
    {DSI_PROCEDURE_COLUMNS_METADATA, PROCEDURE_COLUMNS_COLUMNS, PROCEDURE_COLUMNS_CONVERSIONS},
    {DSI_FOREIGN_KEYS_METADATA, FOREIGN_KEYS_COLUMNS, FOREIGN_KEYS_CONVERSIONS},
    {DSI_PRIMARY_KEYS_METADATA, PRIMARY_KEYS_COLUMNS, {}},
    {DSI_PROCEDURES_METADATA, {}, PROCEDURES_CONVERSIONS},
};

// The word of an ODBC referential rule; null for the others (1, SQL_RESTRICT, included).
const char16_t* ReferentialRuleText(std::int64_t in_rule)
{
    switch (in_rule)
    {
    case SQL_CASCADE:
        return u"CASCADE";
    case SQL_SET_NULL:
        return u"SET NULL";
    case SQL_NO_ACTION:
        return u"NO ACTION";
    case SQL_SET_DEFAULT:
        return u"SET DEFAULT";
    default:
        return nullptr;
    }
}

// A restriction value that was given.
bool IsGiven(const std::vector<Support::Variant>& in_restrictions, std::size_t in_index)
{
    return (in_index < in_restrictions.size()) && !in_restrictions[in_index].GetWStringValue().IsNull() &&
           !in_restrictions[in_index].GetWStringValue().IsEmpty();
}
} // namespace

SchemaResultAdapter::SchemaResultAdapter(const SchemaAdapterLayout& in_layout) : m_layout(in_layout) {}

SchemaResultAdapter::~SchemaResultAdapter() = default;

IResult& SchemaResultAdapter::GetInnerResult()
{
    VELMO_ASSERT(m_result.Get());
    return *m_result;
}

std::uint64_t
SchemaResultAdapter::BulkFetch(std::uint64_t /*in_rowsWanted*/,
                               const std::vector<SqlToCBulkConverterWrapper*>& /*in_boundColumns*/)
{
    VELMO_THROW_INVALID_OPR("Velmo::DSI::SchemaResultAdapter::BulkFetch");
}

void SchemaResultAdapter::CloseCursor()
{
    GetInnerResult().CloseCursor();
}

void SchemaResultAdapter::SetDataNeeded(std::uint16_t in_column, bool in_isNeeded)
{
    const SchemaConvertedColumn* conversion = FindConversion(in_column);
    if (in_isNeeded && (nullptr != conversion) && (Conversion::OLE_DB_TYPE == conversion->m_conversion))
        GetInnerResult().SetDataNeeded(conversion->m_unsignedAttributeIndex, true);
    GetInnerResult().SetDataNeeded(in_column, in_isNeeded);
}

bool SchemaResultAdapter::GetDataNeeded(std::uint16_t in_column)
{
    return GetInnerResult().GetDataNeeded(in_column);
}

bool SchemaResultAdapter::RetrieveData(std::uint16_t in_column, SqlData* io_data, std::int32_t in_offset,
                                       std::intptr_t in_maxSize)
{
    const SchemaConvertedColumn* conversion = FindConversion(in_column);
    if (nullptr == conversion)
        return GetInnerResult().RetrieveData(in_column, io_data, in_offset, in_maxSize);
    return Convert(*conversion, io_data, in_offset, in_maxSize);
}

DSIResultType SchemaResultAdapter::GetResultType()
{
    return GetInnerResult().GetResultType();
}

bool SchemaResultAdapter::HasRowCount()
{
    return GetInnerResult().HasRowCount();
}

bool SchemaResultAdapter::GetRowCount(std::uint64_t& out_rowCount)
{
    return GetInnerResult().GetRowCount(out_rowCount);
}

IColumns* SchemaResultAdapter::GetSelectColumns()
{
    return m_columns.Get() ? m_columns.Get() : GetInnerResult().GetSelectColumns();
}

bool SchemaResultAdapter::SupportsBulkFetch(const std::vector<std::uint16_t>& /*in_boundColumns*/)
{
    return false;
}

void SchemaResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    GetInnerResult().SetCursorType(in_cursorType);
}

void SchemaResultAdapter::SetFetchRowsetSize(std::uintptr_t in_rowsetSize)
{
    GetInnerResult().SetFetchRowsetSize(in_rowsetSize);
}

bool SchemaResultAdapter::Move(DSIDirection in_direction, std::intptr_t in_offset)
{
    return GetInnerResult().Move(in_direction, in_offset);
}

void SchemaResultAdapter::SetResult(AutoPtr<IResult> in_result)
{
    VELMO_ASSERT(in_result.Get());
    m_readBuffers.clear();
    m_columns = AutoPtr<ColumnsMetadataAdapter>();
    m_result = std::move(in_result);
    if (!m_layout.m_replaced.empty())
        m_columns = MakeColumns(m_result->GetSelectColumns(), m_layout.m_replaced);
    for (const SchemaConvertedColumn& conversion : m_layout.m_converted)
    {
        m_readBuffers[conversion.m_index] = MakeReadBuffer(conversion.m_index);
        if (Conversion::OLE_DB_TYPE == conversion.m_conversion)
            m_readBuffers[conversion.m_unsignedAttributeIndex] =
                MakeReadBuffer(conversion.m_unsignedAttributeIndex);
    }
}

AutoPtr<ColumnsMetadataAdapter>
SchemaResultAdapter::MakeColumns(IColumns* in_columns, std::span<const SchemaReplacedColumn> in_replaced)
{
    AutoPtr<ColumnsMetadataAdapter> columns(new ColumnsMetadataAdapter(in_columns));
    Support::SqlTypeMetadataFactory* typeFactory =
        SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
    for (const SchemaReplacedColumn& replaced : in_replaced)
    {
        AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
        record->m_name = velmo_wstring(replaced.m_name);
        record->m_label = record->m_name;
        record->m_nullable = replaced.m_nullable;
        record->m_searchable = DSI_PRED_NONE;
        record->m_updatable = DSI_READONLY;
        record->m_autoUnique = false;
        record->m_caseSensitive = false;
        record->m_unnamed = false;
        columns->SetColumn(replaced.m_index, AutoPtr<DSIColumn>(new DSISimpleColumn(
                                                 typeFactory->CreateNewSqlTypeMetadata(replaced.m_sqlType,
                                                                                       replaced.m_isUnsigned),
                                                 std::move(record))));
    }
    return columns;
}

AutoPtr<SqlData> SchemaResultAdapter::MakeReadBuffer(std::uint16_t in_column)
{
    IColumns* columns = GetInnerResult().GetSelectColumns();
    VELMO_ASSERT(columns);
    return SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
        columns->GetColumn(in_column)->GetTypeMetadata());
}

void SchemaResultAdapter::ReadWholeValue(std::uint16_t in_column, SqlData& io_buffer)
{
    GetInnerResult().RetrieveData(in_column, &io_buffer, std::int32_t{0}, RETRIEVE_ALL_DATA);
}

std::int64_t SchemaResultAdapter::ReadInteger(const SqlData& in_value)
{
    const bool isUnsigned = in_value.GetMetadata()->IsUnsigned();
    const void* bytes = in_value.GetBuffer();
    switch (in_value.GetMetadata()->GetSqlType())
    {
    case SQL_BIT:
        return *static_cast<const std::uint8_t*>(bytes);
    case SQL_TINYINT:
        return isUnsigned ? *static_cast<const std::uint8_t*>(bytes)
                          : *static_cast<const std::int8_t*>(bytes);
    case SQL_SMALLINT:
    {
        std::uint16_t value;
        std::memcpy(&value, bytes, sizeof value);
        return isUnsigned ? std::int64_t{value} : std::int64_t{static_cast<std::int16_t>(value)};
    }
    case SQL_INTEGER:
    {
        std::uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return isUnsigned ? std::int64_t{value} : std::int64_t{static_cast<std::int32_t>(value)};
    }
    case SQL_BIGINT:
    {
        std::int64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    default:
        VELMO_THROW_INVALID_OPR("Velmo::DSI::SchemaResultAdapter::ReadInteger");
    }
}

void SchemaResultAdapter::WriteValue(SqlData* io_data, const void* in_bytes, std::uint32_t in_length)
{
    io_data->SetNull(false);
    io_data->SetLength(in_length);
    velmo_memcpy(io_data->GetBuffer(), io_data->GetCapacity(), in_bytes, in_length);
}

bool SchemaResultAdapter::WritePiece(SqlData* io_data, const std::uint8_t* in_bytes, std::uint32_t in_length,
                                     std::int32_t in_offset, std::intptr_t in_maxSize)
{
    const std::uint32_t offset = static_cast<std::uint32_t>(std::max(in_offset, std::int32_t{0}));
    if (offset > in_length)
    {
        WriteValue(io_data, in_bytes, 0);
        return false;
    }
    const std::uint32_t rest = in_length - offset;
    const std::uint32_t piece = ((RETRIEVE_ALL_DATA == in_maxSize) || (in_maxSize < 0) ||
                                 (static_cast<std::uintptr_t>(in_maxSize) >= rest))
                                    ? rest
                                    : static_cast<std::uint32_t>(in_maxSize);
    WriteValue(io_data, in_bytes + offset, piece);
    return piece < rest;
}

const SchemaConvertedColumn* SchemaResultAdapter::FindConversion(std::uint16_t in_column) const
{
    const auto found =
        std::find_if(m_layout.m_converted.begin(), m_layout.m_converted.end(),
                     [in_column](const SchemaConvertedColumn& c) { return c.m_index == in_column; });
    return (found == m_layout.m_converted.end()) ? nullptr : &*found;
}

bool SchemaResultAdapter::Convert(const SchemaConvertedColumn& in_conversion, SqlData* io_data,
                                  std::int32_t in_offset, std::intptr_t in_maxSize)
{
    SqlData& value = *m_readBuffers.at(in_conversion.m_index);
    ReadWholeValue(in_conversion.m_index, value);
    if (value.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    switch (in_conversion.m_conversion)
    {
    case Conversion::YES_TO_BIT:
    {
        // A flag the result already holds as a bit needs no text test.
        const bool isYes = (SQL_BIT == value.GetMetadata()->GetSqlType())
                               ? (0 != ReadInteger(value))
                               : velmo_wstring(value).IsEqual(velmo_wstring(u"YES"), true);
        const std::uint8_t bit = isYes ? 1 : 0;
        WriteValue(io_data, &bit, sizeof bit);
        return false;
    }
    case Conversion::OLE_DB_TYPE:
    {
        SqlData& unsignedAttribute = *m_readBuffers.at(in_conversion.m_unsignedAttributeIndex);
        ReadWholeValue(in_conversion.m_unsignedAttributeIndex, unsignedAttribute);
        const bool isSigned = unsignedAttribute.IsNull() || (0 == ReadInteger(unsignedAttribute));
        const std::uint16_t oleDbType =
            static_cast<std::uint16_t>(Support::SqlDataTypeUtilities::GetOleDbType(
                static_cast<std::int16_t>(ReadInteger(value)), isSigned));
        WriteValue(io_data, &oleDbType, sizeof oleDbType);
        return false;
    }
    case Conversion::REFERENTIAL_RULE:
    {
        const char16_t* rule = ReferentialRuleText(ReadInteger(value));
        if (nullptr == rule)
        {
            io_data->SetNull(true);
            return false;
        }
        const velmo_wstring text(rule);
        return DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
    }
    case Conversion::PROCEDURE_TYPE:
    {
        const std::int16_t procedureType = static_cast<std::int16_t>(ReadInteger(value) + 1);
        WriteValue(io_data, &procedureType, sizeof procedureType);
        return false;
    }
    }
    VELMO_FATAL("Unknown schema value conversion");
}

AutoPtr<IResult> CreateSchemaResultAdapter(std::int32_t in_clientInterface, DSIMetadataTableID in_tableId,
                                           const std::vector<Support::Variant>& in_restrictions,
                                           AutoPtr<IResult> in_result)
{
    if (DSI_CLIENT_OLEDB != in_clientInterface)
        return in_result;

    AutoPtr<SchemaResultAdapter> adapter;
    if (DSI_TYPE_INFO_METADATA == in_tableId)
    {
        const bool hasDataType = IsGiven(in_restrictions, 0);
        const bool hasBestMatch = IsGiven(in_restrictions, 1);
        adapter = AutoPtr<SchemaResultAdapter>(new ProviderTypesResultAdapter(
            hasDataType, hasDataType ? in_restrictions[0].GetUInt16Value() : std::uint16_t{0}, hasBestMatch,
            hasBestMatch && in_restrictions[1].GetBoolValue()));
    }
    else
    {
        const auto layout =
            std::find_if(std::begin(LAYOUTS), std::end(LAYOUTS),
                         [in_tableId](const SchemaAdapterLayout& l) { return l.m_tableId == in_tableId; });
        if (layout == std::end(LAYOUTS))
            return in_result;
        adapter = AutoPtr<SchemaResultAdapter>(new SchemaResultAdapter(*layout));
    }
    adapter->SetResult(std::move(in_result));
    return AutoPtr<IResult>(adapter.Detach());
}
} // namespace Velmo::DSI
