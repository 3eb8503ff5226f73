// The single-value converter frame: its preconditions, the NULL rule, what the functor is handed and what
// comes back, over a functor that records its calls; then over real cells, the life of converters whose
// functor keeps an object.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCRunner.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace SqlToCConverterTestFile
{
namespace
{
using namespace ConverterTest;

// What the recording functor was handed at its last call.
struct Seen
{
    int m_calls = 0;
    std::int32_t m_lengthIn = 0;
    const void* m_target = nullptr;
    std::int32_t m_sourceLength = 0;
};

enum class Act
{
    NOTHING,
    WARN_THEN_FAIL,
    THROW,
};

struct RecordingFunctor
{
    Seen* m_seen = nullptr;
    Act m_act = Act::NOTHING;

    void operator()(const void*, std::int32_t in_sourceLength, void* out_target,
                    std::int32_t* io_targetLength, IConversionListener& in_listener)
    {
        ++m_seen->m_calls;
        m_seen->m_lengthIn = *io_targetLength;
        m_seen->m_target = out_target;
        m_seen->m_sourceLength = in_sourceLength;
        *io_targetLength = 7;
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

class SqlToCConverterTest : public ::testing::Test
{
  protected:
    // An INTEGER value and a C SLONG or C CHAR target over a 16-byte buffer.
    struct Pair
    {
        AutoPtr<SqlTypeMetadata> m_sourceMeta;
        AutoPtr<SqlData> m_source;
        AutoPtr<SqlCTypeMetadata> m_targetMeta;
        std::unique_ptr<SqlCData> m_target;
        unsigned char m_buffer[16] = {};
    };

    std::unique_ptr<Pair> MakePair(const char* in_value, TDWType in_target)
    {
        auto pair = std::make_unique<Pair>();
        pair->m_sourceMeta = m_environment.MakeSqlMetadata(TDW_SQL_SINTEGER);
        pair->m_source = m_environment.MakeSqlData(pair->m_sourceMeta.Get(), in_value);
        pair->m_targetMeta = m_environment.MakeCMetadata(in_target);
        pair->m_targetMeta->SetOctetLength(3);
        pair->m_target =
            std::make_unique<SqlCData>(&m_environment.GetCMetadataFactory(), pair->m_targetMeta.Get());
        pair->m_target->SetBuffer(pair->m_buffer);
        pair->m_target->SetOutputLength(-99);
        return pair;
    }

    SqlToCEnvironment m_environment;
    Seen m_seen;
};

TEST_F(SqlToCConverterTest, NullSourceSetsTheNullFlagAndCallsNothing)
{
    std::unique_ptr<Pair> pair = MakePair(SQL_NULL, TDW_C_SLONG);
    KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::WARN_THEN_FAIL});
    EXPECT_TRUE(converter.Convert(*pair->m_source, *pair->m_target).IsNull());
    EXPECT_TRUE(pair->m_target->IsNull());
    EXPECT_EQ(0, m_seen.m_calls);
    EXPECT_EQ(-99, pair->m_target->GetOutputLength());
}

TEST_F(SqlToCConverterTest, ValueClearsANullFlagAndHandsTheFunctorTheTargetLength)
{
    // Fixed-length C types take their size whatever octet length they carry; the others the octet length.
    for (const auto& [type, expected] : {std::pair{TDW_C_SLONG, 4}, std::pair{TDW_C_CHAR, 3}})
    {
        std::unique_ptr<Pair> pair = MakePair("42", type);
        pair->m_target->SetNull(true);
        KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::NOTHING});
        EXPECT_TRUE(converter.Convert(*pair->m_source, *pair->m_target).IsNull());
        EXPECT_FALSE(pair->m_target->IsNull());
        EXPECT_EQ(expected, m_seen.m_lengthIn) << NameOf(type);
        EXPECT_EQ(pair->m_buffer, m_seen.m_target);
        EXPECT_EQ(4, m_seen.m_sourceLength);
        EXPECT_EQ(7, pair->m_target->GetOutputLength());
    }
}

TEST_F(SqlToCConverterTest, TargetWithoutBufferGetsNoneAndStillItsLength)
{
    std::unique_ptr<Pair> pair = MakePair("42", TDW_C_CHAR);
    pair->m_target->SetBufferValid(false);
    KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::NOTHING});
    converter.Convert(*pair->m_source, *pair->m_target);
    EXPECT_EQ(nullptr, m_seen.m_target);
    EXPECT_EQ(7, pair->m_target->GetOutputLength());
}

TEST_F(SqlToCConverterTest, OnlyTheLastPostedResultComesBack)
{
    std::unique_ptr<Pair> pair = MakePair("42", TDW_C_SLONG);
    KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::WARN_THEN_FAIL});
    AutoPtr<ConversionResult> result = converter.Convert(*pair->m_source, *pair->m_target);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ("22003:2", DescribeResult(*result));
}

TEST_F(SqlToCConverterTest, ThrowingFunctorLeavesTheLengthAndNoResult)
{
    std::unique_ptr<Pair> pair = MakePair("42", TDW_C_SLONG);
    pair->m_target->SetNull(true);
    KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::THROW});
    EXPECT_THROW(converter.Convert(*pair->m_source, *pair->m_target), std::runtime_error);
    EXPECT_EQ(-99, pair->m_target->GetOutputLength());
    EXPECT_FALSE(pair->m_target->IsNull());
}

TEST_F(SqlToCConverterTest, BrokenPreconditionsStopTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KelSqlToCConverter<RecordingFunctor> converter(RecordingFunctor{&m_seen, Act::NOTHING});
    // A buffer said to be valid but missing stops even a NULL value.
    std::unique_ptr<Pair> pair = MakePair(SQL_NULL, TDW_C_SLONG);
    pair->m_target->SetBuffer(nullptr);
    EXPECT_DEATH(converter.Convert(*pair->m_source, *pair->m_target),
                 "Assertion Failed: !in_target.IsBufferValid\\(\\) \\|\\| in_target.GetBufferAtOffset\\(\\)");
    pair = MakePair("1", TDW_C_SLONG);
    SqlCData noMetadata(&m_environment.GetCMetadataFactory(), static_cast<SqlCTypeMetadata*>(nullptr));
    noMetadata.SetBuffer(pair->m_buffer);
    EXPECT_DEATH(converter.Convert(*pair->m_source, noMetadata), "Assertion Failed: targetMeta");
}

// Converters whose functor makes an object on its first conversion release it, used or not.
TEST_F(SqlToCConverterTest, ConvertersThatKeepAnObjectReleaseIt)
{
    SqlToCRunner runner(m_environment);
    for (const Case& c : {Case{TDW_SQL_CHAR, "INTERVAL '5' DAY", TDW_C_INTERVAL_DAY, 28, {}},
                          Case{TDW_SQL_WVARCHAR, "INTERVAL '5' DAY", TDW_C_INTERVAL_DAY, 28, {}},
                          Case{TDW_SQL_WCHAR, "abc", TDW_C_CHAR, 8, {}}})
    {
        AutoPtr<SqlTypeMetadata> sourceMeta;
        AutoPtr<SqlCTypeMetadata> targetMeta;
        runner.MakeMetadata(c, sourceMeta, targetMeta);
        targetMeta->SetOctetLength(c.m_bufferLength);
        AutoPtr<SqlData> source = m_environment.MakeSqlData(sourceMeta.Get(), c.m_value);
        SqlCData target(&m_environment.GetCMetadataFactory(), targetMeta.Get());
        unsigned char buffer[32];
        target.SetBuffer(buffer);
        VelmoTest::FakeWarningListener warnings;
        AutoPtr<ISqlToCConverter> unused =
            m_environment.GetConverterFactory().CreateNewSqlToCConverter(*source, target, &warnings);
        AutoPtr<ISqlToCConverter> used =
            m_environment.GetConverterFactory().CreateNewSqlToCConverter(*source, target, &warnings);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(used->Convert(*source, target).IsNull()) << NameOf(c.m_source);
    }
}

// Built for one buffer length, a converter writes into the buffer of each call: a second SQLGetData with a
// smaller buffer must not receive the text the first buffer had room for.
TEST_F(SqlToCConverterTest, EachConversionTakesTheBufferLengthOfItsCall)
{
    SqlToCRunner runner(m_environment);
    static constexpr BehaviourRow ROWS[] = {
        {"SQL_SINTEGER", "-2147483648", "C_CHAR", 8, "build=100", "22003:2", 8, "-"},
        {"SQL_SINTEGER", "-2147483648", "C_WCHAR", 8, "build=100", "22003:2", 22, ""},
        {"SQL_SBIGINT", "123456789", "C_BINARY", 7, "build=100", "22003:2", 7, "-"},
        {"SQL_DECIMAL", "12345.678", "C_CHAR", 8, "build=100", "01004", 9, "12345.6"},
        {"SQL_TYPE_DATE", "2024-02-29", "C_CHAR", 8, "build=100", "22003:2", 10, "-"},
        {"SQL_TYPE_DATE", "2024-02-29", "C_BINARY", 5, "build=100", "22003:2", 5, "-"},
        {"SQL_INTERVAL_DAY", "-100", "C_CHAR", 3, "build=100", "22003:2", 4, "-"},
        {"SQL_INTERVAL_DAY_TO_SECOND", "1 2 3 4 0", "C_WCHAR", 8, "build=100", "22003:2", 34, "-"},
        {"SQL_GUID", "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3", "C_CHAR", 8, "build=100", "22003:2", 8, "-"},
        {"SQL_GUID", "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3", "C_WCHAR", 8, "build=100", "22003:2", 8, "-"},
        {"SQL_CHAR", "abcdefghij", "C_CHAR", 8, "build=100", "01004", 10, "abcdefg"},
        {"SQL_VARBINARY", "0102030405060708090A", "C_BINARY", 8, "build=100", "01004", 10,
         "0102030405060708"},
        {"SQL_VARBINARY", "0102030405060708090A", "C_CHAR", 8, "build=100", "01004", 20, "010203"},
    };
    RunBehaviourTable(runner, ROWS);
}
} // namespace
} // namespace SqlToCConverterTestFile
