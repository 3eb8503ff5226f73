#include "ODBC/Attributes/StatementAttributesInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Tools/Trace.h"

#include <limits>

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

// The values of an attribute, from what the layer keeps to what ODBC defines, and the answer to a value ODBC
// defines that the only cursor (forward-only, read-only) cannot take.
struct ValueRule
{
    std::uint64_t m_supportedLow;
    std::uint64_t m_supportedHigh;
    std::uint64_t m_definedLow;
    std::uint64_t m_definedHigh;
    LayerValueVerdict m_unsupported;
};

constexpr std::uint64_t ALL = std::numeric_limits<std::uint64_t>::max();
constexpr ValueRule ANY_VALUE{0, ALL, 0, ALL, LAYER_VALUE_ACCEPTED};
constexpr ValueRule ZERO_OR_ONE{0, 1, 0, 1, LAYER_VALUE_INVALID};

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
    {SQL_ATTR_CURSOR_SENSITIVITY,
     ATTR_UINT_NATIVE,
     LAYER | CURSOR_DEFINING,
     {SQL_UNSPECIFIED, SQL_INSENSITIVE, SQL_UNSPECIFIED, SQL_SENSITIVE, LAYER_VALUE_NOT_CAPABLE},
     SQL_UNSPECIFIED,
     NO_HEADER},
    {SQL_ATTR_CURSOR_SCROLLABLE,
     ATTR_UINT_NATIVE,
     LAYER | CURSOR_DEFINING,
     {SQL_NONSCROLLABLE, SQL_NONSCROLLABLE, SQL_NONSCROLLABLE, SQL_SCROLLABLE, LAYER_VALUE_NOT_CAPABLE},
     SQL_NONSCROLLABLE,
     NO_HEADER},
    {SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_MAX_ROWS, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_NOSCAN, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ZERO_OR_ONE, 0, NO_HEADER},
    {SQL_ATTR_MAX_LENGTH, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ANY_VALUE, 0, NO_HEADER},
    {SQL_ATTR_ASYNC_ENABLE, ATTR_UINT_NATIVE, LAYER, ZERO_OR_ONE, 0, NO_HEADER},
    {SQL_ATTR_ROW_BIND_TYPE, ATTR_UINT_NATIVE, DESC_HEADER, ANY_VALUE, -1, {DESC_ARD, SQL_DESC_BIND_TYPE}},
    {SQL_ATTR_CURSOR_TYPE,
     ATTR_UINT_NATIVE,
     LAYER | REPLACEABLE | CURSOR_DEFINING,
     {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_FORWARD_ONLY, 0, ALL, LAYER_VALUE_SUBSTITUTED},
     SQL_CURSOR_FORWARD_ONLY,
     NO_HEADER},
    {SQL_ATTR_CONCURRENCY,
     ATTR_UINT_NATIVE,
     LAYER | REPLACEABLE | CURSOR_DEFINING,
     {SQL_CONCUR_READ_ONLY, SQL_CONCUR_READ_ONLY, SQL_CONCUR_READ_ONLY, SQL_CONCUR_VALUES,
      LAYER_VALUE_SUBSTITUTED},
     SQL_CONCUR_READ_ONLY,
     NO_HEADER},
    {SQL_ROWSET_SIZE, ATTR_UINT_NATIVE, LAYER, ANY_VALUE, 1, NO_HEADER},
    {SQL_ATTR_KEYSET_SIZE, ATTR_UINT_NATIVE, LAYER, {0, 0, 0, ALL, LAYER_VALUE_SUBSTITUTED}, 0, NO_HEADER},
    // No positioned statement is simulated, so none can change more than one row.
    {SQL_ATTR_SIMULATE_CURSOR,
     ATTR_UINT_NATIVE,
     LAYER | CURSOR_DEFINING,
     {SQL_SC_UNIQUE, SQL_SC_UNIQUE, SQL_SC_NON_UNIQUE, SQL_SC_UNIQUE, LAYER_VALUE_SUBSTITUTED},
     SQL_SC_UNIQUE,
     NO_HEADER},
    {SQL_ATTR_RETRIEVE_DATA, ATTR_UINT_NATIVE, DSI | REPLACEABLE, ZERO_OR_ONE, 1, NO_HEADER},
    {SQL_ATTR_USE_BOOKMARKS,
     ATTR_UINT_NATIVE,
     LAYER | CURSOR_DEFINING,
     {SQL_UB_OFF, SQL_UB_OFF, SQL_UB_OFF, SQL_UB_VARIABLE, LAYER_VALUE_NOT_CAPABLE},
     SQL_UB_OFF,
     NO_HEADER},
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

LayerValueVerdict StatementAttributesInfo::CheckLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value)
{
    const StatementAttributeRow* row = Find(in_attribute);
    const ValueRule rule = (nullptr == row) ? ANY_VALUE : row->m_rule;
    if ((rule.m_supportedLow <= in_value) && (in_value <= rule.m_supportedHigh))
        return LAYER_VALUE_ACCEPTED;
    if ((rule.m_definedLow <= in_value) && (in_value <= rule.m_definedHigh))
        return rule.m_unsupported;
    return LAYER_VALUE_INVALID;
}

bool StatementAttributesInfo::IsValidLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value)
{
    return LAYER_VALUE_ACCEPTED == CheckLayerValue(in_attribute, in_value);
}

bool StatementAttributesInfo::ApplyLayerValueRule(SQLINTEGER in_attribute, std::uint64_t in_value,
                                                  IWarningListener& io_warnings)
{
    switch (CheckLayerValue(in_attribute, in_value))
    {
    case LAYER_VALUE_ACCEPTED:
        return true;
    case LAYER_VALUE_SUBSTITUTED:
        // The attribute keeps the value the cursor has.
        io_warnings.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, velmo_wstring(OdbcErrOptAttrValChangedWarn),
                                -1, -1);
        return false;
    case LAYER_VALUE_NOT_CAPABLE:
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR,
                                   velmo_wstring(OdbcErrAttrValNotSupported),
                                   {NumberConverter::ConvertInt32ToWString(in_attribute),
                                    NumberConverter::ConvertUInt64ToWString(in_value)}));
    case LAYER_VALUE_INVALID:
    default:
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, velmo_wstring(OdbcErrInvalidAttrVal)));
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
