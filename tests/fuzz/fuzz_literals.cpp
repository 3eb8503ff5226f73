// Fuzz target of the parameter-literal formatter: parameters of any supported SQL type holding any bytes.
// Every value must come out as exactly one literal of its type's shape; a text holding NUL is refused with
// "PRParameterNulCharacter", an unsigned value outside its signed type with "PRParameterOutOfRange", and
// nothing else is refused.
// Input: records of [type selector][profile bits][length][length bytes of value], until the input ends.

#include "DataEngine/FakeParameters.h"

#include "Core/PRConnectionSettings.h"
#include "DataEngine/PRParameterLiterals.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Velmo::Ravori::Testing::FakeParameterSets;

// The types tried; the last is one without a literal form.
constexpr std::int16_t TYPES[] = {
    SQL_CHAR,
    SQL_VARCHAR,
    SQL_LONGVARCHAR,
    SQL_WCHAR,
    SQL_WVARCHAR,
    SQL_WLONGVARCHAR,
    SQL_GUID,
    SQL_NUMERIC,
    SQL_DECIMAL,
    SQL_INTEGER,
    SQL_SMALLINT,
    SQL_TINYINT,
    SQL_BIGINT,
    SQL_REAL,
    SQL_DOUBLE,
    SQL_TYPE_DATE,
    SQL_TYPE_TIME,
    SQL_TYPE_TIMESTAMP,
    SQL_INTERVAL_YEAR_TO_MONTH,
    SQL_INTERVAL_DAY_TO_SECOND,
    SQL_BIT,
    SQL_BINARY,
    SQL_VARBINARY,
    SQL_LONGVARBINARY,
    SQL_FLOAT,
    SQL_INTERVAL_YEAR,
    SQL_INTERVAL_MONTH,
    SQL_INTERVAL_DAY,
    SQL_INTERVAL_HOUR,
    SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_SECOND,
    SQL_INTERVAL_DAY_TO_HOUR,
    SQL_INTERVAL_DAY_TO_MINUTE,
    SQL_INTERVAL_HOUR_TO_MINUTE,
    SQL_INTERVAL_HOUR_TO_SECOND,
    SQL_INTERVAL_MINUTE_TO_SECOND,
};
constexpr std::size_t TYPE_COUNT = sizeof(TYPES) / sizeof(TYPES[0]);

bool IsVariableLength(std::int16_t in_type)
{
    switch (in_type)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return true;
    default:
        return false;
    }
}

// Writes a real bool into the sign of the interval holder of the type; false for a type that is no interval.
template <class T> bool SetSign(Velmo::Support::SqlData& io_data, bool in_isNegative)
{
    static_cast<T*>(io_data.GetBuffer())->m_isNegative = in_isNegative;
    return true;
}

bool SetIntervalSign(std::int16_t in_type, Velmo::Support::SqlData& io_data, bool in_isNegative)
{
    using namespace Velmo::Support;
    switch (in_type)
    {
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
        return SetSign<TDWSingleFieldInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_SECOND:
        return SetSign<TDWSecondInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return SetSign<TDWYearMonthInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_DAY_TO_HOUR:
        return SetSign<TDWDayHourInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return SetSign<TDWDayMinuteInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_DAY_TO_SECOND:
        return SetSign<TDWDaySecondInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return SetSign<TDWHourMinuteInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return SetSign<TDWHourSecondInterval>(io_data, in_isNegative);
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return SetSign<TDWMinuteSecondInterval>(io_data, in_isNegative);
    default:
        return false;
    }
}

// The literal list with each quoted text replaced by Q (its quotes kept); false when a quote is left open.
bool Skeleton(const std::string& in_text, std::string& out_skeleton, std::vector<std::string>& out_hexTexts)
{
    bool isQuoted = false;
    bool isHex = false;
    std::string quoted;
    for (std::size_t i = 0; i < in_text.size(); ++i)
    {
        const char c = in_text[i];
        if (!isQuoted)
        {
            out_skeleton += c;
            if ('\'' == c)
            {
                isQuoted = true;
                isHex = (i > 0) && ('X' == in_text[i - 1]);
                quoted.clear();
            }
            continue;
        }
        if ('\'' != c)
        {
            quoted += c;
            continue;
        }
        if (((i + 1) < in_text.size()) && ('\'' == in_text[i + 1]))
        {
            quoted += c;
            ++i;
            continue;
        }
        isQuoted = false;
        out_skeleton += "Q'";
        if (isHex)
            out_hexTexts.push_back(quoted);
    }
    return !isQuoted;
}

const std::regex& LiteralShape()
{
    static const std::regex shape(
        "null|true|false|-?[0-9]+|'Q'|X'Q'|CAST\\('Q' AS CHAR\\([0-9]+\\)\\)|"
        "(DECIMAL|TINYINT|SMALLINT|INTEGER|BIGINT|REAL|FLOAT|DOUBLE|DATE|TIME|TIMESTAMP) 'Q'|"
        "INTERVAL -?'Q' (YEAR TO MONTH|DAY TO SECOND)");
    return shape;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // As the driver's start-up does: the error texts of rejected decimal texts are read in it.
    static const bool isEncodingReady = (Velmo::Support::velmo_wstring::InitializeAppCharEncoding(), true);
    (void)isEncodingReady;
    FakeParameterSets sets;
    std::size_t count = 0;
    bool hasNul = false;
    bool hasUnsigned = false;
    std::uint8_t profile = 0;
    std::size_t at = 0;
    while ((at + 3) <= in_size)
    {
        const std::int16_t type = TYPES[in_data[at] % TYPE_COUNT];
        profile = in_data[at + 1];
        std::size_t length = in_data[at + 2];
        at += 3;
        length = std::min(length, in_size - at);
        Velmo::Ravori::Testing::FakeParameter& parameter = sets.Add(type, 0 != (profile & 8));
        Velmo::Support::SqlData& data = parameter.Data();
        if (0 != (profile & 16))
        {
            parameter.SetNullValue(true);
        }
        else if (IsVariableLength(type))
        {
            Velmo::Ravori::Testing::SetBytes(data, in_data + at, static_cast<std::uint32_t>(length));
            hasNul = hasNul || (std::find(in_data + at, in_data + at + length, 0) != (in_data + at + length));
        }
        else
        {
            hasUnsigned =
                hasUnsigned || ((0 != (profile & 8)) && ((SQL_INTEGER == type) || (SQL_SMALLINT == type) ||
                                                         (SQL_TINYINT == type) || (SQL_BIGINT == type)));
            // Fixed holders take the bytes over their value, the rest zero; decimals take them as text.
            if ((SQL_NUMERIC == type) || (SQL_DECIMAL == type))
            {
                const std::string text(reinterpret_cast<const char*>(in_data + at), length);
                try
                {
                    static_cast<Velmo::Support::TDWExactNumericType*>(data.GetBuffer())
                        ->Set(text.c_str(), true);
                }
                catch (const Velmo::Support::ErrorException&)
                {
                }
            }
            else
            {
                const std::size_t size = std::min<std::size_t>(length, data.GetLength());
                std::memset(data.GetBuffer(), 0, data.GetLength());
                std::memcpy(data.GetBuffer(), in_data + at, size);
                // The holders' flags are real bools, as every converter writes them; any seconds precision.
                if (SetIntervalSign(type, data, 0 != (profile & 32)))
                    parameter.GetTypeMetadata()->SetPrecision(static_cast<std::int16_t>(profile % 10));
            }
        }
        at += length;
        ++count;
    }
    if (0 == count)
        return 0;

    std::mutex capabilitiesLock;
    Velmo::Ravori::PRConnectionSettings settings(&capabilitiesLock);
    const std::uint32_t minors[4] = {146, 153, 206, 0};
    settings.m_serverCapabilities.UpdateFromServerVersion((3 == (profile & 3)) ? 1 : 0, minors[profile & 3],
                                                          Velmo::Ravori::Community);
    std::string text;
    try
    {
        text = Velmo::Ravori::FormatParameterLiterals(sets, settings, true).GetAsUTF8();
    }
    catch (const Velmo::Support::ErrorException& exception)
    {
        const std::string key = exception.GetMessageKeyOrText().GetAsUTF8();
        if (!((hasNul && ("PRParameterNulCharacter" == key)) ||
              (hasUnsigned && ("PRParameterOutOfRange" == key))))
            std::abort();
        return 0;
    }
    catch (...)
    {
        std::abort();
    }

    std::string skeleton;
    std::vector<std::string> hexTexts;
    if (!Skeleton(text, skeleton, hexTexts))
        std::abort();
    for (const std::string& hex : hexTexts)
    {
        if (std::string::npos != hex.find_first_not_of("0123456789ABCDEF") || (0 != (hex.size() % 2)))
            std::abort();
    }
    std::size_t literals = 0;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = skeleton.find(", ", start);
        const std::string piece =
            skeleton.substr(start, (std::string::npos == comma) ? std::string::npos : comma - start);
        if (!std::regex_match(piece, LiteralShape()))
            std::abort();
        ++literals;
        if (std::string::npos == comma)
            break;
        start = comma + 2;
    }
    if (literals != count)
        std::abort();
    return 0;
}
