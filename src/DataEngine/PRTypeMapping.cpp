// Trino type names to ODBC SQL types, as one ordered table of tests.

#include "DataEngine/PRTypeMapping.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NarrowStringUtils.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <exception>
#include <optional>
#include <string>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
enum class Test
{
    Is,       // equal, ignoring ASCII case
    Prefix,   // starts with, exact
    Contains, // contains, exact
};

// What a row maps to: a fixed code, or a character type that the Unicode flag widens.
enum class Target
{
    Fixed,
    Char,
    VarChar,
};

struct TypeRow
{
    Test test;
    std::string_view text;
    Target target;
    std::int16_t sqlType;
};

// The tests in their order; the first match wins.
constexpr TypeRow TYPE_ROWS[] = {
    {Test::Is, "boolean", Target::Fixed, SQL_BIT},
    {Test::Is, "bigint", Target::Fixed, SQL_BIGINT},
    {Test::Is, "double", Target::Fixed, SQL_DOUBLE},
    {Test::Is, "float", Target::Fixed, SQL_REAL},
    {Test::Is, "real", Target::Fixed, SQL_REAL},
    {Test::Prefix, "decimal", Target::Fixed, SQL_DECIMAL},
    {Test::Is, "integer", Target::Fixed, SQL_INTEGER},
    {Test::Is, "tinyint", Target::Fixed, SQL_TINYINT},
    {Test::Is, "smallint", Target::Fixed, SQL_SMALLINT},
    {Test::Prefix, "varchar", Target::VarChar, 0},
    {Test::Prefix, "ipaddress", Target::VarChar, 0},
    {Test::Prefix, "uuid", Target::VarChar, 0},
    {Test::Prefix, "char", Target::Char, 0},
    {Test::Prefix, "varbinary", Target::Fixed, SQL_VARBINARY},
    {Test::Prefix, "tdigest", Target::Fixed, SQL_VARBINARY},
    {Test::Prefix, "hyperloglog", Target::Fixed, SQL_VARBINARY},
    {Test::Prefix, "p4hyperloglog", Target::Fixed, SQL_VARBINARY},
    {Test::Prefix, "setdigest", Target::Fixed, SQL_VARBINARY},
    {Test::Prefix, "qdigest", Target::Fixed, SQL_VARBINARY},
    {Test::Is, "json", Target::VarChar, 0},
    {Test::Is, "date", Target::Fixed, SQL_TYPE_DATE},
    {Test::Contains, "with time zone", Target::VarChar, 0},
    {Test::Prefix, "timestamp", Target::Fixed, SQL_TYPE_TIMESTAMP},
    {Test::Prefix, "time", Target::Fixed, SQL_TYPE_TIME},
    {Test::Is, "interval year to month", Target::Fixed, SQL_INTERVAL_YEAR_TO_MONTH},
    {Test::Is, "interval day to second", Target::Fixed, SQL_INTERVAL_DAY_TO_SECOND},
    {Test::Prefix, "array", Target::VarChar, 0},
    {Test::Prefix, "map", Target::VarChar, 0},
    {Test::Prefix, "row", Target::VarChar, 0},
    {Test::Is, "unknown", Target::VarChar, 0},
};

bool Matches(const TypeRow& in_row, std::string_view in_name) noexcept
{
    switch (in_row.test)
    {
    case Test::Is:
        return Support::EqualsIgnoreCase(in_name, in_row.text);
    case Test::Prefix:
        return in_name.starts_with(in_row.text);
    case Test::Contains:
        return std::string_view::npos != in_name.find(in_row.text);
    }
    return false;
}

constexpr std::string_view WITH_TIME_ZONE = "with time zone";
} // namespace

std::int16_t MapRavoriTypeToSqlType(const velmo_wstring& in_typeName, bool in_isUnicode)
{
    const std::string name = in_typeName.GetAsUTF8();
    for (const TypeRow& row : TYPE_ROWS)
    {
        if (!Matches(row, name))
            continue;
        switch (row.target)
        {
        case Target::Fixed:
            return row.sqlType;
        case Target::Char:
            return in_isUnicode ? SQL_WCHAR : SQL_CHAR;
        case Target::VarChar:
            return in_isUnicode ? SQL_WVARCHAR : SQL_VARCHAR;
        }
    }
    throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRUnknownRavoriType"),
                         std::vector<velmo_wstring>{in_typeName});
}

std::int16_t GetRavoriUserDataType(const velmo_wstring& in_typeName)
{
    const std::string name = in_typeName.GetAsUTF8();
    const std::string_view text(name);
    if (text.starts_with("row"))
        return 16384;
    if (text.starts_with("array"))
        return 16385;
    if (text.starts_with("map"))
        return 16386;
    if (text.starts_with("json"))
        return 16387;
    if (std::string_view::npos != text.find(WITH_TIME_ZONE))
    {
        if (text.starts_with("timestamp"))
            return 16389;
        if (text.starts_with("time"))
            return 16388;
    }
    return 0;
}

velmo_wstring StripTypeParameters(const velmo_wstring& in_typeName)
{
    const std::string name = in_typeName.GetAsUTF8();
    const std::size_t open = name.find('(');
    if (std::string::npos == open)
        return in_typeName;
    const std::string_view text(name);
    if (std::string_view::npos != text.find(WITH_TIME_ZONE))
    {
        if (text.starts_with("timestamp"))
            return velmo_wstring(u"timestamp with time zone");
        if (text.starts_with("time"))
            return velmo_wstring(u"time with time zone");
    }
    return PRUtils::ToWide(std::string_view(name).substr(0, open));
}

bool ParseTypeLength(const velmo_wstring& in_typeName, std::int32_t& out_length)
{
    const std::string name = in_typeName.GetAsUTF8();
    const std::size_t open = name.find('(');
    const std::size_t close = name.find(')');
    if ((std::string::npos == open) || (std::string::npos == close) || (close < open))
        return false;
    try
    {
        const std::uint32_t value =
            Support::NumberConverter::ConvertStringToUInt32(name.substr(open + 1, close - open - 1));
        out_length = static_cast<std::int32_t>(value);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ParseNonNegativeTypeLength(const velmo_wstring& in_typeName, std::int32_t& out_length)
{
    std::int32_t length = 0;
    if (!ParseTypeLength(in_typeName, length) || (length < 0))
        return false;
    out_length = length;
    return true;
}

std::int16_t GetDateTimePrecision(const velmo_wstring& in_typeName)
{
    constexpr std::int16_t DEFAULT_PRECISION = 3;
    constexpr std::int16_t MAX_PRECISION = 9;
    const std::string name = in_typeName.GetAsUTF8();
    const std::size_t open = name.find('(');
    if (std::string::npos == open)
        return DEFAULT_PRECISION;
    std::int32_t precision = 0;
    for (std::size_t i = open + 1; (i < name.size()) && ('0' <= name[i]) && (name[i] <= '9'); ++i)
    {
        precision = precision * 10 + (name[i] - '0');
        if (precision > MAX_PRECISION)
            return MAX_PRECISION;
    }
    return static_cast<std::int16_t>(precision);
}

namespace
{
// The first number of the text from the position, up to the first non-digit; nullopt without a digit.
std::optional<std::int16_t> NumberAt(const std::string& in_text, std::size_t in_position)
{
    std::int32_t value = 0;
    std::size_t index = in_position;
    while ((index < in_text.size()) && std::isdigit(static_cast<unsigned char>(in_text[index])) &&
           (value <= INT16_MAX))
        value = value * 10 + (in_text[index++] - '0');
    if ((index == in_position) || (value > INT16_MAX))
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}
} // namespace

std::uint64_t SizeTypeByName(Support::SqlTypeMetadata& io_metadata, const velmo_wstring& in_typeName,
                             const PRConnectionSettings& in_settings, PRTypeUse in_use)
{
    const std::string type = in_typeName.GetAsUTF8();
    const bool isParameter = PRTypeUse::Parameter == in_use;
    std::uint64_t length = 0;
    if (io_metadata.IsAnyCharacterType())
    {
        std::int32_t parsed = 0;
        const bool isFixed = (Support::TDW_SQL_CHAR == io_metadata.GetTDWType()) ||
                             (Support::TDW_SQL_WCHAR == io_metadata.GetTDWType());
        const bool isComplex = type.starts_with("row") || type.starts_with("map") ||
                               type.starts_with("json") || type.starts_with("array");
        if (isParameter &&
            (isComplex || type.starts_with("varchar") || type.starts_with("char") || ("unknown" == type)))
            length = 0;
        else if (isComplex)
            length = in_settings.m_maxComplexTypeColumnLength;
        else if (type.starts_with("varchar"))
            length = ParseNonNegativeTypeLength(in_typeName, parsed)
                         ? std::min<std::uint64_t>(static_cast<std::uint32_t>(parsed),
                                                   in_settings.m_maxDefaultVarCharLength)
                         : in_settings.m_maxDefaultVarCharLength;
        else if ((std::string::npos == type.find("with time zone")) &&
                 ParseNonNegativeTypeLength(in_typeName, parsed) && (parsed > 0))
            length = static_cast<std::uint32_t>(parsed);
        else
            length = isFixed ? 255 : 2048;
        if (io_metadata.IsCharacterType())
            io_metadata.SetEncoding(Support::ENC_UTF8);
    }
    else if (io_metadata.IsBinaryType())
    {
        length = isParameter ? 0 : 2048;
    }
    else if (io_metadata.IsExactNumericType())
    {
        if (const std::size_t open = type.find('('); std::string::npos != open)
        {
            const std::size_t comma = type.find(',', open);
            const std::optional<std::int16_t> precision = NumberAt(type, open + 1);
            const std::optional<std::int16_t> scale =
                (std::string::npos == comma) ? std::nullopt : NumberAt(type, comma + 1);
            if (precision && scale)
            {
                io_metadata.SetPrecision(*precision);
                io_metadata.SetScale(*scale);
            }
        }
    }
    else if (io_metadata.IsDateTimeType())
    {
        io_metadata.SetPrecision(GetDateTimePrecision(in_typeName));
    }
    else if (io_metadata.IsIntervalType())
    {
        io_metadata.SetLengthOrIntervalPrecision(PR_INTERVAL_LEADING_PRECISION);
        if (Support::TDW_SQL_INTERVAL_DAY_TO_SECOND == io_metadata.GetTDWType())
            io_metadata.SetPrecision(PR_INTERVAL_SECONDS_PRECISION);
    }
    return length;
}

namespace
{
constexpr std::uint8_t NOT_BASE64 = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeBase64Table()
{
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t& entry : table)
        entry = NOT_BASE64;
    constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> BASE64_TABLE = MakeBase64Table();
} // namespace

bool DecodeBase64Binary(std::string_view in_text, std::vector<std::uint8_t>& out_bytes)
{
    out_bytes.clear();
    std::size_t length = in_text.size();
    std::size_t padding = 0;
    while ((padding < 2) && (length > 0) && ('=' == in_text[length - 1]))
    {
        --length;
        ++padding;
    }
    // Padding makes whole quads; without it the last quad may be short, but never a single character.
    if (((padding > 0) && (0 != (in_text.size() % 4))) || (1 == (length % 4)))
        return false;
    out_bytes.reserve((length / 4) * 3 + 2);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint8_t value = BASE64_TABLE[static_cast<unsigned char>(in_text[i])];
        if (NOT_BASE64 == value)
        {
            out_bytes.clear();
            return false;
        }
        bits = (bits << 6) | value;
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            out_bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    return true;
}
} // namespace Velmo::Ravori
