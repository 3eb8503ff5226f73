#include "ODBC/Descriptor/DescriptorHelper.h"

#include "DSI/IConnection.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmo::ODBC::DescriptorHelper
{
using namespace Support;

namespace
{
// The descriptor kind of a custom field's AttributeData type; none for the types a descriptor cannot hold.
struct CustomFieldKind
{
    AttributeType m_attributeType;
    DescFieldType m_fieldType;
};

constexpr CustomFieldKind CUSTOM_FIELD_KINDS[] = {
    {ATTR_POINTER, DESC_FIELD_POINTER}, {ATTR_WSTRING, DESC_FIELD_STRING},  {ATTR_INT32, DESC_FIELD_INT32},
    {ATTR_UINT32, DESC_FIELD_UINT32},   {ATTR_INT16, DESC_FIELD_INT16},     {ATTR_UINT16, DESC_FIELD_UINT16},
    {ATTR_INT_NATIVE, DESC_FIELD_LEN},  {ATTR_UINT_NATIVE, DESC_FIELD_ULEN}};

[[noreturn]] void ThrowInvalidFieldIdent(SQLSMALLINT in_field)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, OdbcErrInvalidDescFieldIdent,
                               NumberParameter(in_field)));
}

DescFieldType GetStandardIntegerType(SQLSMALLINT in_field)
{
    const std::optional<DescFieldType> type = DescriptorFieldTypes::GetFixedFieldType(in_field);
    VELMO_ASSERT(type && (DESC_FIELD_POINTER != *type) && (DESC_FIELD_STRING != *type));
    return *type;
}

bool IsSignedType(DescFieldType in_type)
{
    return (DESC_FIELD_INT16 == in_type) || (DESC_FIELD_INT32 == in_type) || (DESC_FIELD_LEN == in_type);
}

template <typename T> void CopyOut(T in_value, SQLPOINTER out_value)
{
    if (out_value)
        std::memcpy(out_value, &in_value, sizeof(T));
}

template <typename T> T CopyIn(SQLPOINTER in_value)
{
    T value;
    std::memcpy(&value, in_value, sizeof(T));
    return value;
}
} // namespace

DescFieldType MapToDescFieldType(SQLSMALLINT in_field, DSI::IConnection* in_customFieldProvider)
{
    if (const std::optional<DescFieldType> type = DescriptorFieldTypes::GetFixedFieldType(in_field))
        return *type;
    VELMO_ASSERT(in_customFieldProvider);
    const std::int32_t attributeType = in_customFieldProvider->GetCustomDescriptorFieldType(in_field);
    for (const CustomFieldKind& kind : CUSTOM_FIELD_KINDS)
    {
        if (kind.m_attributeType == attributeType)
            return kind.m_fieldType;
    }
    ThrowInvalidFieldIdent(in_field);
}

bool IsStringField(SQLSMALLINT in_field)
{
    return DescriptorFieldTypes::IsStringField(in_field);
}

SQLSMALLINT AdaptConciseTypeWithOdbcVersion(SQLSMALLINT in_conciseType, std::int32_t in_odbcVersion)
{
    // The ODBC 2 codes 9 to 11 and their ODBC 3 twins 91 to 93 lie 82 apart.
    constexpr SQLSMALLINT ODBC3_OFFSET = SQL_TYPE_DATE - SQL_DATE;
    switch (in_odbcVersion)
    {
    case SQL_OV_ODBC2:
        return ((in_conciseType >= SQL_TYPE_DATE) && (in_conciseType <= SQL_TYPE_TIMESTAMP))
                   ? static_cast<SQLSMALLINT>(in_conciseType - ODBC3_OFFSET)
                   : in_conciseType;
    case SQL_OV_ODBC3:
    case SQL_OV_ODBC3_80:
        return ((in_conciseType >= SQL_DATE) && (in_conciseType <= SQL_TIMESTAMP))
                   ? static_cast<SQLSMALLINT>(in_conciseType + ODBC3_OFFSET)
                   : in_conciseType;
    default:
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrGenErr1, {velmo_wstring(u"Invalid ODBC version value.")}));
    }
}

SQLSMALLINT GetVerboseType(SQLSMALLINT in_conciseType)
{
    return SqlDataTypeUtilities::GetVerboseType(in_conciseType);
}

SQLSMALLINT GetDatetimeIntervalCode(SQLSMALLINT in_conciseType)
{
    return SqlDataTypeUtilities::GetIntervalCode(in_conciseType);
}

bool IsValidDatetimeCode(SQLSMALLINT in_subcode)
{
    return (in_subcode >= SQL_CODE_DATE) && (in_subcode <= SQL_CODE_TIMESTAMP);
}

bool IsValidIntervalCode(SQLSMALLINT in_subcode)
{
    return (in_subcode >= SQL_CODE_YEAR) && (in_subcode <= SQL_CODE_MINUTE_TO_SECOND);
}

SQLSMALLINT GetConciseTypeFromDatetimeSubcode(SQLSMALLINT in_subcode)
{
    if (!IsValidDatetimeCode(in_subcode))
        throw ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, OdbcErrInvalidDatetimeSubcodeIdent,
                             NumberParameter(in_subcode));
    return static_cast<SQLSMALLINT>(SQL_TYPE_DATE - SQL_CODE_DATE + in_subcode);
}

SQLSMALLINT GetConciseTypeFromIntervalSubcode(SQLSMALLINT in_subcode)
{
    if (!IsValidIntervalCode(in_subcode))
        throw ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, OdbcErrInvalidIntevalSubcodeIdent,
                             NumberParameter(in_subcode));
    return static_cast<SQLSMALLINT>(SQL_INTERVAL_YEAR - SQL_CODE_YEAR + in_subcode);
}

void ExtractStringField(IWarningListener* in_diagnostics, const velmo_wstring& in_value,
                        SQLINTEGER in_bufferLength, SQLPOINTER out_value, SQLINTEGER* out_stringLength,
                        bool in_isLengthInChars)
{
    VelmoWStringHelper::DoExtract(in_value, in_isLengthInChars, out_value, in_bufferLength, out_stringLength,
                                  in_diagnostics, nullptr);
}

SQLINTEGER GetValueWidth(SQLSMALLINT in_field, DescFieldType in_type)
{
    // The bind type is a row size: 32-bit in the descriptor although the fixed table lists it as SQLULEN.
    if (SQL_DESC_BIND_TYPE == in_field)
        return sizeof(SQLINTEGER);
    switch (in_type)
    {
    case DESC_FIELD_INT16:
    case DESC_FIELD_UINT16:
        return sizeof(SQLSMALLINT);
    case DESC_FIELD_INT32:
    case DESC_FIELD_UINT32:
        return sizeof(SQLINTEGER);
    case DESC_FIELD_POINTER:
    case DESC_FIELD_LEN:
    case DESC_FIELD_ULEN:
        return sizeof(SQLLEN);
    case DESC_FIELD_STRING:
        break;
    }
    VELMO_FATAL("Assertion Failed: %s", "a string field has no value width");
}

void WriteFieldValue(SQLSMALLINT in_field, std::int64_t in_value, SQLPOINTER out_value,
                     SQLINTEGER* out_stringLength)
{
    const SQLINTEGER width = GetValueWidth(in_field, GetStandardIntegerType(in_field));
    switch (width)
    {
    case sizeof(SQLSMALLINT):
        CopyOut(static_cast<SQLSMALLINT>(in_value), out_value);
        break;
    case sizeof(SQLINTEGER):
        CopyOut(static_cast<SQLINTEGER>(in_value), out_value);
        break;
    default:
        CopyOut(static_cast<SQLLEN>(in_value), out_value);
        break;
    }
    if (out_stringLength)
        *out_stringLength = width;
}

void WritePointerField(const void* in_value, SQLPOINTER out_value, SQLINTEGER* out_stringLength)
{
    CopyOut(in_value, out_value);
    if (out_stringLength)
        *out_stringLength = sizeof(SQLPOINTER);
}

std::int64_t ReadFieldValue(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    VELMO_ASSERT(in_value);
    const DescFieldType type = GetStandardIntegerType(in_field);
    // The bind type is read as the SQLINTEGER it is stored as.
    const bool isSigned = IsSignedType(type) || (SQL_DESC_BIND_TYPE == in_field);
    switch (GetValueWidth(in_field, type))
    {
    case sizeof(SQLSMALLINT):
        return isSigned ? std::int64_t{CopyIn<SQLSMALLINT>(in_value)}
                        : std::int64_t{CopyIn<SQLUSMALLINT>(in_value)};
    case sizeof(SQLINTEGER):
        return isSigned ? std::int64_t{CopyIn<SQLINTEGER>(in_value)}
                        : std::int64_t{CopyIn<SQLUINTEGER>(in_value)};
    default:
        return CopyIn<SQLLEN>(in_value);
    }
}

SQLPOINTER ToFieldArgument(SQLSMALLINT in_field, DescFieldType in_type, SQLPOINTER in_applicationValue,
                           FieldValue& io_value)
{
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(in_applicationValue);
    if ((DESC_FIELD_POINTER == in_type) || (DESC_FIELD_STRING == in_type))
        return in_applicationValue;
    switch (GetValueWidth(in_field, in_type))
    {
    case sizeof(SQLSMALLINT):
        io_value.m_uint16 = static_cast<SQLUSMALLINT>(bits);
        break;
    case sizeof(SQLINTEGER):
        io_value.m_uint32 = static_cast<SQLUINTEGER>(bits);
        break;
    default:
        io_value.m_ulen = static_cast<SQLULEN>(bits);
        break;
    }
    return &io_value;
}

std::int32_t ClampToInt32(std::int64_t in_value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        in_value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t ClampToInt32(std::uint64_t in_value)
{
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(in_value, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ClampToUInt32(std::uint64_t in_value)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(in_value, std::numeric_limits<std::uint32_t>::max()));
}
} // namespace Velmo::ODBC::DescriptorHelper
