#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/FakeConversionSettings.h"
#include "Support/TypedDataWrapper/SqlTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace SqlTypeMetadataTestFile
{
using namespace Velmo::Support;

namespace
{
std::string KeyOf(SupportErrorType in_error)
{
    return GetSupportErrorRecord(in_error).m_messageKey;
}

constexpr EncodingType NARROW = ENC_UTF8;
constexpr EncodingType WIDE = ENC_UTF16_LE;

// The defaults of every standard SQL type, written out from the type documentation. Sizes are what the
// metadata reports for its own default length (computed or stored alike).
struct Expected
{
    std::int16_t sqlType;
    bool isUnsignedArg;
    std::int32_t tdw;
    const char* typeName;
    const char* localTypeName;
    const char* createParams;
    const char* prefix;
    const char* suffix;
    std::uint32_t columnSize;
    std::uint32_t displaySize;
    std::int32_t octetLength;
    std::int16_t precision;
    std::int16_t scale;
    std::uint32_t length;
    std::int32_t radix;
    bool isUnsigned;
    std::uint32_t flags;
    bool wide;
    std::uint32_t alignment;
    std::int16_t verboseType;
    std::int16_t intervalCode;
};

constexpr std::uint32_t CH = TYPE_FLAG_CHARACTER;
constexpr std::uint32_t WC = TYPE_FLAG_WIDE_CHARACTER;
constexpr std::uint32_t BI = TYPE_FLAG_BINARY;
constexpr std::uint32_t LO = TYPE_FLAG_LONG_DATA;
constexpr std::uint32_t EX = TYPE_FLAG_EXACT_NUMERIC;
constexpr std::uint32_t IN = TYPE_FLAG_INTEGER;
constexpr std::uint32_t AP = TYPE_FLAG_APPROXIMATE_NUMERIC;
constexpr std::uint32_t DT = TYPE_FLAG_DATETIME;
constexpr std::uint32_t FR = TYPE_FLAG_FRACTIONAL_SECONDS;
constexpr std::uint32_t IV = TYPE_FLAG_INTERVAL;

// clang-format off
const Expected EXPECTED[] = {
    // sql, unsigned arg, TDW, type name, local name, create params, prefix, suffix, column, display, octet,
    // precision, scale, length, radix, unsigned, flags, wide, alignment, verbose, interval code
    {1, false, 39, "CHAR", "CHAR", "length", "'", "'", 1, 1, 0, 1, 0, 1, 0, true, CH, false, 1, 1, 0},
    {12, false, 40, "VARCHAR", "VARCHAR", "length", "'", "'", 1, 1, 0, 1, 0, 1, 0, true, CH, false, 1, 12, 0},
    {-1, false, 41, "LONGVARCHAR", "LONGVARCHAR", "length", "'", "'", 1, 1, 0, 1, 0, 1, 0, true, CH | LO, false, 1, -1, 0},
    {-8, false, 42, "WCHAR", "WCHAR", "max length", "'", "'", 0, 0, 0, 0, 0, 0, 0, true, WC, true, 2, -8, 0},
    {-9, false, 43, "WVARCHAR", "WVARCHAR", "length", "'", "'", 0, 0, 0, 0, 0, 0, 0, true, WC, true, 2, -9, 0},
    {-10, false, 44, "WLONGVARCHAR", "WLONGVARCHAR", "length", "'", "'", 0, 0, 0, 0, 0, 0, 0, true, WC | LO, true, 2, -10, 0},
    {-7, false, 45, "BIT", "BIT", "", "", "", 1, 1, 1, 1, 0, 1, 0, true, 0, false, 1, -7, 0},
    {-2, false, 46, "BINARY", "BINARY", "length", "0x", "", 1, 2, 0, 1, 0, 1, 0, true, BI, false, 1, -2, 0},
    {-3, false, 47, "VARBINARY", "VARBINARY", "length", "0x", "", 1, 2, 0, 1, 0, 1, 0, true, BI, false, 1, -3, 0},
    {-4, false, 48, "LONGVARBINARY", "LONGVARBINARY", "length", "0x", "", 1, 2, 0, 1, 0, 1, 0, true, BI | LO, false, 1, -4, 0},
    {2, false, 49, "NUMERIC", "NUMERIC", "precision,scale", "", "", 38, 40, 40, 38, 0, 38, 10, false, EX, false, 4, 2, 0},
    {3, false, 50, "DECIMAL", "DECIMAL", "precision,scale", "", "", 38, 136, 136, 38, 0, 38, 10, false, EX, false, 4, 3, 0},
    {-6, false, 51, "TINYINT", "STINYINT", "", "", "", 3, 4, 1, 3, 0, 3, 10, false, IN, false, 1, -6, 0},
    {-6, true, 52, "TINYINT", "UTINYINT", "", "", "", 3, 3, 1, 3, 0, 3, 10, true, IN, false, 1, -6, 0},
    {5, false, 53, "SMALLINT", "SSMALLINT", "", "", "", 5, 6, 2, 5, 0, 5, 10, false, IN, false, 2, 5, 0},
    {5, true, 54, "SMALLINT", "USMALLINT", "", "", "", 5, 5, 2, 5, 0, 5, 10, true, IN, false, 2, 5, 0},
    {4, false, 55, "INTEGER", "SINTEGER", "", "", "", 10, 11, 4, 10, 0, 10, 10, false, IN, false, 4, 4, 0},
    {4, true, 56, "INTEGER", "UINTEGER", "", "", "", 10, 10, 4, 10, 0, 10, 10, true, IN, false, 4, 4, 0},
    {-5, false, 57, "BIGINT", "SBIGINT", "", "", "", 19, 20, 20, 19, 0, 19, 10, false, IN, false, 8, -5, 0},
    {-5, true, 58, "BIGINT", "UBIGINT", "", "", "", 20, 20, 20, 20, 0, 19, 10, true, IN, false, 8, -5, 0},
    {7, false, 59, "REAL", "REAL", "", "", "", 7, 15, 4, 24, 0, 14, 2, false, AP, false, 4, 7, 0},
    {6, false, 60, "FLOAT", "FLOAT", "", "", "", 15, 24, 8, 53, 0, 24, 2, false, AP, false, 8, 6, 0},
    {8, false, 61, "DOUBLE", "DOUBLE", "", "", "", 15, 24, 8, 53, 0, 24, 2, false, AP, false, 8, 8, 0},
    {9, false, 62, "DATE", "DATE", "", "'", "'", 10, 12, 6, 0, 0, 10, 0, true, DT, false, 2, 9, 1},
    {91, false, 62, "TYPE_DATE", "TYPE_DATE", "", "'", "'", 10, 12, 6, 0, 0, 10, 0, true, DT, false, 2, 9, 1},
    {10, false, 63, "TIME", "TIME", "", "'", "'", 8, 8, 6, 0, 0, 8, 0, true, DT | FR, false, 2, 9, 2},
    {92, false, 63, "TYPE_TIME", "TYPE_TIME", "", "'", "'", 8, 8, 6, 0, 0, 8, 0, true, DT | FR, false, 2, 9, 2},
    {11, false, 64, "TIMESTAMP", "TIMESTAMP", "", "'", "'", 26, 28, 16, 6, 0, 26, 0, true, DT | FR, false, 4, 9, 3},
    {93, false, 64, "TYPE_TIMESTAMP", "TYPE_TIMESTAMP", "", "'", "'", 26, 28, 16, 6, 0, 26, 0, true, DT | FR, false, 4, 9, 3},
    {-11, false, 78, "GUID", "GUID", "", "", "", 36, 36, 16, 16, 0, 36, 0, true, 0, false, 4, -11, 0},
    {101, false, 76, "INTERVAL_YEAR", "INTERVAL_YEAR", "precision", "", "", 2, 3, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 1},
    {102, false, 74, "INTERVAL_MONTH", "INTERVAL_MONTH", "precision", "", "", 2, 3, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 2},
    {103, false, 65, "INTERVAL_DAY", "INTERVAL_DAY", "precision", "", "", 2, 3, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 3},
    {104, false, 69, "INTERVAL_HOUR", "INTERVAL_HOUR", "precision", "", "", 2, 3, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 4},
    {105, false, 72, "INTERVAL_MINUTE", "INTERVAL_MINUTE", "precision", "", "", 2, 3, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 5},
    {106, false, 75, "INTERVAL_SECOND", "INTERVAL_SECOND", "precision", "", "", 9, 10, 34, 6, 0, 2, 0, true, IV, false, 4, 10, 6},
    {107, false, 77, "INTERVAL_YEAR_TO_MONTH", "INTERVAL_YEAR_TO_MONTH", "precision", "", "", 5, 6, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 7},
    {108, false, 66, "INTERVAL_DAY_TO_HOUR", "INTERVAL_DAY_TO_HOUR", "precision", "", "", 5, 6, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 8},
    {109, false, 67, "INTERVAL_DAY_TO_MINUTE", "INTERVAL_DAY_TO_MINUTE", "precision", "", "", 8, 9, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 9},
    {110, false, 68, "INTERVAL_DAY_TO_SECOND", "INTERVAL_DAY_TO_SECOND", "precision", "", "", 18, 19, 34, 6, 0, 2, 0, true, IV, false, 4, 10, 10},
    {111, false, 70, "INTERVAL_HOUR_TO_MINUTE", "INTERVAL_HOUR_TO_MINUTE", "precision", "", "", 5, 6, 34, 0, 0, 2, 0, true, IV, false, 4, 10, 11},
    {112, false, 71, "INTERVAL_HOUR_TO_SECOND", "INTERVAL_HOUR_TO_SECOND", "precision", "", "", 15, 16, 34, 6, 0, 2, 0, true, IV, false, 4, 10, 12},
    {113, false, 73, "INTERVAL_MINUTE_TO_SECOND", "INTERVAL_MINUTE_TO_SECOND", "precision", "", "", 12, 13, 34, 6, 0, 2, 0, true, IV, false, 4, 10, 13},
    {0, false, 79, "", "", "", "", "", 0, 0, 0, 1, 0, 1, 0, true, 0, false, 8, 0, 0},
};
// clang-format on

class SqlTypeMetadataTest : public ::testing::Test
{
  protected:
    SqlTypeMetadataTest() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    AutoPtr<SqlTypeMetadata> Make(std::int16_t in_sqlType, bool in_isUnsigned = false,
                                  TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership);
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory{NARROW, WIDE};
};
} // namespace

TEST_F(SqlTypeMetadataTest, EveryStandardTypeHasItsDefaults)
{
    for (const Expected& e : EXPECTED)
    {
        SCOPED_TRACE(std::to_string(e.sqlType) + (e.isUnsignedArg ? " unsigned" : ""));
        const AutoPtr<SqlTypeMetadata> m = Make(e.sqlType, e.isUnsignedArg);
        EXPECT_EQ(m->GetSqlType(), e.sqlType);
        EXPECT_EQ(m->GetTDWType(), e.tdw);
        EXPECT_EQ(m->GetTypeName().GetAsUTF8(), e.typeName);
        EXPECT_EQ(m->GetLocalTypeName().GetAsUTF8(), e.localTypeName);
        EXPECT_EQ(m->GetCreateParams().GetAsUTF8(), e.createParams);
        EXPECT_EQ(m->GetLiteralPrefix().GetAsUTF8(), e.prefix);
        EXPECT_EQ(m->GetLiteralSuffix().GetAsUTF8(), e.suffix);
        EXPECT_EQ(m->GetColumnSize(m->GetLengthOrIntervalPrecision()), e.columnSize);
        EXPECT_EQ(m->GetDisplaySize(m->GetLengthOrIntervalPrecision()), e.displaySize);
        EXPECT_EQ(m->GetOctetLength(), e.octetLength);
        EXPECT_EQ(m->GetPrecision(), e.precision);
        EXPECT_EQ(m->GetScale(), e.scale);
        EXPECT_EQ(m->GetLengthOrIntervalPrecision(), e.length);
        EXPECT_EQ(m->GetNumPrecRadix(), e.radix);
        EXPECT_EQ(m->IsUnsigned(), e.isUnsigned);
        EXPECT_EQ(static_cast<std::uint32_t>(m->GetTypeFlags()), e.flags);
        EXPECT_EQ(m->GetEncoding(), e.wide ? WIDE : NARROW);
        EXPECT_EQ(m->IsUnicode(), e.wide);
        EXPECT_EQ(m->GetAlignment(), e.alignment);
        EXPECT_EQ(m->GetVerboseType(), e.verboseType);
        EXPECT_EQ(m->GetIntervalCode(), e.intervalCode);
        EXPECT_FALSE(m->IsFixedPrecScale());
        EXPECT_EQ(m->GetCustomTypeId(), 0);
        EXPECT_EQ(m->GetTypeCategory(), 1);
        EXPECT_EQ(m->GetDataSourceType(), 0);
        EXPECT_EQ(m->GetFactory(), &m_factory);
        EXPECT_NO_THROW(m->CheckValidity());
    }
}

TEST_F(SqlTypeMetadataTest, TheDefaultsTableHasNoTypeTheTestsMiss)
{
    std::set<std::int16_t> expected;
    for (const Expected& e : EXPECTED)
        expected.insert(e.sqlType);
    for (const SqlTypeDefaults::Row& row : SqlTypeDefaults::ROWS)
        EXPECT_TRUE(expected.count(row.sqlType)) << row.sqlType;
    EXPECT_EQ(expected.size(), SqlTypeDefaults::ROWS.size() + 1); // + the unknown type 0
}

TEST_F(SqlTypeMetadataTest, BufferOwnershipIsGivenOnlyToCharacterAndBinaryTypes)
{
    for (const Expected& e : EXPECTED)
    {
        const AutoPtr<SqlTypeMetadata> m = Make(e.sqlType, false, TDW_BUFFER_ATTACHED);
        const bool variable = (e.flags & (CH | WC | BI)) != 0;
        EXPECT_EQ(m->GetBufferOwnership(), variable ? TDW_BUFFER_ATTACHED : TDW_BUFFER_OWNED) << e.sqlType;
    }
}

TEST_F(SqlTypeMetadataTest, UnknownTypeIsRefused)
{
    const auto caught = TDWTest::CatchError([&] { Make(999); });
    EXPECT_TRUE(caught.m_thrown);
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_SQL_TYPE));
    EXPECT_EQ(caught.m_params, (std::vector<std::string>{"UNKNOWN", "999"}));
}

TEST_F(SqlTypeMetadataTest, IntegerSignednessFollowsTheRule)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER);
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_SINTEGER);
    m->SetUnsigned(true);
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_UINTEGER);
    EXPECT_EQ(m->GetDisplaySize(0u), 10u);
    EXPECT_EQ(m->GetLocalTypeName().GetAsUTF8(), "UINTEGER");
    EXPECT_EQ(m->GetTypeName().GetAsUTF8(), "INTEGER");

    AutoPtr<SqlTypeMetadata> big = Make(SQL_BIGINT);
    big->SetUnsigned(true);
    EXPECT_EQ(big->GetTDWType(), TDW_SQL_UBIGINT);
    EXPECT_EQ(big->GetColumnSize(0u), 20u);
    EXPECT_EQ(big->GetPrecision(), 20);
    big->SetUnsigned(false);
    EXPECT_EQ(big->GetTDWType(), TDW_SQL_SBIGINT);
    EXPECT_EQ(big->GetColumnSize(0u), 19u);

    // Other types only keep the flag.
    AutoPtr<SqlTypeMetadata> text = Make(SQL_VARCHAR);
    text->SetUnsigned(false);
    EXPECT_FALSE(text->IsUnsigned());
    EXPECT_EQ(text->GetTDWType(), TDW_SQL_VARCHAR);
}

TEST_F(SqlTypeMetadataTest, SignednessHookIsAskedOnlyOnAChange)
{
    class HookFactory : public SqlTypeMetadataFactory
    {
      public:
        using SqlTypeMetadataFactory::SqlTypeMetadataFactory;
        bool SetCustomSignedness(SqlTypeMetadata*, bool) override
        {
            ++m_calls;
            return true;
        }
        int m_calls = 0;
    };
    HookFactory factory(NARROW, WIDE);
    factory.SetSqlDataTypeUtilities(&m_utilities);
    AutoPtr<SqlTypeMetadata> m = factory.CreateNewSqlTypeMetadata(SQL_SMALLINT, false, TDW_BUFFER_OWNED);
    m->SetUnsigned(false);
    EXPECT_EQ(factory.m_calls, 0);
    m->SetUnsigned(true);
    EXPECT_EQ(factory.m_calls, 1);
    // The hook took it: the standard rule did not run.
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_SSMALLINT);
}

TEST_F(SqlTypeMetadataTest, TinyintRetypedThroughStandardDefaultsIsUnsigned)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_VARCHAR);
    m_factory.SetStandardTypeDefaults(SQL_TINYINT, m.Get());
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_UTINYINT);
    EXPECT_TRUE(m->IsUnsigned());
}

TEST_F(SqlTypeMetadataTest, RetypingKeepsWhatTheTypeAllows)
{
    enum Keep
    {
        ALL,
        SCALE,
        LENGTH,
        NOTHING
    };
    struct Case
    {
        std::int16_t sqlType;
        Keep keep;
    };
    const Case cases[] = {
        {-10, ALL},   {-9, ALL},    {-8, ALL},    {-7, ALL},    {-6, ALL},    {-5, ALL},    {-1, ALL},
        {4, ALL},     {5, ALL},     {-11, SCALE}, {-4, SCALE},  {-3, SCALE},  {-2, SCALE},  {1, SCALE},
        {6, SCALE},   {7, SCALE},   {8, SCALE},   {12, SCALE},  {101, SCALE}, {102, SCALE}, {103, SCALE},
        {104, SCALE}, {105, SCALE}, {106, SCALE}, {107, SCALE}, {108, SCALE}, {109, SCALE}, {110, SCALE},
        {111, SCALE}, {112, SCALE}, {113, SCALE}, {9, LENGTH},  {10, LENGTH}, {11, LENGTH}, {91, LENGTH},
        {92, LENGTH}, {93, LENGTH}, {2, NOTHING}, {3, NOTHING},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sqlType);
        // Defaults of the target, from a fresh object.
        const AutoPtr<SqlTypeMetadata> fresh = Make(c.sqlType, c.sqlType == SQL_TINYINT);

        AutoPtr<SqlTypeMetadata> m = Make(SQL_VARCHAR);
        m->SetLengthOrIntervalPrecision(7);
        m->SetPrecision(5);
        m->SetScale(3);
        m_factory.ChangeSqlType(c.sqlType, m.Get());

        EXPECT_EQ(m->GetTDWType(), fresh->GetTDWType());
        const bool keepLength = c.keep == ALL || c.keep == LENGTH;
        const bool keepPrecision = c.keep == ALL;
        const bool keepScale = c.keep == ALL || c.keep == SCALE;
        EXPECT_EQ(m->GetLengthOrIntervalPrecision(), keepLength ? 7u : fresh->GetLengthOrIntervalPrecision());
        EXPECT_EQ(m->GetPrecision(), keepPrecision ? 5 : fresh->GetPrecision());
        EXPECT_EQ(m->GetScale(), keepScale ? 3 : fresh->GetScale());
    }
}

TEST_F(SqlTypeMetadataTest, ChangingIntegerToVarcharKeepsScaleAndResetsLength)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER);
    m->SetScale(2);
    m_factory.ChangeSqlType(SQL_VARCHAR, m.Get());
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_VARCHAR);
    EXPECT_EQ(m->GetScale(), 2);
    EXPECT_EQ(m->GetLengthOrIntervalPrecision(), 1u);
}

TEST_F(SqlTypeMetadataTest, RetypingToTheUnknownTypeIsRefused)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER);
    const auto caught = TDWTest::CatchError([&] { m_factory.ChangeSqlType(0, m.Get()); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_SQL_TYPE));
    EXPECT_EQ(caught.m_params, (std::vector<std::string>{"UNKNOWN", "0"}));
}

TEST_F(SqlTypeMetadataTest, ChangeSqlTypeHookWins)
{
    class HookFactory : public SqlTypeMetadataFactory
    {
      public:
        using SqlTypeMetadataFactory::SqlTypeMetadataFactory;
        bool ChangeCustomSqlType(std::int16_t in_sqlType, SqlTypeMetadata* io_metadata) override
        {
            io_metadata->SetSqlType(in_sqlType);
            return in_sqlType == 0x4001;
        }
    };
    HookFactory factory(NARROW, WIDE);
    factory.SetSqlDataTypeUtilities(&m_utilities);
    AutoPtr<SqlTypeMetadata> m = factory.CreateNewSqlTypeMetadata(SQL_INTEGER, false, TDW_BUFFER_OWNED);
    EXPECT_NO_THROW(factory.ChangeSqlType(0x4001, m.Get()));
    EXPECT_EQ(m->GetSqlType(), 0x4001);
    EXPECT_EQ(m->GetTDWType(), TDW_SQL_SINTEGER);
}

TEST_F(SqlTypeMetadataTest, CustomCreationHookWins)
{
    class HookFactory : public SqlTypeMetadataFactory
    {
      public:
        using SqlTypeMetadataFactory::SqlTypeMetadataFactory;
        AutoPtr<SqlTypeMetadata> CreateCustomSqlTypeMetadata(std::int16_t in_sqlType, bool,
                                                             TDWBufferOwnership) override
        {
            if (in_sqlType != 0x4001)
                return AutoPtr<SqlTypeMetadata>();
            AutoPtr<SqlTypeMetadata> m(new SqlTypeMetadata(this));
            m->SetTDWType(TDW_SQL_CUSTOM);
            m->SetSqlType(in_sqlType);
            return m;
        }
    };
    HookFactory factory(NARROW, WIDE);
    factory.SetSqlDataTypeUtilities(&m_utilities);
    EXPECT_EQ(factory.CreateNewSqlTypeMetadata(0x4001, false, TDW_BUFFER_OWNED)->GetTDWType(),
              TDW_SQL_CUSTOM);
    EXPECT_EQ(factory.CreateNewSqlTypeMetadata(SQL_BIT, false, TDW_BUFFER_OWNED)->GetTDWType(), TDW_SQL_BIT);
}

TEST_F(SqlTypeMetadataTest, ExactNumericOctetLengthFollowsPrecision)
{
    AutoPtr<SqlTypeMetadata> decimal = Make(SQL_DECIMAL);
    decimal->SetPrecision(10);
    EXPECT_EQ(decimal->GetOctetLength(), 136);
    EXPECT_EQ(decimal->GetDisplaySize(0u), 136u);
    EXPECT_EQ(decimal->GetColumnSize(0u), 10u);

    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    numeric->SetPrecision(10);
    EXPECT_EQ(numeric->GetOctetLength(), 12);
    EXPECT_EQ(numeric->GetDisplaySize(0u), 12u);

    // A driver's own DECIMAL (non-zero custom identifier) sizes by its precision.
    decimal->SetCustomTypeId(3);
    decimal->SetPrecision(10);
    EXPECT_EQ(decimal->GetOctetLength(), 12);
    EXPECT_EQ(decimal->GetDisplaySize(0u), 12u);
}

TEST_F(SqlTypeMetadataTest, ExactNumericDisplayLeavesRoomForALeadingZeroWhenAsked)
{
    VelmoTest::FakeConversionSettings settings;
    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    numeric->SetPrecision(5);
    numeric->SetScale(5);
    EXPECT_EQ(numeric->GetDisplaySize(0u), 7u); // no settings installed
    m_factory.SetConversionSettings(&settings);
    EXPECT_EQ(numeric->GetConversionSettings(), &settings);
    EXPECT_EQ(numeric->GetDisplaySize(0u), 7u);
    settings.m_keepNumStringLeadingZero = true;
    EXPECT_EQ(numeric->GetDisplaySize(0u), 8u);
    numeric->SetScale(4);
    EXPECT_EQ(numeric->GetDisplaySize(0u), 7u);
    m_factory.SetConversionSettings(nullptr);
}

TEST_F(SqlTypeMetadataTest, TimeAndTimestampSizesFollowPrecision)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t precision;
        std::uint32_t size;
        std::uint32_t display;
    };
    // A timestamp's display size has room for a sign and a fifth digit of the year ("-32767-12-31 ...").
    const Case cases[] = {{SQL_TYPE_TIMESTAMP, 0, 19, 21}, {SQL_TYPE_TIMESTAMP, 3, 23, 25},
                          {SQL_TYPE_TIMESTAMP, 9, 29, 31}, {SQL_TYPE_TIME, 0, 8, 8},
                          {SQL_TYPE_TIME, 3, 12, 12},      {SQL_TIME, 9, 18, 18}};
    for (const Case& c : cases)
    {
        AutoPtr<SqlTypeMetadata> m = Make(c.sqlType);
        m->SetPrecision(c.precision);
        EXPECT_EQ(m->GetColumnSize(0u), c.size) << c.sqlType << " " << c.precision;
        EXPECT_EQ(m->GetDisplaySize(0u), c.display) << c.sqlType << " " << c.precision;
    }
}

TEST_F(SqlTypeMetadataTest, IntervalSizesFollowLeadingAndFractionalPrecision)
{
    struct Case
    {
        std::int16_t sqlType;
        std::uint32_t leading;
        std::int16_t precision;
        std::uint32_t column;
        std::uint32_t display;
    };
    const Case cases[] = {
        {SQL_INTERVAL_DAY_TO_SECOND, 2, 0, 11, 13}, {SQL_INTERVAL_DAY_TO_SECOND, 5, 3, 18, 19},
        {SQL_INTERVAL_SECOND, 4, 0, 4, 6},          {SQL_INTERVAL_SECOND, 4, 2, 7, 8},
        {SQL_INTERVAL_HOUR_TO_SECOND, 3, 0, 9, 11}, {SQL_INTERVAL_MINUTE_TO_SECOND, 3, 1, 8, 9},
        {SQL_INTERVAL_YEAR, 9, 0, 9, 10},           {SQL_INTERVAL_DAY_TO_MINUTE, 4, 0, 10, 11},
        {SQL_INTERVAL_YEAR_TO_MONTH, 4, 0, 7, 8},
    };
    for (const Case& c : cases)
    {
        AutoPtr<SqlTypeMetadata> m = Make(c.sqlType);
        m->SetLengthOrIntervalPrecision(c.leading);
        m->SetPrecision(c.precision);
        EXPECT_EQ(m->GetColumnSize(0u), c.column) << c.sqlType;
        EXPECT_EQ(m->GetDisplaySize(0u), c.display) << c.sqlType;
    }
}

TEST_F(SqlTypeMetadataTest, PrecisionAndLengthChecksKeepTheOldValue)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t precision;
        SupportErrorType error; // VE_ERR_MIN: accepted
    };
    const Case cases[] = {
        {SQL_INTERVAL_DAY, 10, VE_ERR_PREC_EXCEEDED},
        {SQL_INTERVAL_SECOND, -1, VE_ERR_PREC_LESS_THAN_ZERO},
        {SQL_INTERVAL_DAY, 9, VE_ERR_MIN},
        {SQL_NUMERIC, -1, VE_ERR_PREC_LESS_THAN_ZERO},
        {SQL_DECIMAL, 0, VE_ERR_MIN},
        {SQL_TYPE_TIME, 10, VE_ERR_PREC_EXCEEDED},
        {SQL_TYPE_TIMESTAMP, -2, VE_ERR_PREC_LESS_THAN_ZERO},
        {SQL_TYPE_TIMESTAMP, 9, VE_ERR_MIN},
        {SQL_VARCHAR, -5, VE_ERR_MIN},
        {SQL_VARCHAR, 500, VE_ERR_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " " + std::to_string(c.precision));
        AutoPtr<SqlTypeMetadata> m = Make(c.sqlType);
        const std::int16_t before = m->GetPrecision();
        const auto caught = TDWTest::CatchError([&] { m->SetPrecision(c.precision); });
        if (c.error == VE_ERR_MIN)
        {
            EXPECT_FALSE(caught.m_thrown);
            EXPECT_EQ(m->GetPrecision(), c.precision);
            continue;
        }
        EXPECT_TRUE(caught.m_thrown);
        EXPECT_EQ(caught.m_key, KeyOf(c.error));
        if (c.error == VE_ERR_PREC_EXCEEDED)
        {
            EXPECT_EQ(caught.m_params, (std::vector<std::string>{std::to_string(c.precision), "9"}));
        }
        EXPECT_EQ(m->GetPrecision(), before);
    }

    AutoPtr<SqlTypeMetadata> interval = Make(SQL_INTERVAL_DAY);
    const auto caught = TDWTest::CatchError([&] { interval->SetLengthOrIntervalPrecision(10); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_PREC_EXCEEDED));
    EXPECT_EQ(caught.m_params, (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(interval->GetLengthOrIntervalPrecision(), 2u);

    AutoPtr<SqlTypeMetadata> text = Make(SQL_VARCHAR);
    text->SetLengthOrIntervalPrecision(10);
    EXPECT_EQ(text->GetLengthOrIntervalPrecision(), 10u);
}

TEST_F(SqlTypeMetadataTest, CheckValidityLooksAtExactNumericsOnly)
{
    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    numeric->SetScale(-1);
    auto caught = TDWTest::CatchError([&] { numeric->CheckValidity(); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_SCALE_LESS_THAN_ZERO));
    try
    {
        numeric->CheckValidity();
        ADD_FAILURE();
    }
    catch (const BadScaleException&)
    {
    }

    AutoPtr<SqlTypeMetadata> other = Make(SQL_INTEGER);
    other->SetScale(-1);
    other->SetPrecision(-1);
    EXPECT_NO_THROW(other->CheckValidity());
}

TEST_F(SqlTypeMetadataTest, ColumnSizeOfA64BitLengthIsChecked)
{
    const std::uint64_t big = std::uint64_t{1} << 33;
    AutoPtr<SqlTypeMetadata> text = Make(SQL_WLONGVARCHAR);
    EXPECT_EQ(text->GetColumnSize(big), big);
    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER);
    EXPECT_EQ(integer->GetColumnSize(std::uint64_t{5}), 10u);
    EXPECT_THROW(integer->GetColumnSize(big), ErrorException);
}

TEST_F(SqlTypeMetadataTest, BinaryDisplaySizeIsTwiceTheLengthAndSaturates)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_VARBINARY);
    EXPECT_EQ(m->GetDisplaySize(100u), 200u);
    EXPECT_EQ(m->GetDisplaySize(std::numeric_limits<std::uint32_t>::max()),
              std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(m->GetColumnSize(100u), 100u);
}

TEST_F(SqlTypeMetadataTest, CloneCopiesEveryField)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_WVARCHAR, false, TDW_BUFFER_ATTACHED);
    m->SetLengthOrIntervalPrecision(300);
    m->SetDataSourceType(77);
    m->SetTypeName(velmo_wstring("varchar(300)"));
    AutoPtr<SqlTypeMetadata> copy = m->Clone();
    m->SetTypeName(velmo_wstring("changed"));
    EXPECT_EQ(copy->GetFactory(), &m_factory);
    EXPECT_EQ(copy->GetTDWType(), TDW_SQL_WVARCHAR);
    EXPECT_EQ(copy->GetLengthOrIntervalPrecision(), 300u);
    EXPECT_EQ(copy->GetDataSourceType(), 77);
    EXPECT_EQ(copy->GetTypeName().GetAsUTF8(), "varchar(300)");
    EXPECT_EQ(copy->GetCreateParams().GetAsUTF8(), "length");
    EXPECT_EQ(copy->GetBufferOwnership(), TDW_BUFFER_ATTACHED);
    EXPECT_EQ(copy->GetEncoding(), WIDE);
    EXPECT_TRUE(copy->IsUnicode());
    EXPECT_TRUE(copy->IsWideCharacterType());
}

TEST_F(SqlTypeMetadataTest, GenericFieldAccessIsRefused)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_BIT);
    auto caught = TDWTest::CatchError([&] { m->SetField(1, nullptr); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_OPR));
    ASSERT_FALSE(caught.m_params.empty());
    EXPECT_EQ(caught.m_params[0], "TypeMetadata::SetField");
    caught = TDWTest::CatchError([&] { m->GetField(1); });
    ASSERT_FALSE(caught.m_params.empty());
    EXPECT_EQ(caught.m_params[0], "TypeMetadata::GetField");
    EXPECT_TRUE(m->GetFieldSet().empty());
    EXPECT_EQ(&m->GetFieldSet(), &Make(SQL_CHAR)->GetFieldSet());
}

TEST_F(SqlTypeMetadataTest, ProcessWideUtilitiesServeAFactoryWithoutItsOwn)
{
    SqlTypeMetadataFactory factory(NARROW, WIDE);
    SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new SqlDataTypeUtilities());
    EXPECT_EQ(factory.CreateNewSqlTypeMetadata(SQL_BIT, false, TDW_BUFFER_OWNED)->GetTDWType(), TDW_SQL_BIT);
    SingletonWrapperT<SqlDataTypeUtilities>::DeleteInstance();
}

TEST_F(SqlTypeMetadataTest, NoUtilitiesAtAllIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SqlTypeMetadataFactory factory(NARROW, WIDE);
    EXPECT_DEATH(factory.CreateNewSqlTypeMetadata(SQL_BIT, false, TDW_BUFFER_OWNED), "sqlDataUtilities");
}

TEST_F(SqlTypeMetadataTest, CharacterAlignmentNeedsAnEncoding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AutoPtr<SqlTypeMetadata> m = Make(SQL_CHAR);
    m->SetEncoding(ENC_UTF32_LE);
    EXPECT_EQ(m->GetAlignment(), 4u);
    m->SetEncoding(ENC_INVALID);
    EXPECT_DEATH(m->GetAlignment(), "ENC_INVALID");
}

TEST_F(SqlTypeMetadataTest, IntervalFlagOnAnotherTypeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER);
    m->SetTypeFlags(TYPE_FLAG_INTERVAL);
    EXPECT_DEATH(m->GetColumnSize(0u), "4 is not an interval SQL type");
}
} // namespace SqlTypeMetadataTestFile
