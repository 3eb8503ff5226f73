// Every C-to-SQL functor cell, on values at the edges of its source type and with column lengths and
// precisions around what they need: each call writes only inside the size the functor asked for, reads only
// the source bytes it was given, and reports a length within that size.

#include "FunctorTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctorInputs.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace CToSqlFunctorCellsTestFile
{
namespace
{
using namespace FunctorTest;
using Bytes = std::vector<unsigned char>;

template <class T> Bytes BytesOf(T in_value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &in_value, sizeof(T));
    return bytes;
}

Bytes TextOf(const std::string& in_text)
{
    return Bytes(in_text.begin(), in_text.end());
}

// ASCII text as UTF-16LE code units.
Bytes WideTextOf(const std::string& in_text)
{
    Bytes bytes;
    for (const char c : in_text)
    {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
    }
    return bytes;
}

Bytes NumericStructOf(std::uint64_t in_magnitude, bool in_isPositive)
{
    SQL_NUMERIC_STRUCT value{};
    value.precision = 38;
    value.sign = in_isPositive ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        value.val[i] = static_cast<SQLCHAR>(in_magnitude >> (8 * i));
    return BytesOf(value);
}

SQL_INTERVAL_STRUCT IntervalOf(std::int16_t in_sign, std::uint32_t in_leading, std::uint32_t in_rest)
{
    SQL_INTERVAL_STRUCT value{};
    value.interval_sign = in_sign;
    value.intval.day_second = {in_leading, in_rest, in_rest, in_rest, in_rest};
    return value;
}

// Source values of a C type at the edges of what it holds.
std::vector<Bytes> ProbesOf(TDWType in_source)
{
    const std::vector<std::string> texts = {"",
                                            " 42 ",
                                            "-1.5e3",
                                            "0x1A2B",
                                            "AB CD",
                                            "ABC",
                                            "nan",
                                            "-INFINITY",
                                            "2024-02-29 10:11:12.123456789",
                                            "12:30:45",
                                            "INTERVAL '-1 02:03:04.5' DAY TO SECOND",
                                            "1 02:03:04.5678",
                                            "{guid '3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3'}",
                                            "123456789012345678901234567890.123456789"};
    std::vector<Bytes> probes;
    switch (in_source)
    {
    case TDW_C_CHAR:
        for (const std::string& text : texts)
            probes.push_back(TextOf(text));
        return probes;
    case TDW_C_WCHAR:
        for (const std::string& text : texts)
            probes.push_back(WideTextOf(text));
        probes.push_back({0xAC, 0x20, 0x31, 0x00});
        return probes;
    case TDW_C_BINARY:
        for (std::size_t size : {0, 1, 2, 4, 6, 8, 10, 12, 16, 19, 20, 24, 67, 68, 69})
            probes.push_back(Bytes(size, 0x01));
        probes.push_back(Bytes(68, 0xFF));
        return probes;
    case TDW_C_BIT:
        return {BytesOf(std::uint8_t{0}), BytesOf(std::uint8_t{1}), BytesOf(std::uint8_t{2}),
                BytesOf(std::uint8_t{255})};
    case TDW_C_NUMERIC:
        return {NumericStructOf(0, true), NumericStructOf(12340, true), NumericStructOf(5, false),
                NumericStructOf(std::numeric_limits<std::uint64_t>::max(), false)};
    case TDW_C_FLOAT:
        for (const float value :
             {0.0F, -0.5F, 3.9F, -12345.678F, 1e20F, 2.675F, std::numeric_limits<float>::max(),
              std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::quiet_NaN()})
            probes.push_back(BytesOf(value));
        return probes;
    case TDW_C_DOUBLE:
        for (const double value :
             {0.0, -0.5, 3.9, -12345.678, 1.5e20, 2.675, -std::numeric_limits<double>::max(),
              std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(),
              std::numeric_limits<double>::quiet_NaN(), 1e300})
            probes.push_back(BytesOf(value));
        return probes;
    case TDW_C_TYPE_DATE:
        return {BytesOf(SQL_DATE_STRUCT{2024, 2, 29}), BytesOf(SQL_DATE_STRUCT{-9999, 12, 31}),
                BytesOf(SQL_DATE_STRUCT{2023, 2, 29}), BytesOf(SQL_DATE_STRUCT{0, 0, 0})};
    case TDW_C_TYPE_TIME:
        return {BytesOf(SQL_TIME_STRUCT{23, 59, 59}), BytesOf(SQL_TIME_STRUCT{25, 61, 99})};
    case TDW_C_TYPE_TIMESTAMP:
        return {BytesOf(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 10, 11, 12, 123456789}),
                BytesOf(SQL_TIMESTAMP_STRUCT{-9999, 12, 31, 23, 59, 61, 999999999}),
                BytesOf(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 0, 0, 0, 0}),
                BytesOf(SQL_TIMESTAMP_STRUCT{2023, 2, 29, 24, 0, 0, 1000000000})};
    case TDW_C_GUID:
        return {Bytes(16, 0xA5), Bytes(16, 0x00)};
    default:
        break;
    }
    if (INTERVAL_TYPE_INVALID != IntervalKindOfType(in_source))
    {
        // Zero, in range, at the leading field's largest value, and every field at its 32-bit end.
        return {BytesOf(IntervalOf(0, 0, 0)), BytesOf(IntervalOf(1, 12, 5)),
                BytesOf(IntervalOf(1, 999999999, 59)), BytesOf(IntervalOf(0, 4294967295U, 4294967295U))};
    }
    // The integers: their extremes, zero, one and minus one, as the type's bytes.
    // Set before the lookup: GCC 12 at -O2 cannot see that a true answer has written it.
    CIntegerKind kind = CIntegerKind::INT8;
    EXPECT_TRUE(IntegerKindOfType(in_source, kind));
    const int size = SizeOf(kind);
    const bool isSigned = 0 == (static_cast<int>(kind) % 2);
    const std::uint64_t ones = (8 == size) ? ~std::uint64_t{0} : ((std::uint64_t{1} << (8 * size)) - 1);
    const std::uint64_t minimum = isSigned ? (std::uint64_t{1} << (8 * size - 1)) : 0;
    for (const std::uint64_t bits :
         {std::uint64_t{0}, std::uint64_t{1}, ones, minimum, minimum - 1, std::uint64_t{100}})
    {
        Bytes bytes(static_cast<std::size_t>(size));
        std::memcpy(bytes.data(), &bits, bytes.size());
        probes.push_back(bytes);
    }
    return probes;
}

std::string DescribeInputs(const CToSqlFunctorInputs& in_inputs)
{
    return std::to_string(in_inputs.m_sourceType) + " -> " + std::to_string(in_inputs.m_targetType) +
           " length " + std::to_string(in_inputs.m_targetLength) + " precision " +
           std::to_string(in_inputs.m_targetPrecision) + " scale " + std::to_string(in_inputs.m_sourceScale);
}

// One call of a functor family on a source into a target of exactly the size it asks for.
using CellRun = void (*)(const CToSqlFunctorInputs&, const Bytes&);

template <class F> void RunCell(const CToSqlFunctorInputs& in_inputs, const Bytes& in_source)
{
    F functor = F::Make(in_inputs);
    // The source in a block of its exact size, so that a read past it fails under AddressSanitizer.
    std::unique_ptr<unsigned char[]> source(new unsigned char[in_source.size()]);
    if (!in_source.empty())
        std::memcpy(source.get(), in_source.data(), in_source.size());
    const std::int32_t sourceLength = static_cast<std::int32_t>(in_source.size());
    const std::uint32_t size = functor.MaxTargetSize(sourceLength);
    ASSERT_LT(size, 1U << 20) << DescribeInputs(in_inputs);
    GuardedTarget target(size);
    RecordingListener listener;
    std::int32_t length = static_cast<std::int32_t>(size);
    functor(source.get(), sourceLength, target.Data(), &length, listener);
    EXPECT_TRUE(target.GuardsIntact()) << DescribeInputs(in_inputs) << " size " << size;
    EXPECT_LE(NormalizeConvertedLength(length), size) << DescribeInputs(in_inputs);
}

template <TDWType C, TDWType S> constexpr CellRun RunOf()
{
    if constexpr (HasCToSqlFunctor<C, S>)
        return &RunCell<CToSqlFunctor<C, S>>;
    else
        return nullptr;
}

struct Cell
{
    TDWType m_source;
    TDWType m_target;
    CellRun m_run;
};

template <TDWType C, int... Offsets> std::vector<Cell> CellsOf(std::integer_sequence<int, Offsets...>)
{
    return {Cell{C, static_cast<TDWType>(TDW_SQL_CHAR + Offsets),
                 RunOf<C, static_cast<TDWType>(TDW_SQL_CHAR + Offsets)>()}...};
}

template <TDWType... Cs> std::vector<Cell> AllCells()
{
    std::vector<Cell> cells;
    (
        [&]
        {
            const std::vector<Cell> row =
                CellsOf<Cs>(std::make_integer_sequence<int, TDW_SQL_GUID - TDW_SQL_CHAR + 1>());
            cells.insert(cells.end(), row.begin(), row.end());
        }(),
        ...);
    return cells;
}

class CToSqlFunctorCellsTest : public PlatformFixture
{
};

TEST_F(CToSqlFunctorCellsTest, NoCellWritesOutsideTheSizeItAskedFor)
{
    const std::vector<Cell> cells =
        AllCells<TDW_C_CHAR, TDW_C_BIT, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_NUMERIC, TDW_C_STINYINT,
                 TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SBIGINT, TDW_C_UBIGINT, TDW_C_SSHORT, TDW_C_USHORT,
                 TDW_C_SHORT, TDW_C_SLONG, TDW_C_ULONG, TDW_C_LONG, TDW_C_FLOAT, TDW_C_DOUBLE,
                 TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP, TDW_C_INTERVAL_MONTH,
                 TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_HOUR,
                 TDW_C_INTERVAL_MINUTE, TDW_C_INTERVAL_SECOND, TDW_C_INTERVAL_DAY_TO_HOUR,
                 TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_MINUTE,
                 TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_GUID>();
    int withFunctor = 0;
    for (const Cell& cell : cells)
    {
        if (nullptr == cell.m_run)
            continue;
        ++withFunctor;
        for (const Bytes& probe : ProbesOf(cell.m_source))
        {
            // Column lengths (or leading precisions) from none to ample, precisions and scales at and beyond
            // their ends.
            for (const std::uint32_t length : {0U, 1U, 2U, 3U, 5U, 9U, 20U, 137U})
            {
                for (const std::int16_t precision :
                     {std::int16_t{0}, std::int16_t{2}, std::int16_t{9}, std::int16_t{38}})
                {
                    for (const std::int16_t scale : {std::int16_t{0}, std::int16_t{3}, std::int16_t{-4}})
                    {
                        CToSqlFunctorInputs inputs;
                        inputs.m_sourceType = cell.m_source;
                        inputs.m_targetType = cell.m_target;
                        inputs.m_sourceEncoding = (TDW_C_WCHAR == cell.m_source) ? ENC_UTF16_LE : ENC_UTF8;
                        inputs.m_targetEncoding =
                            IsWideSqlCharacterType(cell.m_target) ? ENC_UTF16_LE : ENC_UTF8;
                        inputs.m_sourceScale = scale;
                        inputs.m_sourcePrecision = precision;
                        inputs.m_sourceLeadingPrecision = length;
                        inputs.m_targetLength = length;
                        inputs.m_targetPrecision = precision;
                        inputs.m_targetScale = scale;
                        cell.m_run(inputs, probe);
                    }
                }
            }
        }
    }
    // The character-to-character cells are chosen by encoding and have no functor of their own.
    EXPECT_EQ(789 - 12, withFunctor);
}

// The character-to-character functors, copying and transcoding, with and without a column limit.
TEST_F(CToSqlFunctorCellsTest, TextIntoCharacterColumnsStaysWithinItsSize)
{
    struct Encodings
    {
        EncodingType m_source;
        EncodingType m_target;
        CellRun m_run;
    };
    const Encodings pairs[] = {
        {ENC_UTF8, ENC_UTF8, &RunCell<CToSqlIdentEncodingFunctor<1>>},
        {ENC_UTF16_LE, ENC_UTF16_LE, &RunCell<CToSqlIdentEncodingFunctor<2>>},
        {ENC_UTF32_LE, ENC_UTF32_LE, &RunCell<CToSqlIdentEncodingFunctor<4>>},
        {ENC_UTF8, ENC_UTF16_LE, &RunCell<CToSqlDiffEncodingFunctor>},
        {ENC_UTF16_LE, ENC_UTF8, &RunCell<CToSqlDiffEncodingFunctor>},
        {ENC_UTF16_LE, ENC_UTF32_BE, &RunCell<CToSqlDiffEncodingFunctor>},
    };
    const std::vector<Bytes> texts = {TextOf(""),
                                      TextOf("abc"),
                                      TextOf("Gr\xC3\xBC\xC3\x9F"
                                             "e 0123456789"),
                                      WideTextOf("ten chars!"),
                                      Bytes{0x3D, 0xD8, 0x00, 0xDE},
                                      Bytes(41, 'x')};
    for (const Encodings& pair : pairs)
    {
        for (const Bytes& text : texts)
        {
            for (const std::uint32_t length : {0U, 1U, 2U, 3U, 10U, 11U, 100U})
            {
                CToSqlFunctorInputs inputs;
                inputs.m_sourceType = TDW_C_CHAR;
                inputs.m_targetType = TDW_SQL_VARCHAR;
                inputs.m_sourceEncoding = pair.m_source;
                inputs.m_targetEncoding = pair.m_target;
                inputs.m_targetLength = length;
                pair.m_run(inputs, text);
            }
        }
    }
}

// An interval re-expressed in a finer leading field is worked out in 64 bits: at most 4294967295 units are
// stored, one more is an overflow that stores 0 (a leading precision of 10 lets the bound itself decide).
TEST_F(CToSqlFunctorCellsTest, LeadingFieldsCountedInAFinerUnitStopAt32Bits)
{
    struct Case
    {
        IntervalTypeCode m_source;
        std::uint32_t m_leading;
        std::uint32_t m_next;
        IntervalTypeCode m_target;
        std::uint32_t m_stored;
        const char* m_results;
    };
    const Case cases[] = {
        {INTERVAL_TYPE_DAY, 49710, 0, INTERVAL_TYPE_SECOND, 4294944000U, ""},
        {INTERVAL_TYPE_DAY, 49711, 0, INTERVAL_TYPE_SECOND, 0, "IntervalFieldOverflow:2"},
        {INTERVAL_TYPE_DAY_TO_HOUR, 49710, 6, INTERVAL_TYPE_SECOND, 4294965600U, ""},
        {INTERVAL_TYPE_DAY_TO_HOUR, 49710, 7, INTERVAL_TYPE_SECOND, 0, "IntervalFieldOverflow:2"},
        {INTERVAL_TYPE_HOUR, 1193046, 0, INTERVAL_TYPE_SECOND, 4294965600U, ""},
        {INTERVAL_TYPE_HOUR, 1193047, 0, INTERVAL_TYPE_SECOND, 0, "IntervalFieldOverflow:2"},
        {INTERVAL_TYPE_MINUTE, 71582788, 0, INTERVAL_TYPE_SECOND, 4294967280U, ""},
        {INTERVAL_TYPE_MINUTE, 71582789, 0, INTERVAL_TYPE_SECOND, 0, "IntervalFieldOverflow:2"},
        {INTERVAL_TYPE_YEAR, 357913941, 0, INTERVAL_TYPE_MONTH, 4294967292U, ""},
        {INTERVAL_TYPE_YEAR_TO_MONTH, 357913941, 4, INTERVAL_TYPE_MONTH, 0, "IntervalFieldOverflow:2"},
    };
    for (const Case& test : cases)
    {
        IntervalValue value;
        const int first = std::countr_zero(GetIntervalKind(test.m_source).m_fields);
        value.m_fields[first] = test.m_leading;
        value.m_fields[first + 1] = test.m_next;
        CIntervalToIntervalState state;
        state.m_targetLeadingPrecision = 10;
        unsigned char target[24];
        std::int32_t length = 0;
        RecordingListener listener;
        CToSqlConversion::ConvertCIntervalToSqlInterval(value, test.m_source, test.m_target, state, target,
                                                        &length, listener);
        const int targetFirst = std::countr_zero(GetIntervalKind(test.m_target).m_fields);
        EXPECT_EQ(test.m_stored, LoadIntervalValue(target, test.m_target).m_fields[targetFirst])
            << test.m_leading << " " << test.m_next;
        EXPECT_EQ(test.m_results, listener.Joined()) << test.m_leading << " " << test.m_next;
    }
}
} // namespace

// A kind code that names no interval kind is refused where it enters each interval kernel (the process ends)
// instead of indexing the value's fields with it.
TEST_F(CToSqlFunctorCellsTest, IntervalKernelsRefuseAKindThatIsNoInterval)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Below the first kind, and just past the last.
    const IntervalTypeCode notIntervals[] = {INTERVAL_TYPE_INVALID, static_cast<IntervalTypeCode>(13)};
    for (const IntervalTypeCode kind : notIntervals)
    {
        const std::string refusal = "Not an interval kind: " + std::to_string(static_cast<int>(kind));
        IntervalValue value;
        unsigned char target[64];
        std::int32_t length = 0;
        RecordingListener listener;
        CIntervalTextState textState;
        textState.m_text.m_maxTargetSize = sizeof(target);
        EXPECT_DEATH(
            CToSqlConversion::ConvertCIntervalToSqlText(value, kind, textState, target, &length, listener),
            refusal);
        NumberToSqlState numberState;
        EXPECT_DEATH(CToSqlConversion::ConvertCIntervalToSqlNumber(value, kind, TDW_SQL_SINTEGER, numberState,
                                                                   target, &length, listener),
                     refusal);
        CIntervalToIntervalState intervalState;
        EXPECT_DEATH(CToSqlConversion::ConvertCIntervalToSqlInterval(
                         value, kind, INTERVAL_TYPE_DAY, intervalState, target, &length, listener),
                     refusal);
        EXPECT_DEATH(CToSqlConversion::ConvertCIntervalToSqlInterval(
                         value, INTERVAL_TYPE_DAY, kind, intervalState, target, &length, listener),
                     refusal);
    }
    // A functor made for a source type that is no interval.
    CToSqlFunctorInputs inputs;
    inputs.m_sourceType = TDW_C_SLONG;
    inputs.m_targetType = TDW_SQL_VARCHAR;
    inputs.m_targetLength = 20;
    EXPECT_DEATH(CIntervalToSqlTextFunctor::Make(inputs), "Not an interval kind: -1");
}
} // namespace CToSqlFunctorCellsTestFile
