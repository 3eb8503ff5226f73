// The column-wise converter template over a recording functor and a recording listener: the walk over both
// layouts, the NULL and no-total rules, row numbers, null targets, zero strides, refused layouts, the
// counter-wrap refusal, the call's target length, and length cells at odd addresses.

#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace SqlToCBulkConverterTestFile
{
namespace
{
using namespace Velmo::Support;

struct Call
{
    std::string m_value;
    void* m_target;
    std::int32_t m_lengthIn;
    std::int32_t m_targetLength;
};

// Records every call. A value starting with 'N' reports length -1, 'W' posts a truncation warning, 'X'
// throws; otherwise the value's bytes are copied and its length reported.
struct RecordingFunctor
{
    std::vector<Call>* m_calls = nullptr;
    std::int32_t m_targetLength = 0;

    void operator()(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                    std::int32_t* io_length, IConversionListener& in_listener)
    {
        const std::string value(static_cast<const char*>(in_source),
                                static_cast<std::size_t>(in_sourceLength));
        m_calls->push_back({value, out_target, *io_length, m_targetLength});
        if (!value.empty() && ('X' == value[0]))
            throw std::runtime_error("functor failed");
        if (!value.empty() && ('W' == value[0]))
            in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
        if (nullptr != out_target)
            std::memcpy(out_target, value.data(), value.size());
        *io_length = (!value.empty() && ('N' == value[0])) ? -1 : in_sourceLength;
    }
};

using Converter = SqlToCBulkConverter<RecordingFunctor, 0>;

// Records the row number of every result posted.
class RecordingListener : public BulkConversionListener
{
  public:
    explicit RecordingListener(std::uint32_t in_firstRow)
        : BulkConversionListener(0, &m_counter, nullptr), m_counter(in_firstRow)
    {
    }
    void PostResult(const ConversionResult&) override { m_rows.push_back(*GetCurrentRow()); }

    std::uint32_t m_counter;
    std::vector<std::uint32_t> m_rows;
};

// The source values of a segment, NULL written as a null pointer, in either layout; lengths and values sit
// at odd addresses.
class Sources
{
  public:
    explicit Sources(const std::vector<const char*>& in_values)
    {
        constexpr std::size_t STRIDE = 11;
        m_data.assign(1 + in_values.size() * STRIDE, '\xEE');
        m_lengths.assign(1 + in_values.size() * STRIDE, '\xEE');
        for (std::size_t row = 0; row < in_values.size(); ++row)
        {
            const char* value = in_values[row];
            const std::int32_t length =
                (nullptr == value) ? BULK_SOURCE_NULL_LENGTH : static_cast<std::int32_t>(std::strlen(value));
            if (nullptr != value)
                std::memcpy(&m_data[1 + row * STRIDE], value, std::strlen(value));
            std::memcpy(&m_lengths[1 + row * STRIDE], &length, sizeof(length));
            m_pairs.push_back({&m_data[1 + row * STRIDE], length});
        }
        m_strided.m_layout = BULK_SEGMENT_STRIDED;
        m_strided.m_rowCount = static_cast<std::uint32_t>(in_values.size());
        m_strided.m_data = &m_data[1];
        m_strided.m_dataStride = STRIDE;
        m_strided.m_lengths = &m_lengths[1];
        m_strided.m_lengthStride = STRIDE;
        m_paired.m_layout = BULK_SEGMENT_PAIRS;
        m_paired.m_rowCount = m_strided.m_rowCount;
        m_paired.m_values = m_pairs.data();
    }

    const BulkSourceSegment& Get(std::uint32_t in_layout) const
    {
        return (BULK_SEGMENT_PAIRS == in_layout) ? m_paired : m_strided;
    }
    BulkSourceSegment& Strided() { return m_strided; }

  private:
    std::vector<char> m_data;
    std::vector<char> m_lengths;
    std::vector<BulkSourceValue> m_pairs;
    BulkSourceSegment m_strided;
    BulkSourceSegment m_paired;
};

// Rows of a packed row-wise binding: an 8-byte value, then the length cell at an odd offset.
class Rows
{
  public:
    static constexpr std::int64_t STRIDE = 21;
    static constexpr std::int64_t CELL = 9;

    explicit Rows(std::size_t in_rows) : m_bytes(1 + in_rows * STRIDE, '\x5A') {}

    char* Target() { return &m_bytes[1]; }
    std::int64_t* Cells() { return reinterpret_cast<std::int64_t*>(&m_bytes[1 + CELL]); }
    std::int64_t Cell(std::size_t in_row) const
    {
        return LoadValue<std::int64_t>(&m_bytes[1 + CELL + in_row * STRIDE]);
    }
    std::string Value(std::size_t in_row, std::size_t in_size) const
    {
        return std::string(&m_bytes[1 + in_row * STRIDE], in_size);
    }
    const std::vector<char>& Bytes() const { return m_bytes; }

  private:
    std::vector<char> m_bytes;
};

struct LayoutCase
{
    std::uint32_t m_layout;
    const char* m_name;
};

constexpr LayoutCase LAYOUTS[] = {{BULK_SEGMENT_STRIDED, "strided"}, {BULK_SEGMENT_PAIRS, "pairs"}};

TEST(SqlToCBulkConverterTest, ConvertsEveryRowOfBothLayouts)
{
    for (const LayoutCase& layout : LAYOUTS)
    {
        std::vector<Call> calls;
        Converter converter(RecordingFunctor{&calls, 99});
        const Sources sources({"abc", nullptr, "Nx", "Wq", ""});
        Rows rows(5);
        RecordingListener listener(7);

        EXPECT_EQ(5U, converter.Convert(sources.Get(layout.m_layout), rows.Target(), 8, Rows::STRIDE,
                                        rows.Cells(), Rows::STRIDE, listener))
            << layout.m_name;

        // Lengths: as reported, -1 for NULL, -4 for a negative report.
        const std::int64_t cells[] = {3, -1, -4, 2, 0};
        for (std::size_t row = 0; row < 5; ++row)
            EXPECT_EQ(cells[row], rows.Cell(row)) << layout.m_name << " row " << row;
        EXPECT_EQ("abc", rows.Value(0, 3));
        // The NULL row's target is untouched and its functor not called.
        EXPECT_EQ(std::string(8, '\x5A'), rows.Value(1, 8));
        ASSERT_EQ(4U, calls.size());
        EXPECT_EQ("abc", calls[0].m_value);
        EXPECT_EQ("Nx", calls[1].m_value);
        EXPECT_EQ(rows.Target() + 2 * Rows::STRIDE, calls[1].m_target);
        for (const Call& call : calls)
        {
            // Each row's length arrives preset to the call's target length, as does the functor's own.
            EXPECT_EQ(8, call.m_lengthIn);
            EXPECT_EQ(8, call.m_targetLength);
        }
        // Row numbers run on from the counter: the warning of the fourth row carries 10.
        EXPECT_EQ(std::vector<std::uint32_t>{10}, listener.m_rows);
        EXPECT_EQ(12U, listener.m_counter);
    }
}

TEST(SqlToCBulkConverterTest, ResultsCarryTheirRowNumbers)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    const Sources sources({"W1", "W2", "W3"});
    Rows rows(3);
    RecordingListener listener(7);
    converter.Convert(sources.Get(BULK_SEGMENT_STRIDED), rows.Target(), 8, Rows::STRIDE, rows.Cells(),
                      Rows::STRIDE, listener);
    EXPECT_EQ((std::vector<std::uint32_t>{7, 8, 9}), listener.m_rows);
    EXPECT_EQ(10U, listener.m_counter);
}

TEST(SqlToCBulkConverterTest, NullTargetOnlyWritesLengths)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    const Sources sources({"ab", nullptr, "cde"});
    Rows rows(3);
    RecordingListener listener(1);
    converter.Convert(sources.Get(BULK_SEGMENT_PAIRS), nullptr, 8, Rows::STRIDE, rows.Cells(), Rows::STRIDE,
                      listener);
    ASSERT_EQ(2U, calls.size());
    EXPECT_EQ(nullptr, calls[0].m_target);
    EXPECT_EQ(nullptr, calls[1].m_target);
    EXPECT_EQ(2, rows.Cell(0));
    EXPECT_EQ(-1, rows.Cell(1));
    EXPECT_EQ(3, rows.Cell(2));
    EXPECT_EQ(std::string(8, '\x5A'), rows.Value(0, 8));
}

TEST(SqlToCBulkConverterTest, ZeroStridesReuseOneSourceAndOneTarget)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    Sources sources({"first", "other", "third"});
    sources.Strided().m_dataStride = 0;
    sources.Strided().m_lengthStride = 0;
    char target[8] = {};
    std::int64_t cell = 0;
    RecordingListener listener(1);
    converter.Convert(sources.Strided(), target, 8, 0, &cell, 0, listener);
    ASSERT_EQ(3U, calls.size());
    for (const Call& call : calls)
    {
        EXPECT_EQ("first", call.m_value);
        EXPECT_EQ(target, call.m_target);
    }
    EXPECT_EQ(5, cell);
}

TEST(SqlToCBulkConverterTest, EmptySegmentWritesNothing)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    Sources sources({});
    Rows rows(1);
    RecordingListener listener(4);
    EXPECT_EQ(0U, converter.Convert(sources.Strided(), rows.Target(), 8, Rows::STRIDE, rows.Cells(),
                                    Rows::STRIDE, listener));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(4U, listener.m_counter);
    EXPECT_EQ(std::vector<char>(1 + Rows::STRIDE, '\x5A'), rows.Bytes());
}

TEST(SqlToCBulkConverterTest, RefusedLayoutsWriteNothing)
{
    struct Refusal
    {
        std::uint32_t m_layout;
        bool m_isCustom;
    };
    constexpr Refusal REFUSALS[] = {
        {0, false}, {3, false}, {0x7FFF, false}, {0x8000, true}, {0xFFFFFFFF, true}};
    for (const Refusal& refusal : REFUSALS)
    {
        std::vector<Call> calls;
        Converter converter(RecordingFunctor{&calls, 0});
        Sources sources({"ab", "cd"});
        sources.Strided().m_layout = refusal.m_layout;
        Rows rows(2);
        RecordingListener listener(1);
        const auto convert = [&]
        {
            converter.Convert(sources.Strided(), rows.Target(), 8, Rows::STRIDE, rows.Cells(), Rows::STRIDE,
                              listener);
        };
        if (refusal.m_isCustom)
            EXPECT_THROW(convert(), InvalidOperationException) << refusal.m_layout;
        else
            EXPECT_THROW(convert(), InvalidArgumentException) << refusal.m_layout;
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(1U, listener.m_counter);
        EXPECT_EQ(std::vector<char>(1 + 2 * Rows::STRIDE, '\x5A'), rows.Bytes()) << refusal.m_layout;
    }
}

TEST(SqlToCBulkConverterTest, RefusesASegmentThatWouldWrapTheRowCounter)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    const Sources sources({"ab", "cd"});
    Rows rows(2);

    // The last two numbers of the counter can still be given.
    RecordingListener last(UINT32_MAX - 2);
    EXPECT_EQ(2U, converter.Convert(sources.Get(BULK_SEGMENT_STRIDED), rows.Target(), 8, Rows::STRIDE,
                                    rows.Cells(), Rows::STRIDE, last));
    EXPECT_EQ(UINT32_MAX, last.m_counter);

    // One further and the rows could not be numbered: refused, nothing written.
    calls.clear();
    Rows untouched(2);
    RecordingListener wrapping(UINT32_MAX - 1);
    EXPECT_THROW(converter.Convert(sources.Get(BULK_SEGMENT_PAIRS), untouched.Target(), 8, Rows::STRIDE,
                                   untouched.Cells(), Rows::STRIDE, wrapping),
                 InvalidArgumentException);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(UINT32_MAX - 1, wrapping.m_counter);
    EXPECT_EQ(std::vector<char>(1 + 2 * Rows::STRIDE, '\x5A'), untouched.Bytes());
}

TEST(SqlToCBulkConverterTest, FunctorTakesTheCallsTargetLengthHeldToThirtyTwoBits)
{
    struct LengthCase
    {
        std::int64_t m_targetLength;
        std::int32_t m_functorLength;
    };
    constexpr LengthCase CASES[] = {{8, 8}, {0, 0}, {-5, 0}, {std::int64_t{1} << 40, INT32_MAX}};
    for (const LengthCase& lengthCase : CASES)
    {
        std::vector<Call> calls;
        // Built for 100 bytes: each call's length wins.
        Converter converter(RecordingFunctor{&calls, 100});
        const Sources sources({"W"});
        std::int64_t cell = 0;
        RecordingListener listener(1);
        converter.Convert(sources.Get(BULK_SEGMENT_STRIDED), nullptr, lengthCase.m_targetLength, 0, &cell, 0,
                          listener);
        ASSERT_EQ(1U, calls.size());
        EXPECT_EQ(lengthCase.m_functorLength, calls[0].m_targetLength) << lengthCase.m_targetLength;
        EXPECT_EQ(lengthCase.m_functorLength, calls[0].m_lengthIn) << lengthCase.m_targetLength;
        EXPECT_EQ(1, cell);
    }
}

TEST(SqlToCBulkConverterTest, FunctorExceptionStopsAtItsRow)
{
    std::vector<Call> calls;
    Converter converter(RecordingFunctor{&calls, 0});
    const Sources sources({"ab", "Xy", "cd"});
    Rows rows(3);
    RecordingListener listener(1);
    EXPECT_THROW(converter.Convert(sources.Get(BULK_SEGMENT_STRIDED), rows.Target(), 8, Rows::STRIDE,
                                   rows.Cells(), Rows::STRIDE, listener),
                 std::runtime_error);
    EXPECT_EQ(2, rows.Cell(0));
    // The failing row keeps the preset target length; the next row is untouched.
    EXPECT_EQ(8, rows.Cell(1));
    EXPECT_EQ(std::string(8, '\x5A'), rows.Value(2, 8));
    EXPECT_EQ(2U, listener.m_counter);
}

TEST(SqlToCBulkConverterTest, CustomLayoutLengthRule)
{
    // What a converter that knows a custom layout would leave, and what the template makes of it.
    const std::int64_t before[] = {INT32_MIN, -1, -2147483642, -2147483643, 0, 17, INT32_MIN + 1};
    const std::int64_t after[] = {-1, -4, -4, -2147483643, 0, 17, INT32_MIN + 1};
    std::vector<char> cells(1 + 7 * 9, '\0');
    for (std::size_t row = 0; row < 7; ++row)
        StoreValue<std::int64_t>(&cells[1 + row * 9], before[row]);
    EXPECT_EQ(6U, SqlToCBulkSegmentWalk::FinishCustom(6, reinterpret_cast<std::int64_t*>(&cells[1]), 9));
    for (std::size_t row = 0; row < 7; ++row)
        EXPECT_EQ((row < 6) ? after[row] : before[row], LoadValue<std::int64_t>(&cells[1 + row * 9])) << row;
}

TEST(SqlToCBulkConverterTest, AnswersThatItWritesOdbcIndicators)
{
    class Plain : public ISqlToCBulkConverter
    {
      public:
        std::uint32_t Convert(const BulkSourceSegment&, void*, std::int64_t, std::int64_t, std::int64_t*,
                              std::int64_t, BulkConversionListener&) override
        {
            return 0;
        }
    };
    std::vector<Call> calls;
    EXPECT_TRUE(Converter(RecordingFunctor{&calls, 0}).WritesODBCIndicators());
    EXPECT_FALSE(Plain().WritesODBCIndicators());
}
} // namespace
} // namespace SqlToCBulkConverterTestFile
