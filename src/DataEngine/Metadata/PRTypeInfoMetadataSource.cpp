#include "DataEngine/Metadata/PRTypeInfoMetadataSource.h"

#include "Core/PRConnectionSettings.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmo::Ravori
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRTypeInfoMetadataSource";

using G = PRTypeInfoGroup;
using C = PRTypeInfoCondition;
using S = PRTypeInfoSize;

constexpr PRTypeInfoRowSpec Plain(const char16_t* in_name, std::int16_t in_type, std::int32_t in_size,
                                  std::int16_t in_maxScale = 0, C in_condition = C::Always)
{
    return {in_name, in_type,        S::Fixed,    in_size, nullptr,   nullptr,     nullptr,
            0,       SQL_PRED_BASIC, in_maxScale, 0,       G::Single, in_condition};
}

constexpr PRTypeInfoRowSpec Text(const char16_t* in_name, S in_size, std::int16_t in_caseSensitive,
                                 std::int16_t in_userType)
{
    return {in_name,          SQL_VARCHAR,    in_size, 0,           u"'",         u"'",     u"max length",
            in_caseSensitive, SQL_SEARCHABLE, 0,       in_userType, G::CharGroup, C::Always};
}

constexpr PRTypeInfoRowSpec Binary(const char16_t* in_name, std::int16_t in_userType)
{
    return {in_name, SQL_VARBINARY,  S::Fixed, 2048,        u"0x'",    nullptr,  u"max length",
            0,       SQL_PRED_BASIC, 0,        in_userType, G::Binary, C::Always};
}
} // namespace

namespace
{
constexpr std::array ROWS{
    Plain(u"boolean", SQL_BIT, 1),
    Plain(u"bigint", SQL_BIGINT, 19),
    Plain(u"double", SQL_DOUBLE, 53),
    Plain(u"decimal", SQL_DECIMAL, 38, 28, C::Decimal),
    Plain(u"tinyint", SQL_TINYINT, 3, 0, C::TinyintSmallint),
    Plain(u"smallint", SQL_SMALLINT, 5, 0, C::TinyintSmallint),
    Plain(u"integer", SQL_INTEGER, 10, 0, C::Integer),
    Plain(u"real", SQL_REAL, 24, 0, C::RealOrFloat),
    Text(u"varchar", S::MaxDefaultVarChar, 0, 0),
    Text(u"array", S::MaxComplexType, 1, 16385),
    Text(u"map", S::MaxComplexType, 1, 16386),
    Text(u"row", S::MaxComplexType, 1, 16384),
    Text(u"json", S::MaxComplexType, 1, 16387),
    Text(u"time with time zone", S::MaxDefaultVarChar, 0, 16388),
    Text(u"timestamp with time zone", S::MaxDefaultVarChar, 0, 16389),
    Text(u"ipaddress", S::MaxDefaultVarChar, 0, 16391),
    Text(u"uuid", S::MaxDefaultVarChar, 0, 16390),
    PRTypeInfoRowSpec{u"char", SQL_CHAR, S::Fixed, 255, u"'", u"'", u"LENGTH", 0, SQL_SEARCHABLE, 0, 0,
                      G::CharRow, C::Char},
    Binary(u"varbinary", 0),
    Binary(u"hyperloglog", 16392),
    Binary(u"p4hyperloglog", 16393),
    Binary(u"setdigest", 16394),
    Binary(u"qdigest", 16395),
    Binary(u"tdigest", 16396),
    Plain(u"date", SQL_TYPE_DATE, 10),
    // Fractions of up to 9 digits, the most a time or timestamp structure holds.
    Plain(u"time", SQL_TYPE_TIME, 18, 9),
    Plain(u"timestamp", SQL_TYPE_TIMESTAMP, 29, 9),
    // Intervals as their columns are described: leading precision 9, milliseconds.
    Plain(u"interval year to month", SQL_INTERVAL_YEAR_TO_MONTH, PR_INTERVAL_YEAR_TO_MONTH_SIZE),
    Plain(u"interval day to second", SQL_INTERVAL_DAY_TO_SECOND, PR_INTERVAL_DAY_TO_SECOND_SIZE),
};
static_assert(ROWS.size() == PR_TYPE_INFO_ROW_COUNT);
} // namespace

const std::array<PRTypeInfoRowSpec, PR_TYPE_INFO_ROW_COUNT> PR_TYPE_INFO_ROWS = ROWS;

void TypeInfoRow::Reset()
{
    *this = TypeInfoRow();
}

PRTypeInfoMetadataSource::PRTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                   Support::ILogger* in_logger, bool in_isODBC3Behavior,
                                                   const PRConnectionSettings* in_settings)
    : DSIMetadataSource(in_restrictions), m_logger(in_logger), m_settings(in_settings),
      m_isODBC3Behavior(in_isODBC3Behavior)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "PRTypeInfoMetadataSource");
    InitializeData();
}

PRTypeInfoMetadataSource::~PRTypeInfoMetadataSource() = default;

void PRTypeInfoMetadataSource::InitializeData()
{
    std::int32_t requested = SQL_ALL_TYPES;
    const auto restriction = m_restrictions.find(DSI::DSI_TAG_DATA_TYPE);
    if (m_restrictions.end() != restriction)
        requested = Support::NumberConverter::ConvertWStringToInt32(restriction->second);

    const PRServerCapabilities& capabilities = m_settings->m_serverCapabilities;
    const bool isUnicode = m_settings->m_useUnicodeSqlCharacterTypes;
    auto toSize = [](std::uint32_t in_length)
    {
        return static_cast<std::int32_t>(std::min<std::uint32_t>(
            in_length, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    };

    for (const PRTypeInfoRowSpec& spec : PR_TYPE_INFO_ROWS)
    {
        std::int16_t dataType = spec.m_dataType;
        if (G::CharGroup == spec.m_group)
            dataType = isUnicode ? SQL_WVARCHAR : SQL_VARCHAR;
        else if (G::CharRow == spec.m_group)
            dataType = isUnicode ? SQL_WCHAR : SQL_CHAR;

        // The date-time rows answer their ODBC 2 codes too.
        std::int32_t odbc2Type = dataType;
        if (SQL_TYPE_DATE == dataType)
            odbc2Type = SQL_DATE;
        else if (SQL_TYPE_TIME == dataType)
            odbc2Type = SQL_TIME;
        else if (SQL_TYPE_TIMESTAMP == dataType)
            odbc2Type = SQL_TIMESTAMP;
        if ((SQL_ALL_TYPES != requested) && (dataType != requested) && (odbc2Type != requested))
            continue;

        const char16_t* typeName = spec.m_typeName;
        bool isOffered = true;
        switch (spec.m_condition)
        {
        case C::Always:
            break;
        case C::Decimal:
            isOffered = capabilities.IsDecimalSupported();
            break;
        case C::TinyintSmallint:
            isOffered = capabilities.IsTinyintSmallintSupported();
            break;
        case C::Integer:
            isOffered = capabilities.IsIntegerSupported();
            break;
        case C::RealOrFloat:
            isOffered = capabilities.IsRealNamedFloat() || capabilities.IsRealSupported();
            typeName = capabilities.IsRealNamedFloat() ? u"float" : u"real";
            break;
        case C::Char:
            isOffered = capabilities.IsCharSupported();
            break;
        }
        if (!isOffered)
            continue;

        TypeInfoRow row;
        row.Reset();
        row.m_typeName = velmo_wstring(typeName);
        // An ODBC 2 application knows the date-time types by their ODBC 2 codes only.
        row.m_dataType = m_isODBC3Behavior ? dataType : static_cast<std::int16_t>(odbc2Type);
        switch (spec.m_sizeSource)
        {
        case S::Fixed:
            row.m_columnSize = spec.m_columnSize;
            break;
        case S::MaxDefaultVarChar:
            row.m_columnSize = toSize(m_settings->m_maxDefaultVarCharLength);
            break;
        case S::MaxComplexType:
            row.m_columnSize = toSize(m_settings->m_maxComplexTypeColumnLength);
            break;
        }
        row.m_literalPrefix = velmo_wstring(spec.m_literalPrefix);
        row.m_literalSuffix = velmo_wstring(spec.m_literalSuffix);
        row.m_createParams = velmo_wstring(spec.m_createParams);
        row.m_caseSensitive = spec.m_caseSensitive;
        row.m_searchable = spec.m_searchable;
        row.m_maximumScale = spec.m_maximumScale;
        row.m_userDataType = spec.m_userDataType;
        m_rows.push_back(std::move(row));
    }
    // Applications take the first row of a type as its best match: the table's order stays within a type.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const TypeInfoRow& in_left, const TypeInfoRow& in_right)
                     { return in_left.m_dataType < in_right.m_dataType; });
}

void PRTypeInfoMetadataSource::CloseCursor()
{
    m_isStarted = false;
}

bool PRTypeInfoMetadataSource::Move(DSI::DSIDirection /*in_direction*/, std::intptr_t /*in_offset*/)
{
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_current = 0;
    }
    else if (m_current < m_rows.size())
    {
        ++m_current;
    }
    return m_current < m_rows.size();
}

namespace
{
// An integer into a holder of the output column's integer type.
bool WriteInteger(std::int32_t in_value, Support::SqlData* io_data)
{
    return DSI::DSITypeUtilities::OutputIntegerData(in_value, io_data);
}

bool WriteNull(Support::SqlData* io_data)
{
    io_data->SetNull(true);
    return false;
}
} // namespace

bool PRTypeInfoMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                           std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if (!m_isStarted || (m_current >= m_rows.size()))
        return WriteNull(io_data);
    const TypeInfoRow& row = m_rows[m_current];
    const std::int16_t type = row.m_dataType;
    const bool isNumber = m_typeUtilities.IsApproximateNumericType(type) ||
                          m_typeUtilities.IsExactNumericType(type) || m_typeUtilities.IsIntegerType(type);
    auto text = [&](const velmo_wstring& in_text)
    {
        return DSI::DSITypeUtilities::OutputWVarCharStringData(
            &in_text, io_data, static_cast<std::intptr_t>(in_offset), in_maxSize);
    };
    auto numberOnly = [&](std::int16_t in_value)
    { return (isNumber && (-1 != in_value)) ? WriteInteger(in_value, io_data) : WriteNull(io_data); };
    auto scale = [&](std::int16_t in_value)
    {
        const bool hasScale = m_typeUtilities.IsApproximateNumericType(type) ||
                              m_typeUtilities.IsExactNumericType(type) || (SQL_TIME == type) ||
                              (SQL_TYPE_TIME == type) || (SQL_TIMESTAMP == type) ||
                              (SQL_TYPE_TIMESTAMP == type);
        return hasScale ? WriteInteger(in_value, io_data) : WriteNull(io_data);
    };

    switch (in_columnTag)
    {
    case 16: // TYPE_NAME
    case 61: // LOCAL_TYPE_NAME
        return text(row.m_typeName);
    case DSI::DSI_TAG_DATA_TYPE:
        return WriteInteger(type, io_data);
    case DSI::DSI_TAG_COLUMN_SIZE:
        return WriteInteger(row.m_columnSize, io_data);
    case 53: // LITERAL_PREFIX
        return text(row.m_literalPrefix);
    case 54: // LITERAL_SUFFIX
        return text(row.m_literalSuffix);
    case 55: // CREATE_PARAMS
        return text(row.m_createParams);
    case 21: // NULLABLE
        return WriteInteger(row.m_nullable, io_data);
    case 56: // CASE_SENSITIVE
        return WriteInteger(row.m_caseSensitive, io_data);
    case 57: // SEARCHABLE
        return WriteInteger(row.m_searchable, io_data);
    case 58: // UNSIGNED_ATTRIBUTE
        return numberOnly(row.m_unsignedAttribute);
    case 59: // FIXED_PREC_SCALE
        return WriteInteger(row.m_fixedPrecScale, io_data);
    case 60: // AUTO_UNIQUE_VALUE
        return numberOnly(row.m_autoUniqueValue);
    case 62: // MINIMUM_SCALE
        return scale(row.m_minimumScale);
    case 63: // MAXIMUM_SCALE
        return scale(row.m_maximumScale);
    case 23: // SQL_DATA_TYPE
        return WriteInteger(Support::SqlDataTypeUtilities::GetVerboseType(type), io_data);
    case 24:
    { // SQL_DATETIME_SUB
        const std::int16_t subcode = Support::SqlDataTypeUtilities::GetIntervalCode(type);
        return (0 == subcode) ? WriteNull(io_data) : WriteInteger(subcode, io_data);
    }
    case 20: // NUM_PREC_RADIX
        if (m_typeUtilities.IsApproximateNumericType(type))
            return WriteInteger(2, io_data);
        if (m_typeUtilities.IsExactNumericType(type) || m_typeUtilities.IsIntegerType(type))
            return WriteInteger(10, io_data);
        return WriteNull(io_data);
    case 64: // INTERVAL_PRECISION
        return (-1 == row.m_intervalPrecision) ? WriteNull(io_data)
                                               : WriteInteger(row.m_intervalPrecision, io_data);
    case 72: // USER_DATA_TYPE
        return WriteInteger(row.m_userDataType, io_data);
    default:
        DSI::ThrowBadColumnException(in_columnTag);
    }
}
} // namespace Velmo::Ravori
