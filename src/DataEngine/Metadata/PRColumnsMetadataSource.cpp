#include "DataEngine/Metadata/PRColumnsMetadataSource.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IConnection.h"
#include "DataEngine/Metadata/PRTablesMetadataSource.h"
#include "DataEngine/PRStatement.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <array>
#include <cstring>
#include <string>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRColumnsMetadataSource";

constexpr std::int32_t DEFAULT_CHAR_LENGTH = 255;
constexpr std::int32_t DEFAULT_VARCHAR_LENGTH = 2048;
constexpr std::int32_t MAX_DECIMAL_PRECISION = 28;

const velmo_wstring INFORMATION_SCHEMA_COLUMNS(u"\"information_schema\".\"columns\"");

// How COLUMN_SIZE and BUFFER_LENGTH of a SQL type are found.
enum class SizeRule : std::uint8_t
{
    Fixed,
    DateTime, // the size without a fraction, plus the type's fraction digits and their point
    Varchar,  // 2048 for a type "with time zone", else the bracketed length or 2048
    Char,     // the bracketed length or 255
    Decimal   // the precision, and the precision + 2
};

struct SizeRow
{
    std::int16_t m_sqlType;
    SizeRule m_rule;
    std::int32_t m_columnSize;
    std::int32_t m_bufferLength;
};

constexpr std::array SIZE_ROWS{
    SizeRow{SQL_VARCHAR, SizeRule::Varchar, 0, 0},
    SizeRow{SQL_WVARCHAR, SizeRule::Varchar, 0, 0},
    SizeRow{SQL_LONGVARCHAR, SizeRule::Varchar, 0, 0},
    SizeRow{SQL_WLONGVARCHAR, SizeRule::Varchar, 0, 0},
    SizeRow{SQL_CHAR, SizeRule::Char, 0, 0},
    SizeRow{SQL_WCHAR, SizeRule::Char, 0, 0},
    SizeRow{SQL_BIT, SizeRule::Fixed, 1, 1},
    SizeRow{SQL_TINYINT, SizeRule::Fixed, 3, 3},
    SizeRow{SQL_SMALLINT, SizeRule::Fixed, 5, 5},
    SizeRow{SQL_INTEGER, SizeRule::Fixed, 10, 10},
    SizeRow{SQL_BIGINT, SizeRule::Fixed, 19, 20},
    SizeRow{SQL_REAL, SizeRule::Fixed, 7, 4},
    SizeRow{SQL_FLOAT, SizeRule::Fixed, 53, 8},
    SizeRow{SQL_DOUBLE, SizeRule::Fixed, 53, 8},
    SizeRow{SQL_DECIMAL, SizeRule::Decimal, 0, 0},
    SizeRow{SQL_NUMERIC, SizeRule::Decimal, 0, 0},
    SizeRow{SQL_VARBINARY, SizeRule::Fixed, 2048, 2048},
    SizeRow{SQL_LONGVARBINARY, SizeRule::Fixed, 2048, 2048},
    SizeRow{SQL_TYPE_DATE, SizeRule::Fixed, 10, 6},
    SizeRow{SQL_DATE, SizeRule::Fixed, 10, 6},
    SizeRow{SQL_TYPE_TIME, SizeRule::DateTime, 8, 6},
    SizeRow{SQL_TIME, SizeRule::DateTime, 8, 6},
    SizeRow{SQL_TYPE_TIMESTAMP, SizeRule::DateTime, 19, 16},
    SizeRow{SQL_TIMESTAMP, SizeRule::DateTime, 19, 16},
    SizeRow{SQL_INTERVAL_YEAR_TO_MONTH, SizeRule::Fixed, PR_INTERVAL_YEAR_TO_MONTH_SIZE, 34},
    SizeRow{SQL_INTERVAL_DAY_TO_SECOND, SizeRule::Fixed, PR_INTERVAL_DAY_TO_SECOND_SIZE, 34},
};

bool IsDateTime(std::int16_t in_type)
{
    return (SQL_TYPE_DATE == in_type) || (SQL_TYPE_TIME == in_type) || (SQL_TYPE_TIMESTAMP == in_type) ||
           (SQL_DATE == in_type) || (SQL_TIME == in_type) || (SQL_TIMESTAMP == in_type);
}

bool IsInterval(std::int16_t in_type)
{
    return (in_type >= SQL_INTERVAL_YEAR) && (in_type <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

bool IsInteger(std::int16_t in_type)
{
    return (SQL_TINYINT == in_type) || (SQL_SMALLINT == in_type) || (SQL_INTEGER == in_type) ||
           (SQL_BIGINT == in_type);
}

bool IsCharacter(std::int16_t in_type)
{
    return (SQL_VARCHAR == in_type) || (SQL_WVARCHAR == in_type) || (SQL_LONGVARCHAR == in_type) ||
           (SQL_WLONGVARCHAR == in_type) || (SQL_CHAR == in_type) || (SQL_WCHAR == in_type);
}

bool HasTimeZone(const velmo_wstring& in_typeName)
{
    return 0 <= in_typeName.Find(velmo_wstring(u"with time zone"));
}

// The digits at the start of the text after the position, blanks skipped; capped so that it cannot overflow.
std::int32_t LeadingNumber(const std::string& in_text, std::size_t in_position)
{
    while ((in_position < in_text.size()) && (' ' == in_text[in_position]))
        ++in_position;
    std::int32_t value = 0;
    for (; (in_position < in_text.size()) && (in_text[in_position] >= '0') && (in_text[in_position] <= '9');
         ++in_position)
    {
        value = value * 10 + (in_text[in_position] - '0');
        if (value > 1000000)
            value = 1000000;
    }
    return value;
}
} // namespace

PRColumnsMetadataSource::PRColumnsMetadataSource(PRStatement* in_statement,
                                                 const DSI::DSIMetadataRestrictions& in_restrictions,
                                                 const velmo_wstring& in_escape,
                                                 bool in_allowMultipleCatalogs, bool in_filterAsIdentifier,
                                                 bool in_isMSQuery, bool in_isODBC3Behavior)
    : PRQueryMetadataSource(in_statement, in_restrictions), m_isODBC3Behavior(in_isODBC3Behavior)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "PRColumnsMetadataSource");
    const PRMetadataFilterOptions options =
        MakeFilterOptions(*m_settings, in_escape, in_allowMultipleCatalogs, in_filterAsIdentifier,
                          in_isMSQuery, in_isODBC3Behavior);

    if (m_settings->m_useSystemCatalogForMetadata)
    {
        velmo_wstring where;
        if (!BuildMetadataFilter(where, velmo_wstring(u"SystemCatalog"), m_restrictions, options))
            return;
        velmo_wstring text(
            u"SELECT TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEF, "
            u"IS_NULLABLE, TYPE_NAME, REMARKS, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH, "
            u"DECIMAL_DIGITS, NUM_PREC_RADIX FROM system.jdbc.columns");
        if (!where.IsEmpty())
            text += velmo_wstring(u" WHERE ") + where;
        ExecuteQuery(text);
        return;
    }

    std::vector<velmo_wstring> catalogs;
    bool isNamedCatalog = false;
    if (!ChooseCatalogs(options, catalogs, isNamedCatalog) || catalogs.empty())
        return;

    try
    {
        if (m_settings->m_ignoreBrokenCatalog)
        {
            velmo_wstring where;
            const auto schema = m_restrictions.find(static_cast<std::uint16_t>(DSI::DSI_TAG_TABLE_SCHEM));
            const auto table = m_restrictions.find(static_cast<std::uint16_t>(DSI::DSI_TAG_TABLE_NAME));
            if (m_restrictions.end() != schema)
            {
                if (schema->second.IsEmpty())
                    return;
                AddFilterCondition(where, velmo_wstring(u"TABLE_SCHEMA"), schema->second, in_escape,
                                   in_filterAsIdentifier, in_isMSQuery, options.m_useEqualInMetadataFilters);
            }
            if (m_restrictions.end() != table)
            {
                if (!where.IsEmpty())
                    where += velmo_wstring(u" AND ");
                AddFilterCondition(where, velmo_wstring(u"TABLE_NAME"), table->second, in_escape,
                                   in_filterAsIdentifier, in_isMSQuery, options.m_useEqualInMetadataFilters);
            }
            velmo_wstring suffix = INFORMATION_SCHEMA_COLUMNS;
            if (!where.IsEmpty())
                suffix += velmo_wstring(u" WHERE ") + where;
            ExecuteCatalogQueries(catalogs, suffix);
            return;
        }
        velmo_wstring where;
        if (!BuildMetadataFilter(where, velmo_wstring(u"Information_Schema"), m_restrictions, options))
            return;
        ExecuteQuery(PRTablesMetadataSource::UnionQueryText(catalogs, INFORMATION_SCHEMA_COLUMNS, where));
    }
    catch (...)
    {
        // A catalog named by the request that the server does not have holds no columns.
        if (!isNamedCatalog || (1 != catalogs.size()) || IsCallEndInFlight() ||
            IsListedCatalog(catalogs.front()))
            throw;
    }
}

bool PRColumnsMetadataSource::ChooseCatalogs(const PRMetadataFilterOptions& in_options,
                                             std::vector<velmo_wstring>& out_catalogs,
                                             bool& out_isNamedCatalog)
{
    const auto restriction = m_restrictions.find(static_cast<std::uint16_t>(DSI::DSI_TAG_TABLE_CAT));
    const bool hasRestriction = (m_restrictions.end() != restriction);
    if (hasRestriction && restriction->second.IsEmpty())
        return false;
    if (!in_options.m_allowMetadataFromMultipleCatalogs)
    {
        if (!hasRestriction)
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                          velmo_wstring(u"PRCatalogNotSpecified"));
        }
        out_catalogs.push_back(restriction->second);
        out_isNamedCatalog = true;
        return true;
    }
    if (in_options.m_filterAsIdentifier && hasRestriction)
    {
        out_catalogs.push_back(restriction->second);
        out_isNamedCatalog = true;
        return true;
    }
    // The catalog is compared as a name, never as a pattern.
    std::vector<velmo_wstring> listed;
    CollectFirstColumn(velmo_wstring(u"SHOW CATALOGS"), listed);
    if (!hasRestriction)
    {
        out_catalogs = std::move(listed);
        return true;
    }
    for (const velmo_wstring& catalog : listed)
    {
        if (catalog == restriction->second)
        {
            out_catalogs.push_back(catalog);
            return true;
        }
    }
    return false;
}

bool PRColumnsMetadataSource::Move(DSI::DSIDirection in_direction, std::intptr_t in_offset)
{
    if (!PRQueryMetadataSource::Move(in_direction, in_offset))
        return false;
    m_typeName = GetStringValue(7);
    m_typeName.ToLower(Support::CASE_LOCALE_US);
    m_sqlType = MapRavoriTypeToSqlType(m_typeName, m_settings->m_useUnicodeSqlCharacterTypes);
    if (!m_isODBC3Behavior)
    {
        if (SQL_TYPE_DATE == m_sqlType)
            m_sqlType = SQL_DATE;
        else if (SQL_TYPE_TIME == m_sqlType)
            m_sqlType = SQL_TIME;
        else if (SQL_TYPE_TIMESTAMP == m_sqlType)
            m_sqlType = SQL_TIMESTAMP;
    }
    return true;
}

std::int32_t PRColumnsMetadataSource::GetCharColumnLength(const velmo_wstring& in_typeName)
{
    std::int32_t length = 0;
    return ParseNonNegativeTypeLength(in_typeName, length) ? length : DEFAULT_CHAR_LENGTH;
}

std::int32_t PRColumnsMetadataSource::GetVarcharColumnLength(const velmo_wstring& in_typeName)
{
    std::int32_t length = 0;
    return ParseNonNegativeTypeLength(in_typeName, length) ? length : DEFAULT_VARCHAR_LENGTH;
}

void PRColumnsMetadataSource::SetDecimalScalePrecision(const velmo_wstring& in_typeName,
                                                       std::int32_t& out_precision, std::int16_t& out_scale)
{
    const std::string name = in_typeName.GetAsUTF8();
    const std::size_t open = name.find('(');
    const std::size_t comma = name.find(',');
    const std::size_t close = name.find(')');
    if ((std::string::npos == open) || (std::string::npos == comma) || (std::string::npos == close))
    {
        out_precision = MAX_DECIMAL_PRECISION;
        out_scale = 0;
        return;
    }
    out_precision = std::min(LeadingNumber(name, open + 1), MAX_DECIMAL_PRECISION);
    out_scale = static_cast<std::int16_t>(std::min(LeadingNumber(name, comma + 1), 32767));
}

PRColumnSizes PRColumnsMetadataSource::ComputeSizes(const velmo_wstring& in_typeName, std::int16_t in_sqlType)
{
    PRColumnSizes sizes;
    const SizeRow* row = nullptr;
    for (const SizeRow& candidate : SIZE_ROWS)
    {
        if (candidate.m_sqlType == in_sqlType)
            row = &candidate;
    }
    if (nullptr == row)
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      velmo_wstring(u"PRInvalidSqlType"),
                                      {Support::NumberConverter::ConvertInt16ToWString(in_sqlType)});
    }
    std::int32_t precision = 0;
    std::int16_t scale = 0;
    switch (row->m_rule)
    {
    case SizeRule::Fixed:
        sizes.m_columnSize = row->m_columnSize;
        sizes.m_bufferLength = row->m_bufferLength;
        break;
    case SizeRule::DateTime:
        // The fraction digits the result set describes for the same type.
        scale = GetDateTimePrecision(in_typeName);
        sizes.m_columnSize = row->m_columnSize + ((0 == scale) ? 0 : scale + 1);
        sizes.m_bufferLength = row->m_bufferLength;
        break;
    case SizeRule::Varchar:
        sizes.m_columnSize =
            HasTimeZone(in_typeName) ? DEFAULT_VARCHAR_LENGTH : GetVarcharColumnLength(in_typeName);
        sizes.m_bufferLength = sizes.m_columnSize;
        break;
    case SizeRule::Char:
        sizes.m_columnSize = GetCharColumnLength(in_typeName);
        sizes.m_bufferLength = sizes.m_columnSize;
        break;
    case SizeRule::Decimal:
        SetDecimalScalePrecision(in_typeName, precision, scale);
        sizes.m_columnSize = precision;
        sizes.m_bufferLength = precision + 2;
        break;
    }

    // A character column holds UTF-8, one byte per code unit; a "with time zone" value, like its size, is
    // counted as 2048.
    if (IsCharacter(in_sqlType))
        sizes.m_charOctetLength = sizes.m_columnSize;
    else if ((SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType))
        sizes.m_charOctetLength = 2048;

    if (IsInteger(in_sqlType))
        sizes.m_decimalDigits = 0;
    else if ((SQL_DECIMAL == in_sqlType) || (SQL_NUMERIC == in_sqlType))
        sizes.m_decimalDigits = scale;
    else if (SizeRule::DateTime == row->m_rule)
        sizes.m_decimalDigits = scale;

    if ((SQL_FLOAT == in_sqlType) || (SQL_REAL == in_sqlType) || (SQL_DOUBLE == in_sqlType))
        sizes.m_numPrecRadix = 2;
    else if (IsInteger(in_sqlType) || (SQL_DECIMAL == in_sqlType) || (SQL_NUMERIC == in_sqlType))
        sizes.m_numPrecRadix = 10;
    return sizes;
}

bool PRColumnsMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                          std::int64_t in_offset, std::intptr_t in_maxSize)
{
    auto integerOrNull = [io_data](std::int64_t in_value)
    { return (in_value < 0) ? PutNull(io_data) : PutInteger(in_value, io_data); };
    switch (in_columnTag)
    {
    case DSI::DSI_TAG_TABLE_CAT:
    case DSI::DSI_TAG_TABLE_SCHEM:
    case DSI::DSI_TAG_TABLE_NAME:
        return RetrieveColumn(static_cast<std::uint16_t>(in_columnTag), io_data, in_offset, in_maxSize);
    case 4: // REMARKS
        return PutNull(io_data);
    case DSI::DSI_TAG_COLUMN_NAME:
        return RetrieveColumn(3, io_data, in_offset, in_maxSize);
    case DSI::DSI_TAG_DATA_TYPE:
        return PutInteger(m_sqlType, io_data);
    case 16: // TYPE_NAME
        if (m_settings->m_removeTypeNameParameters)
        {
            const velmo_wstring name = StripTypeParameters(GetStringValue(7));
            return DSI::DSITypeUtilities::OutputWVarCharStringData(
                &name, io_data, static_cast<std::intptr_t>(in_offset), in_maxSize);
        }
        return RetrieveColumn(7, io_data, in_offset, in_maxSize);
    case DSI::DSI_TAG_COLUMN_SIZE:
        return PutInteger(ComputeSizes(m_typeName, m_sqlType).m_columnSize, io_data);
    case 18: // BUFFER_LENGTH
        return PutInteger(ComputeSizes(m_typeName, m_sqlType).m_bufferLength, io_data);
    case 19: // DECIMAL_DIGITS
        return integerOrNull(ComputeSizes(m_typeName, m_sqlType).m_decimalDigits);
    case 20: // NUM_PREC_RADIX
        return integerOrNull(ComputeSizes(m_typeName, m_sqlType).m_numPrecRadix);
    case 21: // NULLABLE
    {
        const velmo_wstring nullable = GetStringValue(6);
        if (velmo_wstring(u"YES") == nullable)
            return PutInteger(SQL_NULLABLE, io_data);
        if (velmo_wstring(u"NO") == nullable)
            return PutInteger(SQL_NO_NULLS, io_data);
        return PutInteger(SQL_NULLABLE_UNKNOWN, io_data);
    }
    case 22: // COLUMN_DEF
        return RetrieveColumn(5, io_data, in_offset, in_maxSize);
    case 23: // SQL_DATA_TYPE
        if (IsDateTime(m_sqlType))
            return PutInteger(SQL_DATETIME, io_data);
        if (IsInterval(m_sqlType))
            return PutInteger(SQL_INTERVAL, io_data);
        return PutInteger(m_sqlType, io_data);
    case 24: // SQL_DATETIME_SUB
        if ((SQL_TYPE_DATE == m_sqlType) || (SQL_DATE == m_sqlType))
            return PutInteger(SQL_CODE_DATE, io_data);
        if ((SQL_TYPE_TIME == m_sqlType) || (SQL_TIME == m_sqlType))
            return PutInteger(SQL_CODE_TIME, io_data);
        if ((SQL_TYPE_TIMESTAMP == m_sqlType) || (SQL_TIMESTAMP == m_sqlType))
            return PutInteger(SQL_CODE_TIMESTAMP, io_data);
        if (IsInterval(m_sqlType))
            return PutInteger(m_sqlType - 100, io_data);
        return PutNull(io_data);
    case 25: // CHAR_OCTET_LENGTH
        return integerOrNull(ComputeSizes(m_typeName, m_sqlType).m_charOctetLength);
    case 26: // ORDINAL_POSITION
    {
        DSI::IConnection* connection = m_statement->GetParentConnection();
        AutoPtr<Support::SqlTypeMetadata> metadata =
            connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_BIGINT);
        AutoPtr<Support::SqlData> number = connection->GetDataFactory()->CreateNewSqlData(metadata.Get());
        RetrieveColumn(4, number.Get(), 0, DSI::RETRIEVE_ALL_DATA);
        if (number->IsNull())
            return PutNull(io_data);
        std::int64_t position = 0;
        std::memcpy(&position, number->GetBuffer(), sizeof(position));
        return PutInteger(static_cast<std::int32_t>(position), io_data);
    }
    case 27: // IS_NULLABLE
        return RetrieveColumn(6, io_data, in_offset, in_maxSize);
    case 72: // USER_DATA_TYPE
        return PutInteger(GetRavoriUserDataType(m_typeName), io_data);
    default:
        DSI::ThrowBadColumnException(in_columnTag);
    }
}
} // namespace Velmo::Ravori
