#include "TestDSIDriver/TestSqlValues.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlNames.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Tools/Abort.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// Calls in_visit with the std::type_identity of the C++ type a fixed-size holder of the TDW type keeps;
// false for a type without a text form here.
template <class V> bool VisitValueType(TDWType in_type, V&& in_visit)
{
    switch (in_type)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_UTINYINT:
        in_visit(std::type_identity<std::uint8_t>());
        return true;
    case TDW_SQL_STINYINT:
        in_visit(std::type_identity<std::int8_t>());
        return true;
    case TDW_SQL_SSMALLINT:
        in_visit(std::type_identity<std::int16_t>());
        return true;
    case TDW_SQL_USMALLINT:
        in_visit(std::type_identity<std::uint16_t>());
        return true;
    case TDW_SQL_SINTEGER:
        in_visit(std::type_identity<std::int32_t>());
        return true;
    case TDW_SQL_UINTEGER:
        in_visit(std::type_identity<std::uint32_t>());
        return true;
    case TDW_SQL_SBIGINT:
        in_visit(std::type_identity<std::int64_t>());
        return true;
    case TDW_SQL_UBIGINT:
        in_visit(std::type_identity<std::uint64_t>());
        return true;
    case TDW_SQL_REAL:
        in_visit(std::type_identity<float>());
        return true;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        in_visit(std::type_identity<double>());
        return true;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        in_visit(std::type_identity<TDWExactNumericType>());
        return true;
    case TDW_SQL_TYPE_DATE:
        in_visit(std::type_identity<TDWDate>());
        return true;
    case TDW_SQL_TYPE_TIME:
        in_visit(std::type_identity<TDWTime>());
        return true;
    case TDW_SQL_TYPE_TIMESTAMP:
        in_visit(std::type_identity<TDWTimestamp>());
        return true;
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        in_visit(std::type_identity<TDWDaySecondInterval>());
        return true;
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        in_visit(std::type_identity<TDWYearMonthInterval>());
        return true;
    case TDW_SQL_GUID:
        in_visit(std::type_identity<TDWGuid>());
        return true;
    default:
        return false;
    }
}

// The value of type T held by a fixed-size holder.
template <class T, class H> auto& ValueOf(H& in_holder)
{
    VELMO_ASSERT(sizeof(T) == in_holder.GetLength());
    using Value = std::conditional_t<std::is_const_v<H>, const T, T>;
    return *static_cast<Value*>(in_holder.GetBuffer());
}

template <class T> void ParseInto(SqlData& io_holder, const std::string& in_text)
{
    T& value = ValueOf<T>(io_holder);
    if constexpr (std::is_arithmetic_v<T>)
    {
        const char* end = in_text.data() + in_text.size();
        const std::from_chars_result result = std::from_chars(in_text.data(), end, value);
        if ((std::errc() != result.ec) || (end != result.ptr))
            VELMO_FATAL("Not a number of its column's type: %s", in_text.c_str());
    }
    else if constexpr (std::is_same_v<T, TDWExactNumericType>)
        value = TDWExactNumericType(in_text.data(), in_text.size());
    else
        value.Set(in_text.data(), in_text.size(), true);
}

std::string HexText(const SqlData& in_value)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(in_value.GetBuffer());
    std::string text = "0x";
    for (std::uint32_t i = 0; i < in_value.GetLength(); ++i)
    {
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

// Numbers in decimal (the shortest text that reads back as the same float or double), text as UTF-8 in
// quotes, anything else in hexadecimal.
std::string ValueText(const SqlData& in_value)
{
    const SqlTypeMetadata& metadata = *in_value.GetMetadata();
    if (metadata.IsAnyCharacterType())
        return "'" +
               velmo_wstring(in_value.GetBuffer(), static_cast<std::int32_t>(in_value.GetLength()),
                             metadata.GetEncoding())
                   .GetAsUTF8() +
               "'";
    std::string text = HexText(in_value);
    VisitValueType(
        metadata.GetTDWType(),
        [&](auto in_type)
        {
            using T = typename decltype(in_type)::type;
            if constexpr (std::is_arithmetic_v<T>)
            {
                char digits[64];
                text.assign(digits, std::to_chars(digits, digits + sizeof(digits), ValueOf<T>(in_value)).ptr);
            }
            else if constexpr (std::is_same_v<T, TDWExactNumericType>)
                text = ValueOf<T>(in_value).ToString();
        });
    return text;
}

std::string TypeName(const SqlTypeMetadata& in_metadata)
{
    for (const SqlNames::SqlTypeNameEntry& entry : SqlNames::SQL_TYPE_NAME_TABLE)
    {
        if (entry.m_sqlType == in_metadata.GetSqlType())
            return velmo_wstring(entry.m_name.data(), static_cast<std::int32_t>(entry.m_name.size()))
                .GetAsUTF8();
    }
    return std::to_string(in_metadata.GetSqlType());
}

// The interval types without a parser of their own: an optional "-", then the holder's fields in their order
// as decimal numbers separated by blanks (a fraction of seconds in units of the column's precision), kept
// as the holder keeps them: 32-bit fields, then the sign flag.
void ParseIntervalFields(SqlData& io_holder, const std::string& in_text)
{
    const char* at = in_text.data();
    const char* const end = at + in_text.size();
    const bool isNegative = (at != end) && ('-' == *at);
    at += isNegative ? 1 : 0;
    std::vector<std::uint32_t> fields;
    while (at != end)
    {
        std::uint32_t field = 0;
        const std::from_chars_result result = std::from_chars(at, end, field);
        if (std::errc() != result.ec)
            VELMO_FATAL("Not interval fields: %s", in_text.c_str());
        fields.push_back(field);
        at = result.ptr;
        while ((at != end) && (' ' == *at))
            ++at;
    }
    if ((fields.size() + 1) * sizeof(std::uint32_t) != io_holder.GetLength())
        VELMO_FATAL("Wrong number of interval fields: %s", in_text.c_str());
    unsigned char* bytes = static_cast<unsigned char*>(io_holder.GetBuffer());
    std::memcpy(bytes, fields.data(), fields.size() * sizeof(std::uint32_t));
    std::memset(bytes + fields.size() * sizeof(std::uint32_t), 0, sizeof(std::uint32_t));
    bytes[fields.size() * sizeof(std::uint32_t)] = isNegative ? 1 : 0;
}
} // namespace

std::string MakeSqlValueBytes(SqlData& io_holder, const std::string& in_text)
{
    const bool hasTextForm =
        VisitValueType(io_holder.GetMetadata()->GetTDWType(), [&](auto in_type)
                       { ParseInto<typename decltype(in_type)::type>(io_holder, in_text); });
    if (!hasTextForm && io_holder.GetMetadata()->IsIntervalType())
        ParseIntervalFields(io_holder, in_text);
    else if (!hasTextForm)
        VELMO_FATAL("No text form for SQL type %d", static_cast<int>(io_holder.GetMetadata()->GetSqlType()));
    return std::string(static_cast<const char*>(io_holder.GetBuffer()), io_holder.GetLength());
}

std::string DescribeSqlValue(const SqlData& in_value)
{
    const SqlTypeMetadata& metadata = *in_value.GetMetadata();
    std::string text = TypeName(metadata);
    if (metadata.IsExactNumericType())
        text +=
            "(" + std::to_string(metadata.GetPrecision()) + "," + std::to_string(metadata.GetScale()) + ")";
    return text + ":" + (in_value.IsNull() ? std::string("NULL") : ValueText(in_value));
}
} // namespace Velmo::TestDSIDriver
