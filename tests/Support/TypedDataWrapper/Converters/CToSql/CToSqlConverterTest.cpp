// The single-value C-to-SQL converter frame: its preconditions, the NULL rule, the source length, the sizing
// of the target, the length the functor reports and the result handed back, over a functor that records
// its calls; then over real cells, converters whose functor keeps an object.

#include "Support/TypedDataWrapper/Converters/CToSql/CToSqlRunner.h"

#include "Support/TypedDataWrapper/Converters/KelCToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace CToSqlConverterTestFile
{
namespace
{
using namespace ConverterTest;

struct Seen
{
    int m_calls = 0;
    const void* m_source = nullptr;
    std::int32_t m_sourceLength = 0;
    std::int32_t m_lengthIn = 0;
    void* m_target = nullptr;
};

enum class Act
{
    NOTHING,
    WARN_THEN_FAIL,
    THROW,
};

// Asks for m_size bytes, reports m_written and acts as told.
struct RecordingFunctor
{
    Seen* m_seen = nullptr;
    std::uint32_t m_size = 0;
    std::int32_t m_written = 0;
    Act m_act = Act::NOTHING;

    std::uint32_t MaxTargetSize(std::int32_t) const { return m_size; }
    void operator()(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                    std::int32_t* io_targetLength, IConversionListener& in_listener)
    {
        ++m_seen->m_calls;
        m_seen->m_source = in_source;
        m_seen->m_sourceLength = in_sourceLength;
        m_seen->m_lengthIn = *io_targetLength;
        m_seen->m_target = out_target;
        *io_targetLength = m_written;
        if (Act::WARN_THEN_FAIL == m_act)
        {
            in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
            in_listener.PostResult(*ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_UNKNOWN));
        }
        else if (Act::THROW == m_act)
        {
            in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
            throw std::runtime_error("transcoding failed");
        }
    }
};

class CToSqlConverterTest : public ::testing::Test
{
  protected:
    // A parameter of a C type holding in_bytes at offset 3 of its buffer, and a fresh holder of a SQL type.
    struct Pair
    {
        AutoPtr<SqlCTypeMetadata> m_sourceMeta;
        AutoPtr<SqlTypeMetadata> m_targetMeta;
        std::vector<unsigned char> m_buffer;
        std::unique_ptr<SqlCData> m_source;
        AutoPtr<SqlData> m_target;
    };

    std::unique_ptr<Pair> MakePair(TDWType in_source, const Bytes& in_bytes, TDWType in_target,
                                   bool in_isNull = false)
    {
        auto pair = std::make_unique<Pair>();
        pair->m_sourceMeta = m_environment.MakeCMetadata(in_source);
        pair->m_targetMeta = m_environment.MakeSqlMetadata(in_target);
        pair->m_buffer.assign(3, 0);
        pair->m_buffer.insert(pair->m_buffer.end(), in_bytes.begin(), in_bytes.end());
        pair->m_source =
            std::make_unique<SqlCData>(&m_environment.GetCMetadataFactory(), pair->m_sourceMeta.Get());
        pair->m_source->SetBuffer(pair->m_buffer.data());
        pair->m_source->SetOffset(3);
        pair->m_source->SetApplicationDataLength(static_cast<std::int64_t>(in_bytes.size()));
        pair->m_source->SetNull(in_isNull);
        pair->m_target = m_environment.MakeSqlData(pair->m_targetMeta.Get(), SQL_NULL);
        return pair;
    }

    SqlToCEnvironment m_environment;
    Seen m_seen;
};

TEST_F(CToSqlConverterTest, NullSourceSetsTheTargetNullAndNothingElse)
{
    KelCToSqlConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, 10, 4, Act::NOTHING});
    std::unique_ptr<Pair> pair = MakePair(TDW_C_CHAR, {}, TDW_SQL_VARCHAR, true);
    pair->m_target->SetLength(7);
    EXPECT_TRUE(converter.Convert(*pair->m_source, *pair->m_target).IsNull());
    EXPECT_TRUE(pair->m_target->IsNull());
    EXPECT_EQ(7U, pair->m_target->GetLength());
    EXPECT_EQ(0U, pair->m_target->GetConvertedLength());
    EXPECT_EQ(0, m_seen.m_calls);
    // A null source needs no address.
    pair->m_source->SetBuffer(nullptr);
    EXPECT_TRUE(converter.Convert(*pair->m_source, *pair->m_target).IsNull());
}

TEST_F(CToSqlConverterTest, TheFunctorWritesIntoTheSizedTargetAndItsLengthIsKept)
{
    struct Step
    {
        TDWType m_target;
        std::uint32_t m_size;
        std::int32_t m_written;
        std::uint32_t m_converted;
        std::uint32_t m_length;
    };
    // A cut reported as a negated length counts as its magnitude; the reserved markers count as 0; a length
    // beyond the size leaves the target at the size; a fixed-size value keeps its size.
    for (const Step& step :
         {Step{TDW_SQL_VARCHAR, 10, 10, 10, 10}, Step{TDW_SQL_VARCHAR, 10, -5, 5, 5},
          Step{TDW_SQL_VARCHAR, 10, 3, 3, 3},
          Step{TDW_SQL_VARCHAR, 10, std::numeric_limits<std::int32_t>::min(), 0, 0},
          Step{TDW_SQL_VARCHAR, 10, -2147483643, 0, 0}, Step{TDW_SQL_VARCHAR, 10, 12, 12, 10},
          Step{TDW_SQL_VARBINARY, 0, 0, 0, 0}, Step{TDW_SQL_SBIGINT, 8, 3, 3, 8}})
    {
        m_seen = Seen();
        KelCToSqlConverter<RecordingFunctor> converter(
            RecordingFunctor{&m_seen, step.m_size, step.m_written, Act::NOTHING});
        std::unique_ptr<Pair> pair = MakePair(TDW_C_BINARY, {1, 2, 3, 4, 5}, step.m_target);
        EXPECT_TRUE(converter.Convert(*pair->m_source, *pair->m_target).IsNull());
        EXPECT_FALSE(pair->m_target->IsNull());
        EXPECT_EQ(1, m_seen.m_calls);
        EXPECT_EQ(pair->m_buffer.data() + 3, m_seen.m_source) << "the source at its offset";
        EXPECT_EQ(5, m_seen.m_sourceLength);
        EXPECT_EQ(static_cast<std::int32_t>(step.m_size), m_seen.m_lengthIn);
        EXPECT_EQ(pair->m_target->GetBuffer(), m_seen.m_target);
        EXPECT_EQ(step.m_converted, pair->m_target->GetConvertedLength()) << step.m_written;
        EXPECT_EQ(step.m_length, pair->m_target->GetLength()) << step.m_written;
    }
}

TEST_F(CToSqlConverterTest, TheLastResultPostedIsReturnedAndAThrowPassesThrough)
{
    KelCToSqlConverter<RecordingFunctor> failing(RecordingFunctor{&m_seen, 4, 4, Act::WARN_THEN_FAIL});
    std::unique_ptr<Pair> pair = MakePair(TDW_C_SLONG, {1, 0, 0, 0}, TDW_SQL_SINTEGER);
    AutoPtr<ConversionResult> result = failing.Convert(*pair->m_source, *pair->m_target);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, result->GetConversionState());

    KelCToSqlConverter<RecordingFunctor> throwing(RecordingFunctor{&m_seen, 6, 4, Act::THROW});
    pair = MakePair(TDW_C_CHAR, {'a'}, TDW_SQL_VARCHAR, false);
    pair->m_target->SetNull(true);
    EXPECT_THROW(throwing.Convert(*pair->m_source, *pair->m_target), std::runtime_error);
    EXPECT_FALSE(pair->m_target->IsNull());
    EXPECT_EQ(6U, pair->m_target->GetLength());
}

// An application length is a signed 32-bit count inside the converters: a larger one is refused with
// "InvalidStrOrBuffLen" (HY090) where it enters, and by the frame if it got in unchecked.
TEST_F(CToSqlConverterTest, LengthsAboveInt32AreRefusedWithInvalidLength)
{
    std::unique_ptr<Pair> pair = MakePair(TDW_C_BINARY, {1, 2}, TDW_SQL_VARBINARY);
    for (const std::int64_t length : {std::int64_t{-1}, std::int64_t{2147483648}, std::int64_t{1} << 40})
    {
        const TDWTest::CaughtError error =
            TDWTest::CatchError([&] { pair->m_source->SetApplicationDataLength(length); });
        EXPECT_EQ("InvalidStrOrBuffLen", error.m_key) << length;
        EXPECT_EQ(2U, pair->m_source->GetDataLength()) << "unchanged";
    }
    pair->m_source->SetApplicationDataLength(2147483647);
    EXPECT_EQ(2147483647U, pair->m_source->GetDataLength());

    KelCToSqlConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, 4, 4, Act::NOTHING});
    pair->m_source->SetDataLength(2147483648U);
    const TDWTest::CaughtError error =
        TDWTest::CatchError([&] { converter.Convert(*pair->m_source, *pair->m_target); });
    EXPECT_EQ("InvalidStrOrBuffLen", error.m_key);
    EXPECT_EQ(0, m_seen.m_calls);
}

TEST_F(CToSqlConverterTest, BrokenPreconditionsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KelCToSqlConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, 4, 4, Act::NOTHING});
    std::unique_ptr<Pair> pair = MakePair(TDW_C_SLONG, {1, 0, 0, 0}, TDW_SQL_SINTEGER);
    SqlCData noSourceMetadata(&m_environment.GetCMetadataFactory(), static_cast<SqlCTypeMetadata*>(nullptr));
    EXPECT_DEATH(converter.Convert(noSourceMetadata, *pair->m_target),
                 "Assertion Failed: in_source.GetMetadata\\(\\)");
    pair->m_source->SetBuffer(nullptr);
    pair->m_source->SetOffset(0);
    EXPECT_DEATH(converter.Convert(*pair->m_source, *pair->m_target),
                 "Assertion Failed: in_source.IsNull\\(\\) \\|\\| in_source.GetBufferAtOffset\\(\\)");
}

// Converters whose functor makes an object on its first conversion release it, used or not.
TEST_F(CToSqlConverterTest, ConvertersThatKeepAnObjectReleaseIt)
{
    CToSqlRunner runner(m_environment);
    for (const Case& c : {Case{TDW_C_CHAR, "INTERVAL '5' DAY", TDW_SQL_INTERVAL_DAY, 0, {}},
                          Case{TDW_C_WCHAR, "INTERVAL '5' DAY", TDW_SQL_INTERVAL_DAY, 0, {}},
                          Case{TDW_C_WCHAR, "abc", TDW_SQL_VARCHAR, 0, {}}})
    {
        AutoPtr<SqlCTypeMetadata> sourceMeta;
        AutoPtr<SqlTypeMetadata> targetMeta;
        runner.MakeMetadata(c, sourceMeta, targetMeta);
        const Bytes bytes = EncodeValue(c.m_source, c.m_value, sourceMeta->GetEncoding());
        Bytes buffer = bytes;
        SqlCData source(&m_environment.GetCMetadataFactory(), sourceMeta.Get());
        source.SetBuffer(buffer.data());
        source.SetApplicationDataLength(static_cast<std::int64_t>(buffer.size()));
        AutoPtr<SqlData> target = m_environment.MakeSqlData(targetMeta.Get(), SQL_NULL);
        VelmoTest::FakeWarningListener warnings;
        AutoPtr<ICToSqlConverter> unused =
            m_environment.GetConverterFactory().CreateNewCToSqlConverter(source, *target, &warnings);
        AutoPtr<ICToSqlConverter> used =
            m_environment.GetConverterFactory().CreateNewCToSqlConverter(source, *target, &warnings);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(used->Convert(source, *target).IsNull()) << NameOf(c.m_source);
    }
}
} // namespace
} // namespace CToSqlConverterTestFile
