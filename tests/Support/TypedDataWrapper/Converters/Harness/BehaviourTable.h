#pragma once
// Behaviour tables of the converters, in either direction (SQL to C, C to SQL): one row per case written from
// the descriptions (source and its metadata, value, target, buffer length, settings, and the SQLSTATE,
// length and value expected), aliases of type families expanded here, and a check that every cell the
// factory offers for the table's sources has a row.
//
// A runner of one direction provides:
//   Outcome Run(const Case&, bool in_render)      one conversion between guard bytes; without in_render the
//                                                 target need not be rendered (the guard-byte sweep)
//   std::vector<TDWType> OfferedTargets(TDWType)  the targets of a source that have a cell
//   std::int64_t SizeOf(TDWType)                  the size of a fixed-size target type

#include "Support/TypedDataWrapper/Converters/Harness/ConverterTypes.h"
#include "Support/TypedDataWrapper/Converters/Harness/ValueText.h"

#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ConverterTest
{
// A buffer length that stands for no buffer at all (the target's buffer is not valid).
inline constexpr std::int32_t NO_BUFFER = std::numeric_limits<std::int32_t>::min();
// An expected length that says the converter leaves the target's length as it was (a NULL value).
inline constexpr std::int64_t NOT_WRITTEN = std::numeric_limits<std::int64_t>::min();
// An expected length that is the target type's own size (rows over several fixed-size types).
inline constexpr std::int64_t TYPE_SIZE = std::numeric_limits<std::int64_t>::min() + 1;
// The value of a row that is NULL.
inline constexpr const char* SQL_NULL = nullptr;

struct BehaviourRow
{
    const char* m_source; // a type name or an alias
    const char* m_value;  // the source value in the text form of ValueText.h, or SQL_NULL
    const char* m_target; // a type name or an alias
    std::int32_t m_bufferLength;
    const char* m_setup; // metadata and settings tokens (ParseSetup)
    const char* m_state; // "" for none, "22003" or with the result's kind "22003:2", "throw" for an exception
    std::int64_t m_length;  // the length the target receives
    const char* m_expected; // the target's value as text ("-" untouched; "hex:..." the first bytes; "*" any)
};

// Metadata and settings of one case, from space-separated tokens:
//   tp=N ts=N tlp=N   target precision, scale, interval leading precision
//   sp=N slp=N        source precision, length or interval leading precision
//   ss=N              source scale (a C source: C NUMERIC, or a small integer read with a scale)
//   senc=E tenc=E     source and target encodings (UTF8, UTF16LE, UTF16BE, UTF32LE, UTF32BE, LATIN1)
//   lz tz pad tsz tmz the connection's settings that are on: keep a number's leading zero, truncate a
//                     zero number, pad an interval's leading field, keep a zero timestamp fraction, keep a
//                     zero time fraction
//   ovr ovr:lz ...    an override of the settings, all off but those named
//   build=N           the converter is built for a buffer length N, then converts with the row's
struct Setup
{
    std::optional<std::int16_t> m_targetPrecision;
    std::optional<std::int16_t> m_targetScale;
    std::optional<std::int32_t> m_targetLeadingPrecision;
    std::optional<std::int16_t> m_sourcePrecision;
    std::optional<std::int16_t> m_sourceScale;
    std::optional<std::uint32_t> m_sourceLength;
    std::optional<EncodingType> m_sourceEncoding;
    std::optional<EncodingType> m_targetEncoding;
    std::set<std::string> m_settings;
    bool m_hasOverride = false;
    std::set<std::string> m_overrideSettings;
    std::optional<std::int32_t> m_buildLength;
};

inline EncodingType EncodingNamed(const std::string& in_name)
{
    static const std::map<std::string, EncodingType> NAMES = {
        {"UTF8", Velmo::Support::ENC_UTF8},        {"UTF16LE", Velmo::Support::ENC_UTF16_LE},
        {"UTF16BE", Velmo::Support::ENC_UTF16_BE}, {"UTF32LE", Velmo::Support::ENC_UTF32_LE},
        {"UTF32BE", Velmo::Support::ENC_UTF32_BE}, {"LATIN1", Velmo::Support::ENC_LATIN1}};
    const auto found = NAMES.find(in_name);
    if (NAMES.end() == found)
        throw std::invalid_argument("unknown encoding " + in_name);
    return found->second;
}

inline Setup ParseSetup(std::string_view in_tokens)
{
    static const std::set<std::string> SETTINGS = {"lz", "tz", "pad", "tsz", "tmz"};
    Setup setup;
    for (const std::string& token : SplitWords(in_tokens))
    {
        const std::size_t equals = token.find('=');
        const std::string key = token.substr(0, equals);
        const std::string value = (std::string::npos == equals) ? "" : token.substr(equals + 1);
        if ("tp" == key)
            setup.m_targetPrecision = static_cast<std::int16_t>(std::stoi(value));
        else if ("ts" == key)
            setup.m_targetScale = static_cast<std::int16_t>(std::stoi(value));
        else if ("tlp" == key)
            setup.m_targetLeadingPrecision = std::stoi(value);
        else if ("sp" == key)
            setup.m_sourcePrecision = static_cast<std::int16_t>(std::stoi(value));
        else if ("ss" == key)
            setup.m_sourceScale = static_cast<std::int16_t>(std::stoi(value));
        else if ("slp" == key)
            setup.m_sourceLength = static_cast<std::uint32_t>(std::stoul(value));
        else if ("senc" == key)
            setup.m_sourceEncoding = EncodingNamed(value);
        else if ("tenc" == key)
            setup.m_targetEncoding = EncodingNamed(value);
        else if ("build" == key)
            setup.m_buildLength = std::stoi(value);
        else if (SETTINGS.count(token))
            setup.m_settings.insert(token);
        else if ("ovr" == token)
            setup.m_hasOverride = true;
        else if ((0 == token.rfind("ovr:", 0)) && SETTINGS.count(token.substr(4)))
        {
            setup.m_hasOverride = true;
            setup.m_overrideSettings.insert(token.substr(4));
        }
        else
            throw std::invalid_argument("unknown setup token " + token);
    }
    return setup;
}

// One conversion of a row, after aliases are expanded.
struct Case
{
    TDWType m_source;
    const char* m_value;
    TDWType m_target;
    std::int32_t m_bufferLength;
    Setup m_setup;
};

// What a conversion left.
struct Outcome
{
    std::string m_state; // as a row writes it, "" for none
    std::int64_t m_length = NOT_WRITTEN;
    bool m_isNull = false;
    std::string m_value;  // the target rendered (RenderValue), or the hex of its first bytes
    std::string m_hex;    // every byte of the target's buffer, in hexadecimal
    std::string m_damage; // "" when nothing outside the given buffer changed
};

// "22003:2": the SQLSTATE the ODBC layer posts for the result, and the kind the result carries.
inline std::string DescribeResult(const Velmo::Support::ConversionResult& in_result)
{
    using namespace Velmo::Support;
    const ConversionState state = in_result.GetConversionState();
    const std::string sqlState =
        (CONV_NUMERIC_OUT_OF_RANGE == state)
            ? std::string("22003")
            : std::string(
                  SQLState(ConversionResult::MapConversionStateToDiagState(state).m_diagState).GetState());
    switch (state)
    {
    case CONV_NUMERIC_OUT_OF_RANGE:
    case CONV_INTERVAL_FIELD_OVERFLOW:
        return sqlState + ":" + std::to_string(static_cast<int>(in_result.GetOverflowInfo()));
    case CONV_FRACTIONAL_TRUNC:
        return sqlState + ":" + std::to_string(static_cast<int>(in_result.GetFractionalTruncationInfo()));
    default:
        return sqlState;
    }
}

// A row's expected state matches a result with any kind when it names none.
inline bool StateMatches(const std::string& in_expected, const std::string& in_actual)
{
    if (std::string::npos != in_expected.find(':'))
        return in_expected == in_actual;
    return in_expected == in_actual.substr(0, in_actual.find(':'));
}

// Runs every row of a table, each source and target alias expanded; a pair without a cell is skipped, but
// every row must reach at least one cell. Returns the cells the rows reached.
template <class Runner>
std::set<std::pair<TDWType, TDWType>> RunBehaviourTable(Runner& io_runner,
                                                        std::span<const BehaviourRow> in_rows)
{
    std::set<std::pair<TDWType, TDWType>> reached;
    for (const BehaviourRow& row : in_rows)
    {
        const std::string where = std::string(row.m_source) + " " + (row.m_value ? row.m_value : "NULL") +
                                  " -> " + row.m_target + " in " +
                                  (NO_BUFFER == row.m_bufferLength ? std::string("no buffer")
                                                                   : std::to_string(row.m_bufferLength)) +
                                  " [" + row.m_setup + "]";
        bool any = false;
        for (const TDWType source : ExpandTypeName(row.m_source))
        {
            const std::vector<TDWType> offered = io_runner.OfferedTargets(source);
            for (const TDWType target : ExpandTypeName(row.m_target))
            {
                // C DEFAULT is looked up as the source's default C type, for a source that has cells.
                if ((offered.end() == std::find(offered.begin(), offered.end(), target)) &&
                    ((Velmo::Support::TDW_C_DEFAULT != target) || offered.empty()))
                    continue;
                any = true;
                reached.insert({source, target});
                const std::string cell = NameOf(source) + " -> " + NameOf(target) + ": " + where;
                const Outcome outcome = io_runner.Run(
                    Case{source, row.m_value, target, row.m_bufferLength, ParseSetup(row.m_setup)});
                EXPECT_TRUE(StateMatches(row.m_state, outcome.m_state))
                    << cell << "\n  state " << outcome.m_state << ", expected " << row.m_state;
                EXPECT_EQ((TYPE_SIZE == row.m_length) ? io_runner.SizeOf(target) : row.m_length,
                          outcome.m_length)
                    << cell;
                const std::string expected = row.m_expected;
                if (0 == expected.rfind("hex:", 0))
                {
                    EXPECT_EQ(expected.substr(4), outcome.m_hex.substr(0, expected.size() - 4)) << cell;
                }
                else if ("*" != expected)
                {
                    EXPECT_EQ(expected, outcome.m_value) << cell << "\n  bytes " << outcome.m_hex;
                }
                EXPECT_EQ("", outcome.m_damage) << cell;
            }
        }
        EXPECT_TRUE(any) << "no cell for the row " << where;
    }
    return reached;
}

// Every cell that the factory offers for the sources is reached by some row.
template <class Runner>
void ExpectEveryOfferedCellHasARow(Runner& io_runner, const std::set<std::pair<TDWType, TDWType>>& in_reached,
                                   std::string_view in_sources)
{
    for (const std::string& name : SplitWords(in_sources))
    {
        for (const TDWType source : ExpandTypeName(name))
        {
            for (const TDWType target : io_runner.OfferedTargets(source))
                EXPECT_TRUE(in_reached.count({source, target}))
                    << "no row for " << NameOf(source) << " -> " << NameOf(target);
        }
    }
}
} // namespace ConverterTest
