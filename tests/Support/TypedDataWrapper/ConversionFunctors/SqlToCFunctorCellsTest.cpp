// Every cell of the SQL-to-C table: the cells that have a functor are those of the support matrix, and every
// functor, on values of its source type, writes nothing outside the buffer it was given and nothing at all
// without one.

#include "FunctorTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"

#include <cmath>
#include <limits>
#include <utility>

namespace SqlToCFunctorCellsTestFile
{
namespace
{
using namespace FunctorTest;

// The support matrix of the SQL-to-C table, written from its description and independent of the
// selection: the C types each source converts to.
bool IsMatrixCell(TDWType in_source, TDWType in_target)
{
    const int c = in_target;
    const bool any = (c >= TDW_C_CHAR) && (c <= TDW_C_GUID);
    const bool numberTargets = any && (TDW_C_TYPE_DATE != c) && (TDW_C_TYPE_TIME != c) &&
                               (TDW_C_TYPE_TIMESTAMP != c) && (TDW_C_GUID != c);
    const bool integer = (c >= TDW_C_STINYINT) && (c <= TDW_C_LONG);
    const bool dayTime = (TDW_C_INTERVAL_DAY == c) || (TDW_C_INTERVAL_DAY_TO_HOUR == c) ||
                         (TDW_C_INTERVAL_DAY_TO_MINUTE == c) || (TDW_C_INTERVAL_DAY_TO_SECOND == c) ||
                         (TDW_C_INTERVAL_HOUR == c) || (TDW_C_INTERVAL_HOUR_TO_MINUTE == c) ||
                         (TDW_C_INTERVAL_HOUR_TO_SECOND == c) || (TDW_C_INTERVAL_MINUTE == c) ||
                         (TDW_C_INTERVAL_MINUTE_TO_SECOND == c) || (TDW_C_INTERVAL_SECOND == c);
    const bool yearMonth =
        (TDW_C_INTERVAL_MONTH == c) || (TDW_C_INTERVAL_YEAR == c) || (TDW_C_INTERVAL_YEAR_TO_MONTH == c);
    const bool text = (TDW_C_CHAR == c) || (TDW_C_WCHAR == c) || (TDW_C_BINARY == c);
    switch (in_source)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_LONGVARCHAR:
        return any;
    case TDW_SQL_VARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return any && (TDW_C_LONG != c);
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return text;
    case TDW_SQL_SINTEGER:
        return numberTargets && (TDW_C_INTERVAL_MINUTE_TO_SECOND != c);
    case TDW_SQL_TYPE_DATE:
        return text || (TDW_C_TYPE_DATE == c) || (TDW_C_TYPE_TIMESTAMP == c);
    case TDW_SQL_TYPE_TIME:
        return text || (TDW_C_TYPE_TIME == c) || (TDW_C_TYPE_TIMESTAMP == c);
    case TDW_SQL_TYPE_TIMESTAMP:
        return text || (TDW_C_TYPE_DATE == c) || (TDW_C_TYPE_TIME == c) || (TDW_C_TYPE_TIMESTAMP == c);
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_SECOND:
        return text || (TDW_C_NUMERIC == c) || integer || dayTime;
    case TDW_SQL_INTERVAL_MINUTE:
        return (text || (TDW_C_NUMERIC == c) || integer || dayTime) && (TDW_C_TINYINT != c);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return text || dayTime;
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return text || (TDW_C_NUMERIC == c) || integer || yearMonth;
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return text || yearMonth;
    case TDW_SQL_GUID:
        return text || (TDW_C_GUID == c);
    case TDW_SQL_NOTYPE:
    case TDW_SQL_CUSTOM:
        return false;
    default:
        // BIT, NUMERIC, DECIMAL, the other integers, REAL, FLOAT and DOUBLE.
        return numberTargets;
    }
}

bool IsCharacterToCharacter(TDWType in_source, TDWType in_target)
{
    return (in_source >= TDW_SQL_CHAR) && (in_source <= TDW_SQL_WLONGVARCHAR) &&
           ((TDW_C_CHAR == in_target) || (TDW_C_WCHAR == in_target));
}

// Values of each source type: ordinary, extreme and invalid ones, as the value holders keep them.
struct Sample
{
    std::vector<unsigned char> m_bytes;
    std::int32_t m_length;
};

template <class T> Sample Of(const T& in_value)
{
    Sample sample{std::vector<unsigned char>(sizeof(T)), static_cast<std::int32_t>(sizeof(T))};
    std::memcpy(sample.m_bytes.data(), &in_value, sizeof(T));
    return sample;
}

Sample Text(const std::string& in_text, bool in_wide)
{
    Sample sample;
    // The value holders never hand out a null pointer, not even for an empty value.
    sample.m_bytes.reserve(1);
    for (char c : in_text)
    {
        sample.m_bytes.push_back(static_cast<unsigned char>(c));
        if (in_wide)
            sample.m_bytes.push_back(0);
    }
    sample.m_length = static_cast<std::int32_t>(sample.m_bytes.size());
    return sample;
}

template <class T> std::vector<Sample> IntegerSamples()
{
    return {Of(std::numeric_limits<T>::min()),
            Of(std::numeric_limits<T>::max()),
            Of(T{0}),
            Of(static_cast<T>(1)),
            Of(static_cast<T>(-1)),
            Of(static_cast<T>(100))};
}

std::vector<Sample> IntervalSamples(std::int32_t in_size)
{
    // Fields of 1 to 5 (the fraction included), all fields at their maximum, and an invalid all-ones value,
    // each positive and negative.
    std::vector<Sample> samples;
    for (const std::uint32_t fill : {0U, 999999999U, 4294967295U})
    {
        for (const bool negative : {false, true})
        {
            Sample sample{std::vector<unsigned char>(static_cast<std::size_t>(in_size), 0), in_size};
            for (std::int32_t word = 0; word + 1 < in_size / 4; ++word)
            {
                const std::uint32_t value = (0 == fill) ? static_cast<std::uint32_t>(word + 1) : fill;
                std::memcpy(sample.m_bytes.data() + 4 * word, &value, 4);
            }
            sample.m_bytes[static_cast<std::size_t>(in_size - 4)] = negative ? 1 : 0;
            samples.push_back(sample);
        }
    }
    return samples;
}

std::vector<Sample> SamplesOf(TDWType in_source)
{
    switch (in_source)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    {
        const bool wide = in_source >= TDW_SQL_WCHAR;
        std::vector<Sample> samples;
        for (const char* text :
             {"12", "-1.5e3", "2024-02-29 10:11:12.123456789", "1 02:03:04.5", "INTERVAL '-5' DAY",
              "{guid '00112233-4455-6677-8899-AABBCCDDEEFF'}", " ", "x", ""})
        {
            samples.push_back(Text(text, wide));
        }
        return samples;
    }
    case TDW_SQL_BIT:
        return {Of(std::uint8_t{0}), Of(std::uint8_t{1}), Of(std::uint8_t{2})};
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return {Text(std::string("\x0A\xFF\x00\x7F", 4), false), Text("", false)};
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return {Of(TDWExactNumericType("-123.456", 8, true)), Of(TDWExactNumericType("0.00", 4, true)),
                Of(TDWExactNumericType("99999999999999999999999999999999999999999", 41, true)),
                Of(TDWExactNumericType("1E+40", 5, true)), Of(TDWExactNumericType("-0.0000001", 10, true))};
    case TDW_SQL_STINYINT:
        return IntegerSamples<std::int8_t>();
    case TDW_SQL_UTINYINT:
        return IntegerSamples<std::uint8_t>();
    case TDW_SQL_SSMALLINT:
        return IntegerSamples<std::int16_t>();
    case TDW_SQL_USMALLINT:
        return IntegerSamples<std::uint16_t>();
    case TDW_SQL_SINTEGER:
        return IntegerSamples<std::int32_t>();
    case TDW_SQL_UINTEGER:
        return IntegerSamples<std::uint32_t>();
    case TDW_SQL_SBIGINT:
        return IntegerSamples<std::int64_t>();
    case TDW_SQL_UBIGINT:
        return IntegerSamples<std::uint64_t>();
    case TDW_SQL_REAL:
        return {Of(1234.5678f),
                Of(-0.5f),
                Of(std::numeric_limits<float>::quiet_NaN()),
                Of(-std::numeric_limits<float>::infinity()),
                Of(1.5e-8f),
                Of(3e38f)};
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return {Of(1234.5678),
                Of(-0.5),
                Of(std::numeric_limits<double>::quiet_NaN()),
                Of(std::numeric_limits<double>::infinity()),
                Of(-1e20),
                Of(1e-300),
                Of(1e300)};
    case TDW_SQL_TYPE_DATE:
        return {Of(TDWDate(2024, 2, 29)), Of(TDWDate(-44, 3, 15)), Of(TDWDate(2023, 2, 29))};
    case TDW_SQL_TYPE_TIME:
        return {Of(TDWTime(13, 45, 30, 500000000)), Of(TDWTime(0, 0, 0, 0)), Of(TDWTime(25, 0, 0, 0))};
    case TDW_SQL_TYPE_TIMESTAMP:
        return {Of(TDWTimestamp(2024, 1, 2, 3, 4, 5, 123456789)), Of(TDWTimestamp(-44, 3, 15, 0, 0, 0, 0)),
                Of(TDWTimestamp(32767, 65535, 65535, 65535, 65535, 65535, 4294967295U))};
    case TDW_SQL_GUID:
    {
        TDWGuid guid;
        guid.Set("00112233-4455-6677-8899-AABBCCDDEEFF", 36, true);
        return {Of(guid), Of(TDWGuid())};
    }
    case TDW_SQL_NOTYPE:
    case TDW_SQL_CUSTOM:
        return {};
    default:
        return IntervalSamples(IntervalImageSize(IntervalKindOfType(in_source)));
    }
}

constexpr std::int32_t CAPACITIES[] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  11, 12,
                                       16, 19, 20, 21, 24, 28, 37, 40, 74, 100};

// The size of a fixed-size C type, which is always the buffer it gets; 0 for text and binary targets.
constexpr std::int32_t FixedSizeOf(TDWType in_target)
{
    switch (in_target)
    {
    case TDW_C_CHAR:
    case TDW_C_WCHAR:
    case TDW_C_BINARY:
        return 0;
    case TDW_C_BIT:
    case TDW_C_STINYINT:
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return 1;
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
    case TDW_C_SHORT:
        return 2;
    case TDW_C_SLONG:
    case TDW_C_ULONG:
    case TDW_C_LONG:
    case TDW_C_FLOAT:
        return 4;
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
    case TDW_C_DOUBLE:
        return 8;
    case TDW_C_NUMERIC:
        return 19;
    case TDW_C_TYPE_DATE:
    case TDW_C_TYPE_TIME:
        return 6;
    case TDW_C_TYPE_TIMESTAMP:
    case TDW_C_GUID:
        return 16;
    default:
        return 28;
    }
}

struct CellCount
{
    int m_cells = 0;
};

// The cell has a functor exactly when the matrix has it and it is not character to character. Outside the
// template: the assertion is compiled once, not once per cell.
void ExpectFunctorOfCell(int in_source, int in_target, bool in_hasFunctor)
{
    const TDWType source = static_cast<TDWType>(in_source);
    const TDWType target = static_cast<TDWType>(in_target);
    EXPECT_EQ(IsMatrixCell(source, target) && !IsCharacterToCharacter(source, target), in_hasFunctor)
        << "cell " << in_source << " -> " << in_target;
}

// The functor of a cell made for a capacity and run on a sample into a buffer of that capacity, and without
// a buffer.
template <TDWType S, TDWType C> void RunCellOn(const Sample& in_sample, std::int32_t in_capacity)
{
    auto functor = SqlToCFunctor<S, C>::Make(MakeInputs(in_capacity, 6, 2, 9, 3, 2));
    GuardedTarget buffer(static_cast<std::size_t>(in_capacity));
    RunInto(functor, buffer, in_sample.m_bytes.data(), in_sample.m_length, in_capacity);
    GuardedTarget untouched(0);
    RunInto(functor, untouched, in_sample.m_bytes.data(), in_sample.m_length, in_capacity, true);
}

// Every sample at every capacity, outside the template; a fixed-size target always gets a buffer of its size.
void SweepSamples(const std::vector<Sample>& in_samples, std::int32_t in_fixedSize,
                  void (*in_run)(const Sample&, std::int32_t))
{
    for (const Sample& sample : in_samples)
    {
        for (const std::int32_t capacity : CAPACITIES)
        {
            if ((0 != in_fixedSize) && (capacity != in_fixedSize))
                continue;
            in_run(sample, capacity);
        }
    }
}

template <int S, int C> void SweepCell(const std::vector<Sample>& in_samples, CellCount& io_count)
{
    constexpr TDWType source = static_cast<TDWType>(S);
    constexpr TDWType target = static_cast<TDWType>(C);
    constexpr bool hasFunctor = HasSqlToCFunctor<source, target>;
    ExpectFunctorOfCell(S, C, hasFunctor);
    if constexpr (hasFunctor)
    {
        ++io_count.m_cells;
        SweepSamples(in_samples, FixedSizeOf(target), &RunCellOn<source, target>);
    }
}

template <int S, int... Cs> void SweepRow(std::integer_sequence<int, Cs...>, CellCount& io_count)
{
    const std::vector<Sample> samples = SamplesOf(static_cast<TDWType>(S));
    (SweepCell<S, Cs>(samples, io_count), ...);
}

template <int... Ss> void SweepTable(std::integer_sequence<int, Ss...>, CellCount& io_count)
{
    (SweepRow<TDW_SQL_CHAR + Ss>(std::make_integer_sequence<int, TDW_C_CUSTOM + 1>(), io_count), ...);
}

class SqlToCFunctorCellsTest : public PlatformFixture
{
};

TEST_F(SqlToCFunctorCellsTest, EveryMatrixCellHasAFunctorThatStaysInsideItsBuffer)
{
    CellCount count;
    SweepTable(std::make_integer_sequence<int, TDW_SQL_CUSTOM - TDW_SQL_CHAR + 1>(), count);
    // The matrix's 887 cells, less the 12 character-to-character cells whose functor the builder chooses.
    EXPECT_EQ(875, count.m_cells);
}

// The character-to-character functors that the builder chooses, on narrow and wide text.
TEST_F(SqlToCFunctorCellsTest, CharacterToCharacterFunctorsStayInsideTheirBuffers)
{
    const std::vector<Sample> samples = {Text("grüße €", false), Text("abc", true), Text("", false)};
    for (const Sample& sample : samples)
    {
        for (const std::int32_t capacity : CAPACITIES)
        {
            SqlToCFunctorInputs inputs = MakeInputs(capacity);
            inputs.m_sourceEncoding = ENC_UTF8;
            auto copy1 = CharToCharIdentEncCvtFunctor<1>::Make(inputs);
            auto copy2 = CharToCharIdentEncCvtFunctor<2>::Make(inputs);
            auto copy4 = CharToCharIdentEncCvtFunctor<4>::Make(inputs);
            auto transcode = CharToFromWCharCvtFunctor::Make(inputs);
            for (const bool nullTarget : {false, true})
            {
                GuardedTarget b1(static_cast<std::size_t>(capacity));
                RunInto(copy1, b1, sample.m_bytes.data(), sample.m_length, capacity, nullTarget);
                GuardedTarget b2(static_cast<std::size_t>(capacity));
                RunInto(copy2, b2, sample.m_bytes.data(), sample.m_length, capacity, nullTarget);
                GuardedTarget b4(static_cast<std::size_t>(capacity));
                RunInto(copy4, b4, sample.m_bytes.data(), sample.m_length, capacity, nullTarget);
                GuardedTarget bt(static_cast<std::size_t>(capacity));
                RunInto(transcode, bt, sample.m_bytes.data(), sample.m_length, capacity, nullTarget);
            }
        }
    }
}
} // namespace
} // namespace SqlToCFunctorCellsTestFile
