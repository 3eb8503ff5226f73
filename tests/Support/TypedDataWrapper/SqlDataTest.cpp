#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace SqlDataTestFile
{
using namespace Velmo::Support;

namespace
{
std::vector<std::string> ParamTexts(const ErrorException& in_exception)
{
    std::vector<std::string> texts;
    for (const velmo_wstring& param : in_exception.GetMessageParams())
        texts.push_back(param.GetAsUTF8());
    return texts;
}

class SqlDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities);
    }

    // Metadata of a TDW type made by hand, so that every code can be tried whatever the ODBC mapping says.
    SqlTypeMetadata* Meta(TDWType in_type, TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED,
                          std::uint32_t in_length = 0, EncodingType in_encoding = ENC_UTF8)
    {
        auto* metadata = new SqlTypeMetadata(&m_metadataFactory);
        m_metadata.emplace_back(metadata);
        metadata->SetTDWType(in_type);
        // The text view reads character types only.
        if ((TDW_SQL_CHAR <= in_type) && (in_type <= TDW_SQL_WLONGVARCHAR))
            metadata->SetTypeFlags((in_type < TDW_SQL_WCHAR) ? TYPE_FLAG_CHARACTER
                                                             : TYPE_FLAG_WIDE_CHARACTER);
        metadata->SetBufferOwnership(in_ownership);
        metadata->SetEncoding(in_encoding);
        if (in_length > 0)
            metadata->SetLengthOrIntervalPrecision(in_length);
        return metadata;
    }

    AutoPtr<SqlData> Create(SqlTypeMetadata* in_metadata)
    {
        return m_dataFactory.CreateNewSqlData(in_metadata);
    }

    SqlDataTypeUtilities m_sqlUtilities;
    SqlTypeMetadataFactory m_metadataFactory{ENC_UTF8, ENC_UTF16_LE};
    SqlDataFactory m_dataFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_metadata;
};

template <class T> bool IsFixedHolderOf(SqlData& in_data)
{
    return nullptr != dynamic_cast<SqlFixedLengthType<T>*>(&in_data);
}

bool IsOwnedHolder(SqlData& in_data)
{
    return nullptr != dynamic_cast<SqlVarLengthOwnedType*>(&in_data);
}

struct HolderCase
{
    TDWType type;
    std::uint32_t length; // 0 for the variable-length types
    bool (*isExpectedHolder)(SqlData&);
};

// The holder table: every SQL code with a holder, its value length and its holder class.
const HolderCase HOLDER_CASES[] = {
    {TDW_SQL_CHAR, 0, &IsOwnedHolder},
    {TDW_SQL_VARCHAR, 0, &IsOwnedHolder},
    {TDW_SQL_LONGVARCHAR, 0, &IsOwnedHolder},
    {TDW_SQL_WCHAR, 0, &IsOwnedHolder},
    {TDW_SQL_WVARCHAR, 0, &IsOwnedHolder},
    {TDW_SQL_WLONGVARCHAR, 0, &IsOwnedHolder},
    {TDW_SQL_BIT, 1, &IsFixedHolderOf<std::uint8_t>},
    {TDW_SQL_BINARY, 0, &IsOwnedHolder},
    {TDW_SQL_VARBINARY, 0, &IsOwnedHolder},
    {TDW_SQL_LONGVARBINARY, 0, &IsOwnedHolder},
    {TDW_SQL_NUMERIC, 68, &IsFixedHolderOf<TDWExactNumericType>},
    {TDW_SQL_DECIMAL, 68, &IsFixedHolderOf<TDWExactNumericType>},
    {TDW_SQL_STINYINT, 1, &IsFixedHolderOf<std::int8_t>},
    {TDW_SQL_UTINYINT, 1, &IsFixedHolderOf<std::uint8_t>},
    {TDW_SQL_SSMALLINT, 2, &IsFixedHolderOf<std::int16_t>},
    {TDW_SQL_USMALLINT, 2, &IsFixedHolderOf<std::uint16_t>},
    {TDW_SQL_SINTEGER, 4, &IsFixedHolderOf<std::int32_t>},
    {TDW_SQL_UINTEGER, 4, &IsFixedHolderOf<std::uint32_t>},
    {TDW_SQL_SBIGINT, 8, &IsFixedHolderOf<std::int64_t>},
    {TDW_SQL_UBIGINT, 8, &IsFixedHolderOf<std::uint64_t>},
    {TDW_SQL_REAL, 4, &IsFixedHolderOf<float>},
    {TDW_SQL_FLOAT, 8, &IsFixedHolderOf<double>},
    {TDW_SQL_DOUBLE, 8, &IsFixedHolderOf<double>},
    {TDW_SQL_TYPE_DATE, 6, &IsFixedHolderOf<TDWDate>},
    {TDW_SQL_TYPE_TIME, 12, &IsFixedHolderOf<TDWTime>},
    {TDW_SQL_TYPE_TIMESTAMP, 16, &IsFixedHolderOf<TDWTimestamp>},
    {TDW_SQL_INTERVAL_DAY, 8, &IsFixedHolderOf<TDWSingleFieldInterval>},
    {TDW_SQL_INTERVAL_DAY_TO_HOUR, 12, &IsFixedHolderOf<TDWDayHourInterval>},
    {TDW_SQL_INTERVAL_DAY_TO_MINUTE, 16, &IsFixedHolderOf<TDWDayMinuteInterval>},
    {TDW_SQL_INTERVAL_DAY_TO_SECOND, 24, &IsFixedHolderOf<TDWDaySecondInterval>},
    {TDW_SQL_INTERVAL_HOUR, 8, &IsFixedHolderOf<TDWSingleFieldInterval>},
    {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 12, &IsFixedHolderOf<TDWHourMinuteInterval>},
    {TDW_SQL_INTERVAL_HOUR_TO_SECOND, 20, &IsFixedHolderOf<TDWHourSecondInterval>},
    {TDW_SQL_INTERVAL_MINUTE, 8, &IsFixedHolderOf<TDWSingleFieldInterval>},
    {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 16, &IsFixedHolderOf<TDWMinuteSecondInterval>},
    {TDW_SQL_INTERVAL_MONTH, 8, &IsFixedHolderOf<TDWSingleFieldInterval>},
    {TDW_SQL_INTERVAL_SECOND, 12, &IsFixedHolderOf<TDWSecondInterval>},
    {TDW_SQL_INTERVAL_YEAR, 8, &IsFixedHolderOf<TDWSingleFieldInterval>},
    {TDW_SQL_INTERVAL_YEAR_TO_MONTH, 12, &IsFixedHolderOf<TDWYearMonthInterval>},
    {TDW_SQL_GUID, 20, &IsFixedHolderOf<TDWGuid>},
};

// Writes a sample into one holder, copies it byte for byte into a second holder of the same metadata, and
// checks that both hold the same value, and that a change to the first is not seen in the second.
template <class T, class Equal = std::equal_to<T>>
void CheckHoldCopyCompare(SqlDataFactory& in_factory, SqlTypeMetadata* in_metadata, const T& in_sample,
                          const T& in_other, Equal in_equal = Equal())
{
    AutoPtr<SqlData> source = in_factory.CreateNewSqlData(in_metadata);
    AutoPtr<SqlData> target = in_factory.CreateNewSqlData(in_metadata);
    auto* typedSource = dynamic_cast<SqlFixedLengthType<T>*>(source.Get());
    auto* typedTarget = dynamic_cast<SqlFixedLengthType<T>*>(target.Get());
    ASSERT_NE(nullptr, typedSource);
    ASSERT_NE(nullptr, typedTarget);

    typedSource->SetValue(in_sample);
    EXPECT_TRUE(in_equal(in_sample, *static_cast<const T*>(source->GetBuffer())));

    target->SetLength(source->GetLength());
    ASSERT_EQ(source->GetLength(), target->GetLength());
    std::memcpy(target->GetBuffer(), source->GetBuffer(), source->GetLength());
    EXPECT_TRUE(in_equal(typedSource->GetValue(), typedTarget->GetValue()));
    EXPECT_EQ(0, std::memcmp(source->GetBuffer(), target->GetBuffer(), source->GetLength()));

    typedSource->SetValue(in_other);
    EXPECT_FALSE(in_equal(typedSource->GetValue(), typedTarget->GetValue()));
    EXPECT_TRUE(in_equal(in_sample, typedTarget->GetValue()));
}

struct ExactEqual
{
    bool operator()(const TDWExactNumericType& a, const TDWExactNumericType& b) const
    {
        return 0 == a.Compare(b);
    }
};
} // namespace

TEST_F(SqlDataTest, EveryTypeGetsItsHolderAndLength)
{
    for (const HolderCase& c : HOLDER_CASES)
    {
        SCOPED_TRACE(c.type);
        SqlTypeMetadata* metadata = Meta(c.type);
        AutoPtr<SqlData> data = Create(metadata);
        ASSERT_FALSE(data.IsNull());
        EXPECT_TRUE(c.isExpectedHolder(*data));
        EXPECT_EQ(metadata, data->GetMetadata());
        EXPECT_FALSE(data->IsNull());
        EXPECT_EQ(0u, data->GetConvertedLength());
        EXPECT_EQ(c.length, SqlDataFactory::GetFixedValueLength(c.type));
        if (0 != c.length)
        {
            EXPECT_EQ(c.length, data->GetLength());
            EXPECT_EQ(c.length, data->GetCapacity());
            EXPECT_NE(nullptr, data->GetBuffer());
            // A fixed holder keeps its length whatever is asked.
            data->SetLength(c.length + 100);
            EXPECT_EQ(c.length, data->GetLength());
        }
    }
}

TEST_F(SqlDataTest, AttachedOwnershipGivesAttachedHolders)
{
    for (TDWType type : {TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
                         TDW_SQL_WLONGVARCHAR, TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY})
    {
        SCOPED_TRACE(type);
        AutoPtr<SqlData> data = Create(Meta(type, TDW_BUFFER_ATTACHED, 40));
        EXPECT_NE(nullptr, dynamic_cast<SqlVarLengthAttachedType*>(data.Get()));
        EXPECT_EQ(nullptr, data->GetBuffer());
        EXPECT_EQ(0u, data->GetLength());
    }
    // Fixed types ignore the ownership.
    AutoPtr<SqlData> fixed = Create(Meta(TDW_SQL_SINTEGER, TDW_BUFFER_ATTACHED));
    EXPECT_TRUE(IsFixedHolderOf<std::int32_t>(*fixed));
}

TEST_F(SqlDataTest, FixedHoldersStartAtTheirDefaults)
{
    for (const HolderCase& c : HOLDER_CASES)
    {
        if (0 == c.length || TDW_SQL_TYPE_DATE == c.type || TDW_SQL_TYPE_TIMESTAMP == c.type ||
            TDW_SQL_NUMERIC == c.type || TDW_SQL_DECIMAL == c.type)
        {
            continue;
        }
        SCOPED_TRACE(c.type);
        AutoPtr<SqlData> data = Create(Meta(c.type));
        // Zero numbers, zero intervals (positive), the unset GUID, midnight.
        const auto* bytes = static_cast<const unsigned char*>(data->GetBuffer());
        for (std::uint32_t i = 0; i < data->GetLength(); ++i)
            EXPECT_EQ(0, bytes[i]) << "byte " << i;
    }

    AutoPtr<SqlData> date = Create(Meta(TDW_SQL_TYPE_DATE));
    EXPECT_EQ(TDWDate(1900, 1, 1), dynamic_cast<SqlFixedLengthType<TDWDate>&>(*date).GetValue());
    AutoPtr<SqlData> timestamp = Create(Meta(TDW_SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(TDWTimestamp(1900, 1, 1, 0, 0, 0, 0),
              dynamic_cast<SqlFixedLengthType<TDWTimestamp>&>(*timestamp).GetValue());
    AutoPtr<SqlData> numeric = Create(Meta(TDW_SQL_DECIMAL));
    const TDWExactNumericType& value =
        dynamic_cast<SqlFixedLengthType<TDWExactNumericType>&>(*numeric).GetValue();
    EXPECT_TRUE(value.IsZero());
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(0, value.GetScale());
}

TEST_F(SqlDataTest, FixedHoldersHoldCopyAndCompareValues)
{
    CheckHoldCopyCompare<std::uint8_t>(m_dataFactory, Meta(TDW_SQL_BIT), 1, 0);
    CheckHoldCopyCompare<std::int8_t>(m_dataFactory, Meta(TDW_SQL_STINYINT), -128, 127);
    CheckHoldCopyCompare<std::uint8_t>(m_dataFactory, Meta(TDW_SQL_UTINYINT), 255, 1);
    CheckHoldCopyCompare<std::int16_t>(m_dataFactory, Meta(TDW_SQL_SSMALLINT), -32768, 12);
    CheckHoldCopyCompare<std::uint16_t>(m_dataFactory, Meta(TDW_SQL_USMALLINT), 65535, 0);
    CheckHoldCopyCompare<std::int32_t>(m_dataFactory, Meta(TDW_SQL_SINTEGER), -2147483647 - 1, 7);
    CheckHoldCopyCompare<std::uint32_t>(m_dataFactory, Meta(TDW_SQL_UINTEGER), 4294967295u, 3);
    CheckHoldCopyCompare<std::int64_t>(m_dataFactory, Meta(TDW_SQL_SBIGINT), -9223372036854775807LL - 1, 1);
    CheckHoldCopyCompare<std::uint64_t>(m_dataFactory, Meta(TDW_SQL_UBIGINT), 18446744073709551615ULL, 2);
    CheckHoldCopyCompare<float>(m_dataFactory, Meta(TDW_SQL_REAL), 3.25f, -0.5f);
    CheckHoldCopyCompare<double>(m_dataFactory, Meta(TDW_SQL_FLOAT), 1e300, 2.0);
    CheckHoldCopyCompare<double>(m_dataFactory, Meta(TDW_SQL_DOUBLE), -1.5e-300, 0.0);
    CheckHoldCopyCompare<TDWExactNumericType, ExactEqual>(
        m_dataFactory, Meta(TDW_SQL_NUMERIC), TDWExactNumericType("-12345678901234567890.125", 25),
        TDWExactNumericType("0.001", 5));
    CheckHoldCopyCompare<TDWExactNumericType, ExactEqual>(m_dataFactory, Meta(TDW_SQL_DECIMAL),
                                                          TDWExactNumericType(std::int64_t{42}),
                                                          TDWExactNumericType(std::int64_t{-42}));
    CheckHoldCopyCompare<TDWDate>(m_dataFactory, Meta(TDW_SQL_TYPE_DATE), TDWDate(2024, 2, 29),
                                  TDWDate(1, 1, 1));
    CheckHoldCopyCompare<TDWTime>(m_dataFactory, Meta(TDW_SQL_TYPE_TIME), TDWTime(23, 59, 59, 999999999),
                                  TDWTime(0, 0, 1, 0));
    CheckHoldCopyCompare<TDWTimestamp>(m_dataFactory, Meta(TDW_SQL_TYPE_TIMESTAMP),
                                       TDWTimestamp(2026, 12, 14, 9, 30, 0, 123000000),
                                       TDWTimestamp(2026, 12, 14, 9, 30, 0, 123000001));

    const TDWSingleFieldInterval single{999999999u, true};
    const TDWSingleFieldInterval singleOther{999999999u, false};
    for (TDWType type : {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE,
                         TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR})
    {
        SCOPED_TRACE(type);
        CheckHoldCopyCompare<TDWSingleFieldInterval>(m_dataFactory, Meta(type), single, singleOther);
    }
    CheckHoldCopyCompare<TDWDayHourInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_DAY_TO_HOUR), {5, 23, true},
                                             {5, 22, true});
    CheckHoldCopyCompare<TDWDayMinuteInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_DAY_TO_MINUTE),
                                               {1, 2, 3, false}, {1, 2, 4, false});
    CheckHoldCopyCompare<TDWDaySecondInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_DAY_TO_SECOND),
                                               {1, 2, 3, 4, 5, true}, {1, 2, 3, 4, 6, true});
    CheckHoldCopyCompare<TDWHourMinuteInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_HOUR_TO_MINUTE),
                                                {7, 8, false}, {8, 7, false});
    CheckHoldCopyCompare<TDWHourSecondInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_HOUR_TO_SECOND),
                                                {1, 2, 3, 4, false}, {1, 2, 3, 0, false});
    CheckHoldCopyCompare<TDWMinuteSecondInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_MINUTE_TO_SECOND),
                                                  {59, 59, 1, true}, {59, 59, 1, false});
    CheckHoldCopyCompare<TDWSecondInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_SECOND), {10, 500, false},
                                            {10, 501, false});
    CheckHoldCopyCompare<TDWYearMonthInterval>(m_dataFactory, Meta(TDW_SQL_INTERVAL_YEAR_TO_MONTH),
                                               {3, 11, true}, {3, 11, false});
    CheckHoldCopyCompare<TDWGuid>(m_dataFactory, Meta(TDW_SQL_GUID),
                                  TDWGuid("01234567-89ab-cdef-0123-456789ABCDEF", true), TDWGuid());
}

TEST_F(SqlDataTest, OwnedHolderStartsAtTheMetadataLengthCappedAt256)
{
    struct Case
    {
        std::uint32_t metadataLength;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{1, 1}, Case{100, 100}, Case{256, 256}, Case{257, 256}, Case{8000, 256}})
    {
        SCOPED_TRACE(c.metadataLength);
        AutoPtr<SqlData> data = Create(Meta(TDW_SQL_VARBINARY, TDW_BUFFER_OWNED, c.metadataLength));
        EXPECT_EQ(c.expected, data->GetCapacity());
        EXPECT_EQ(c.expected, data->GetLength());
        EXPECT_NE(nullptr, data->GetBuffer());
    }
}

TEST_F(SqlDataTest, GrowthAlwaysProgressesAndFollowsTheFactor)
{
    struct Case
    {
        std::uint32_t capacity;
        std::uint32_t request;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1, 2, 2},           // 1 x 1.5 truncates back to 1: growth must still move on
        {1, 10, 13},         // 1, 2, 3, 4, 6, 9, 13
        {2, 3, 3},           // 3
        {4, 5, 6},           // 6
        {100, 101, 150},     // one step
        {100, 150, 150},     // reaches the request exactly
        {100, 151, 225},     // two steps
        {256, 1000, 1296},   // 384, 576, 864, 1296
        {256, 65535, 74724}, // ..., 33211, 49816, 74724
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(c.expected, SqlVarLengthOwnedType::ComputeGrownCapacity(c.capacity, c.request));
    }
}

TEST_F(SqlDataTest, OwnedHolderGrowsKeepingItsBytes)
{
    // The default CHAR metadata has length 1: the holder must still grow.
    AutoPtr<SqlTypeMetadata> charMeta = m_metadataFactory.CreateNewSqlTypeMetadata(SQL_CHAR);
    ASSERT_EQ(1u, charMeta->GetLengthOrIntervalPrecision());
    AutoPtr<SqlData> data = Create(charMeta.Get());
    ASSERT_EQ(1u, data->GetCapacity());
    static_cast<char*>(data->GetBuffer())[0] = 'Q';

    std::uint32_t lastCapacity = data->GetCapacity();
    for (std::uint32_t length = 2; length < 5000; length += length / 2 + 1)
    {
        SCOPED_TRACE(length);
        data->SetLength(length);
        EXPECT_EQ(length, data->GetLength());
        EXPECT_GE(data->GetCapacity(), length);
        EXPECT_GE(data->GetCapacity(), lastCapacity);
        EXPECT_EQ('Q', static_cast<char*>(data->GetBuffer())[0]);
        // Fill the whole length: the sanitizer reports any write past the array.
        std::memset(data->GetBuffer(), 'x', length);
        static_cast<char*>(data->GetBuffer())[0] = 'Q';
        lastCapacity = data->GetCapacity();
    }

    // Shrinking keeps the buffer.
    const std::uint32_t capacity = data->GetCapacity();
    data->SetLength(3);
    EXPECT_EQ(3u, data->GetLength());
    EXPECT_EQ(capacity, data->GetCapacity());
}

TEST_F(SqlDataTest, LargeRequestsGetExactlyTheirSize)
{
    AutoPtr<SqlData> data = Create(Meta(TDW_SQL_LONGVARBINARY, TDW_BUFFER_OWNED, 300));
    data->SetLength(70000);
    EXPECT_EQ(70000u, data->GetCapacity());
    EXPECT_EQ(70000u, data->GetLength());
    std::memset(data->GetBuffer(), 0xAB, 70000);
    data->SetLength(70001);
    EXPECT_EQ(70001u, data->GetCapacity());

    // A zero-capacity holder also gets exactly what it asks for.
    AutoPtr<SqlData> empty = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_OWNED, 0));
    EXPECT_EQ(0u, empty->GetCapacity());
    empty->SetLength(0);
    EXPECT_EQ(0u, empty->GetCapacity());
    empty->SetLength(10);
    EXPECT_EQ(10u, empty->GetCapacity());
    EXPECT_EQ(10u, empty->GetLength());
}

TEST_F(SqlDataTest, VariableHoldersHoldCopyAndCompareBytes)
{
    const std::string sample = "The quick brown fox jumps over the lazy dog, twice over, to pass 64 bytes.";
    AutoPtr<SqlData> source = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_OWNED, 16));
    source->SetLength(static_cast<std::uint32_t>(sample.size()));
    std::memcpy(source->GetBuffer(), sample.data(), sample.size());

    AutoPtr<SqlData> owned = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_OWNED, 16));
    owned->SetLength(source->GetLength());
    std::memcpy(owned->GetBuffer(), source->GetBuffer(), source->GetLength());
    EXPECT_EQ(sample, std::string(static_cast<const char*>(owned->GetBuffer()), owned->GetLength()));

    std::vector<char> outside(source->GetLength());
    std::memcpy(outside.data(), source->GetBuffer(), source->GetLength());
    AutoPtr<SqlData> attached = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_ATTACHED, 16));
    attached->AttachBuffer(outside.data(), static_cast<std::uint32_t>(outside.size()));
    EXPECT_EQ(outside.data(), attached->GetBuffer());
    EXPECT_EQ(sample.size(), attached->GetLength());
    EXPECT_EQ(0, std::memcmp(attached->GetBuffer(), owned->GetBuffer(), owned->GetLength()));

    // Text views compare equal; a change in one holder is not seen in the other.
    EXPECT_TRUE(velmo_wstring(*attached) == velmo_wstring(*owned));
    static_cast<char*>(owned->GetBuffer())[0] = 't';
    EXPECT_FALSE(velmo_wstring(*attached) == velmo_wstring(*owned));

    // Re-attaching replaces pointer and length.
    char other[] = "abc";
    attached->AttachBuffer(other, 3);
    EXPECT_EQ(other, attached->GetBuffer());
    EXPECT_EQ("abc", velmo_wstring(*attached).GetAsUTF8());
}

TEST_F(SqlDataTest, TextOfACharacterValueUsesTheMetadataEncoding)
{
    const std::u16string wide = u"h\u00e9llo \u20ac";
    AutoPtr<SqlData> wideData = Create(Meta(TDW_SQL_WVARCHAR, TDW_BUFFER_OWNED, 4, ENC_UTF16_LE));
    wideData->SetLength(static_cast<std::uint32_t>(wide.size() * 2));
    std::memcpy(wideData->GetBuffer(), wide.data(), wide.size() * 2);
    EXPECT_EQ(wide, velmo_wstring(*wideData).GetAsU16String());

    const std::string utf8 = "h\xc3\xa9llo \xe2\x82\xac";
    AutoPtr<SqlData> narrow = Create(Meta(TDW_SQL_CHAR, TDW_BUFFER_OWNED, 4, ENC_UTF8));
    narrow->SetLength(static_cast<std::uint32_t>(utf8.size()));
    std::memcpy(narrow->GetBuffer(), utf8.data(), utf8.size());
    EXPECT_EQ(wide, velmo_wstring(*narrow).GetAsU16String());

    narrow->SetLength(0);
    const velmo_wstring empty(*narrow);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());

    narrow->SetNull(true);
    EXPECT_TRUE(narrow->IsNull());
    EXPECT_TRUE(velmo_wstring(*narrow).IsNull());
    narrow->SetNull(false);
    EXPECT_FALSE(narrow->IsNull());
}

TEST_F(SqlDataTest, RefusedOperationsThrowAndChangeNothing)
{
    AutoPtr<SqlData> fixed = Create(Meta(TDW_SQL_SBIGINT));
    char buffer[8] = {};
    try
    {
        fixed->AttachBuffer(buffer, 8);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidOperationException& e)
    {
        const std::vector<std::string> params = ParamTexts(e);
        ASSERT_EQ(3u, params.size());
        EXPECT_EQ("AttachBuffer", params[0]);
        EXPECT_EQ("Support/TypedDataWrapper/SqlData", params[1]);
    }
    EXPECT_NE(static_cast<void*>(buffer), fixed->GetBuffer());

    AutoPtr<SqlData> owned = Create(Meta(TDW_SQL_BINARY, TDW_BUFFER_OWNED, 8));
    EXPECT_THROW(owned->AttachBuffer(buffer, 8), InvalidOperationException);
    EXPECT_NE(static_cast<void*>(buffer), owned->GetBuffer());

    AutoPtr<SqlData> attached = Create(Meta(TDW_SQL_BINARY, TDW_BUFFER_ATTACHED, 8));
    attached->AttachBuffer(buffer, 8);
    try
    {
        attached->SetLength(4);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidOperationException& e)
    {
        const std::vector<std::string> params = ParamTexts(e);
        ASSERT_EQ(3u, params.size());
        EXPECT_EQ("SetLength", params[0]);
        EXPECT_EQ("Support/TypedDataWrapper/SqlVarLengthAttachedType", params[1]);
    }
    EXPECT_EQ(8u, attached->GetLength());
}

TEST_F(SqlDataTest, ConvertedLengthKeepsTheMagnitude)
{
    AutoPtr<SqlData> data = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_OWNED, 8));
    data->SetConvertedLength(12);
    EXPECT_EQ(12u, data->GetConvertedLength());
    data->SetConvertedLength(-5);
    EXPECT_EQ(5u, data->GetConvertedLength());
    data->SetConvertedLength(4294967295LL);
    EXPECT_EQ(4294967295u, data->GetConvertedLength());
    EXPECT_THROW(data->SetConvertedLength(4294967296LL), ErrorException);
    EXPECT_THROW(data->SetConvertedLength(INT64_MIN), ErrorException);
    EXPECT_EQ(4294967295u, data->GetConvertedLength());
}

TEST_F(SqlDataTest, TypesWithoutAHolderAreRefused)
{
    struct Case
    {
        TDWType type;
        const char* param;
    };
    for (const Case& c : {Case{TDW_SQL_NOTYPE, "TDW_SQL_NOTYPE"}, Case{TDW_SQL_CUSTOM, "TDW_SQL_CUSTOM"}})
    {
        try
        {
            Create(Meta(c.type));
            ADD_FAILURE() << "no exception";
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(std::vector<std::string>{c.param}, ParamTexts(e));
            EXPECT_EQ(GetSupportErrorRecord(VE_ERR_INVALID_SQL_TDW_TYPE).m_messageKey,
                      e.GetMessageKeyOrText().GetAsUTF8());
        }
        EXPECT_EQ(0u, SqlDataFactory::GetFixedValueLength(c.type));
    }
}

TEST_F(SqlDataTest, CustomHookIsAskedFirst)
{
    class CustomFactory : public SqlDataFactory
    {
      public:
        AutoPtr<SqlData> CreateCustomSqlData(SqlTypeMetadata* in_metadata) override
        {
            ++m_calls;
            if (TDW_SQL_CUSTOM == in_metadata->GetTDWType())
                return AutoPtr<SqlData>(new SqlFixedLengthType<std::int32_t>(in_metadata));
            return AutoPtr<SqlData>();
        }
        int m_calls = 0;
    };
    CustomFactory factory;
    AutoPtr<SqlData> custom = factory.CreateNewSqlData(Meta(TDW_SQL_CUSTOM));
    EXPECT_TRUE(IsFixedHolderOf<std::int32_t>(*custom));
    AutoPtr<SqlData> standard = factory.CreateNewSqlData(Meta(TDW_SQL_DOUBLE));
    EXPECT_TRUE(IsFixedHolderOf<double>(*standard));
    EXPECT_EQ(2, factory.m_calls);
}

TEST_F(SqlDataTest, ProgrammingErrorsAreFatal)
{
    EXPECT_DEATH(m_dataFactory.CreateNewSqlData(nullptr), "in_metadata");
    EXPECT_DEATH(Create(Meta(TDW_C_SLONG)), "Invalid enum value 13");
    EXPECT_DEATH(Create(Meta(TDW_SQL_CHAR, static_cast<TDWBufferOwnership>(7), 4)), "Invalid enum value 7");
    EXPECT_DEATH(SqlVarLengthOwnedType(Meta(TDW_SQL_CHAR, TDW_BUFFER_ATTACHED, 4)),
                 "TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership\\(\\)");
    EXPECT_DEATH(SqlVarLengthAttachedType(Meta(TDW_SQL_CHAR, TDW_BUFFER_OWNED, 4)),
                 "TDW_BUFFER_ATTACHED == in_metadata->GetBufferOwnership\\(\\)");
}

// Only a character value reads as text: an INTEGER holding the bytes of "abc" is no string, null or not.
TEST_F(SqlDataTest, TextOfANonCharacterValueIsFatal)
{
    const char* const assertion = "Assertion Failed: typeMeta && typeMeta->IsAnyCharacterType\\(\\)";
    for (const TDWType type : {TDW_SQL_SINTEGER, TDW_SQL_BINARY, TDW_SQL_TYPE_DATE})
    {
        SCOPED_TRACE(type);
        AutoPtr<SqlData> data = Create(Meta(type, TDW_BUFFER_OWNED, 4));
        std::memcpy(data->GetBuffer(), "abc", 4);
        EXPECT_DEATH(velmo_wstring{*data}, assertion);
        data->SetNull(true);
        EXPECT_DEATH(velmo_wstring{*data}, assertion);
    }
}

TEST_F(SqlDataTest, NewOwnedHolderStartsZeroed)
{
    // Its length already spans the buffer, so nothing left over on the heap may show through.
    for (int round = 0; round < 4; ++round)
    {
        AutoPtr<SqlData> data = Create(Meta(TDW_SQL_VARCHAR, TDW_BUFFER_OWNED, 64));
        ASSERT_EQ(64u, data->GetLength());
        const auto* bytes = static_cast<const std::uint8_t*>(data->GetBuffer());
        EXPECT_TRUE(std::all_of(bytes, bytes + data->GetLength(), [](std::uint8_t b) { return 0 == b; }));
        std::memset(data->GetBuffer(), 0xAB, data->GetLength());
    }
}

namespace
{
// Holders and converters copy a value's bytes whole (C BINARY images, hashes), so a value must not keep
// bytes of the storage it was built in: built over 0xAA and over zeros, it has the same bytes.
template <class T> void ExpectNoStorageByteShowsThrough()
{
    alignas(T) unsigned char dirty[sizeof(T)];
    alignas(T) unsigned char clean[sizeof(T)];
    std::memset(dirty, 0xAA, sizeof(T));
    std::memset(clean, 0x00, sizeof(T));
    T* first = ::new (static_cast<void*>(dirty)) T();
    T* second = ::new (static_cast<void*>(clean)) T();
    for (std::size_t i = 0; i < sizeof(T); ++i)
        EXPECT_EQ(clean[i], dirty[i]) << "byte " << i;
    first->~T();
    second->~T();
}
} // namespace

TEST_F(SqlDataTest, ValuesBuiltInDirtyStorageKeepNoneOfItsBytes)
{
    ExpectNoStorageByteShowsThrough<TDWExactNumericType>();
    ExpectNoStorageByteShowsThrough<TDWTime>();
    ExpectNoStorageByteShowsThrough<TDWGuid>();
    ExpectNoStorageByteShowsThrough<TDWSingleFieldInterval>();
    ExpectNoStorageByteShowsThrough<TDWDayHourInterval>();
    ExpectNoStorageByteShowsThrough<TDWDayMinuteInterval>();
    ExpectNoStorageByteShowsThrough<TDWDaySecondInterval>();
    ExpectNoStorageByteShowsThrough<TDWHourMinuteInterval>();
    ExpectNoStorageByteShowsThrough<TDWHourSecondInterval>();
    ExpectNoStorageByteShowsThrough<TDWMinuteSecondInterval>();
    ExpectNoStorageByteShowsThrough<TDWSecondInterval>();
    ExpectNoStorageByteShowsThrough<TDWYearMonthInterval>();
}
} // namespace SqlDataTestFile
