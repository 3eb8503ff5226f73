#include "ODBC/Attributes/StatementAttributesInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/NumberConverter.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
enum : unsigned
{
    LAYER = 1u << 0,
    DSI = 1u << 1,
    READ_ONLY = 1u << 2,
    DESC_HEADER = 1u << 3,
    DESC_HANDLE = 1u << 4,
    REPLACEABLE = 1u << 5,
    CURSOR_DEFINING = 1u << 6
};

// The layer's value rules.
enum ValueRule : unsigned
{
    ANY_VALUE,
    ZERO_OR_ONE,
    ONLY_ZERO,
    ONLY_ONE
};

struct StatementAttributeRow
{
    SQLINTEGER m_attribute;
    AttributeType m_type;
    unsigned m_flags;
    ValueRule m_rule;
    // The default of a layer or DSI attribute; -1 for none.
    std::int32_t m_default;
    DescHeaderTarget m_header;
};

constexpr DescHeaderTarget NO_HEADER{DESC_ARD, 0};

constexpr StatementAttributeRow STATEMENT_ATTRIBUTES[] = {
    {SQL_ATTR_CURSOR_SENSITIVITY, ATTR_UINT_NATIVE, LAYER | CURSOR_DEFINING, ONLY_ONE, 0, NO_HEADER},
    {SQL_ATTR_CURSOR_SCROLLABLE, ATTR_UINT_NATIVE, LAYER | CURSOR_DEFINING, ONLY_ZERO, 0, NO_HEADER},
    {SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_MAX_ROWS, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_NOSCAN, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ZERO_OR_ONE, 0, NO_HEADER},
    {SQL_ATTR_MAX_LENGTH, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_ASYNC_ENABLE, ATTR_UINT_NATIVE, LAYER, ZERO_OR_ONE, 0, NO_HEADER},
    {SQL_ATTR_ROW_BIND_TYPE, ATTR_UINT_NATIVE, DESC_HEADER, ANY_VALUE, -1, {DESC_ARD, SQL_DESC_BIND_TYPE}},
    {SQL_ATTR_CURSOR_TYPE, ATTR_UINT_NATIVE, LAYER | REPLACEABLE | CURSOR_DEFINING, ONLY_ZERO, 0, NO_HEADER},
    {SQL_ATTR_CONCURRENCY, ATTR_UINT_NATIVE, LAYER | REPLACEABLE | CURSOR_DEFINING, ONLY_ONE, 1, NO_HEADER},
    {SQL_ROWSET_SIZE, ATTR_UINT_NATIVE, LAYER, ANY_VALUE, 1, NO_HEADER},
    {SQL_ATTR_SIMULATE_CURSOR, ATTR_UINT_NATIVE, CURSOR_DEFINING, ANY_VALUE, -1, NO_HEADER},
    {SQL_ATTR_RETRIEVE_DATA, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ZERO_OR_ONE, 1, NO_HEADER},
    {SQL_ATTR_USE_BOOKMARKS, ATTR_UINT_NATIVE, LAYER | CURSOR_DEFINING, ONLY_ZERO, 0, NO_HEADER},
    {SQL_ATTR_ROW_NUMBER, ATTR_UINT_NATIVE, LAYER | READ_ONLY, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_ENABLE_AUTO_IPD, ATTR_UINT_NATIVE, LAYER, ZERO_OR_ONE, 0, NO_HEADER},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_APD, SQL_DESC_BIND_OFFSET_PTR}},
    {SQL_ATTR_PARAM_BIND_TYPE, ATTR_UINT_NATIVE, DESC_HEADER, ANY_VALUE, -1, {DESC_APD, SQL_DESC_BIND_TYPE}},
    {SQL_ATTR_PARAM_OPERATION_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_APD, SQL_DESC_ARRAY_STATUS_PTR}},
    {SQL_ATTR_PARAM_STATUS_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_IPD, SQL_DESC_ARRAY_STATUS_PTR}},
    {SQL_ATTR_PARAMS_PROCESSED_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_IPD, SQL_DESC_ROWS_PROCESSED_PTR}},
    {SQL_ATTR_PARAMSET_SIZE, ATTR_UINT_NATIVE, DESC_HEADER, ANY_VALUE, -1, {DESC_APD, SQL_DESC_ARRAY_SIZE}},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_ARD, SQL_DESC_BIND_OFFSET_PTR}},
    {SQL_ATTR_ROW_OPERATION_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_ARD, SQL_DESC_ARRAY_STATUS_PTR}},
    {SQL_ATTR_ROW_STATUS_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_IRD, SQL_DESC_ARRAY_STATUS_PTR}},
    {SQL_ATTR_ROWS_FETCHED_PTR,
     ATTR_POINTER,
     DESC_HEADER,
     ANY_VALUE,
     -1,
     {DESC_IRD, SQL_DESC_ROWS_PROCESSED_PTR}},
    {SQL_ATTR_ROW_ARRAY_SIZE,
     ATTR_UINT_NATIVE,
     DESC_HEADER | REPLACEABLE,
     ANY_VALUE,
     -1,
     {DESC_ARD, SQL_DESC_ARRAY_SIZE}},
    {SQL_ATTR_APP_ROW_DESC, ATTR_POINTER, DESC_HANDLE, ANY_VALUE, -1, NO_HEADER},
    {SQL_ATTR_APP_PARAM_DESC, ATTR_POINTER, DESC_HANDLE, ANY_VALUE, -1, NO_HEADER},
    {SQL_ATTR_IMP_ROW_DESC, ATTR_POINTER, DESC_HANDLE | READ_ONLY, ANY_VALUE, -1, NO_HEADER},
    {SQL_ATTR_IMP_PARAM_DESC, ATTR_POINTER, DESC_HANDLE | READ_ONLY, ANY_VALUE, -1, NO_HEADER},
    {SQL_ATTR_METADATA_ID, ATTR_UINT_NATIVE, LAYER, ZERO_OR_ONE, 0, NO_HEADER}};

const StatementAttributeRow* Find(SQLINTEGER in_attribute)
{
    for (const StatementAttributeRow& row : STATEMENT_ATTRIBUTES)
    {
        if (row.m_attribute == in_attribute)
            return &row;
    }
    return nullptr;
}

bool HasFlag(SQLINTEGER in_attribute, unsigned in_flag)
{
    const StatementAttributeRow* row = Find(in_attribute);
    return (nullptr != row) && (0 != (row->m_flags & in_flag));
}
} // namespace

bool StatementAttributesInfo::IsKnownAttribute(SQLINTEGER in_attribute)
{
    // SQL_ATTR_SIMULATE_CURSOR is named only as a cursor-defining attribute; the store does not take it.
    return HasFlag(in_attribute, LAYER | DSI | DESC_HEADER | DESC_HANDLE);
}

AttributeType StatementAttributesInfo::GetAttributeType(SQLINTEGER in_attribute)
{
    if (!IsKnownAttribute(in_attribute))
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrUnknownAttribute, NumberParameter(in_attribute)));
    return Find(in_attribute)->m_type;
}

bool StatementAttributesInfo::IsODBCLayerAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, LAYER);
}

bool StatementAttributesInfo::IsDSIAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, DSI);
}

bool StatementAttributesInfo::IsReadOnlyAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, READ_ONLY);
}

bool StatementAttributesInfo::IsDescHeaderAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, DESC_HEADER);
}

bool StatementAttributesInfo::IsDescHandleAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, DESC_HANDLE);
}

bool StatementAttributesInfo::IsValueReplaceable(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, REPLACEABLE);
}

bool StatementAttributesInfo::IsCursorDefiningAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, CURSOR_DEFINING);
}

bool StatementAttributesInfo::IsValidLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value)
{
    const StatementAttributeRow* row = Find(in_attribute);
    switch ((nullptr == row) ? ANY_VALUE : row->m_rule)
    {
    case ZERO_OR_ONE:
        return in_value <= 1;
    case ONLY_ZERO:
        return 0 == in_value;
    case ONLY_ONE:
        return 1 == in_value;
    case ANY_VALUE:
    default:
        return true;
    }
}

AutoPtr<AttributeData> StatementAttributesInfo::GetNewODBCSpecDefaultValue(SQLINTEGER in_attribute)
{
    const StatementAttributeRow* row = Find(in_attribute);
    if ((nullptr == row) || (row->m_default < 0))
        ThrowODBCInternalException(ODBCInternalException(OdbcErrObtainDefaultStmtAttrValueFailed));
    return AutoPtr<AttributeData>(
        AttributeData::MakeNewUIntNativeAttrData(static_cast<std::uintptr_t>(row->m_default)));
}

DescHeaderTarget StatementAttributesInfo::GetDescHeaderTarget(SQLINTEGER in_attribute)
{
    if (!IsDescHeaderAttribute(in_attribute))
    {
        ThrowODBCInternalException(ODBCInternalException(
            OdbcErrInvalidAttrIdent, {NumberConverter::ConvertInt32ToWString(in_attribute)}));
    }
    return Find(in_attribute)->m_header;
}
} // namespace Velmo::ODBC
