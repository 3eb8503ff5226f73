#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/Client/DSIBinaryCollator.h"
#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/DSIBinarySortKeyGetter.h"

#include "DSI/Client/ClientTestSupport.h"
#include "DSI/Client/IResult.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace Velmo::DSI::HashingAndCollationTestFile
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes Utf8(const std::string& in_text)
{
    return Bytes(in_text.begin(), in_text.end());
}

Bytes Utf16(const std::u16string& in_text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(in_text.data());
    return Bytes(bytes, bytes + 2 * in_text.size());
}

// The bytes of a value; never a null pointer, so that an empty value is not a null one.
const std::uint8_t* At(const Bytes& in_bytes)
{
    static const std::uint8_t none = 0;
    return in_bytes.empty() ? &none : in_bytes.data();
}

std::uint32_t Size(const Bytes& in_bytes)
{
    return static_cast<std::uint32_t>(in_bytes.size());
}

template <class T> Bytes Image(const T& in_value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), static_cast<const void*>(&in_value), sizeof(T));
    return bytes;
}

// The image of the value with every padding byte of T changed: the bytes that the constructor of a T with
// member initialisers leaves as they were in memory.
template <class T> Bytes WithOtherPadding(const T& in_value)
{
    Bytes image = Image(in_value);
    if constexpr (!std::is_trivially_default_constructible_v<T>)
    {
        alignas(T) std::uint8_t zeros[sizeof(T)];
        alignas(T) std::uint8_t ones[sizeof(T)];
        std::memset(zeros, 0x00, sizeof(T));
        std::memset(ones, 0xFF, sizeof(T));
        new (zeros) T;
        new (ones) T;
        for (std::size_t i = 0; i < sizeof(T); ++i)
        {
            if (zeros[i] != ones[i])
                image[i] ^= 0x5A;
        }
    }
    return image;
}

// Values of a column type: images that are equal values of the type, and an image of another value.
struct HashCase
{
    const char* m_name;
    std::int16_t m_sqlType;
    bool m_isUnsigned;
    std::vector<Bytes> m_equal;
    Bytes m_other;
};

template <class T>
HashCase Fixed(const char* in_name, std::int16_t in_sqlType, bool in_isUnsigned, const T& in_value,
               const T& in_other)
{
    return {
        in_name, in_sqlType, in_isUnsigned, {Image(in_value), WithOtherPadding(in_value)}, Image(in_other)};
}

Bytes Numeric(const char* in_text)
{
    return Image(Support::TDWExactNumericType(in_text, std::strlen(in_text)));
}

TEST(DSIHashingTest, ValuesThatCompareEqualHashEqualForEveryHashedType)
{
    using namespace Support;
    const std::vector<HashCase> cases = {
        {"VARCHAR", SQL_VARCHAR, false, {Utf8("ab"), Utf8("ab \t "), Utf8("ab\t")}, Utf8("abc")},
        {"CHAR", SQL_CHAR, false, {Utf8("x"), Utf8("x   ")}, Utf8(" x")},
        {"LONGVARCHAR", SQL_LONGVARCHAR, false, {Utf8("\xc3\xa9"), Utf8("\xc3\xa9 ")}, Utf8("e")},
        {"WCHAR", SQL_WCHAR, false, {Utf16(u"ab"), Utf16(u"ab  \t")}, Utf16(u"ab\u2000")},
        {"WVARCHAR", SQL_WVARCHAR, false, {Utf16(u"ab"), Utf16(u"ab ")}, Utf16(u"a")},
        {"WLONGVARCHAR", SQL_WLONGVARCHAR, false, {Utf16(u"\u00e9"), Utf16(u"\u00e9 ")}, Utf16(u"e")},
        {"BINARY", SQL_BINARY, false, {{1, 0, 2}, {1, 0, 2}}, {1, 0, 2, 0}},
        {"VARBINARY", SQL_VARBINARY, false, {{1, 2}, {1, 2}}, {1, 2, 0x20}},
        {"LONGVARBINARY", SQL_LONGVARBINARY, false, {{0x20}, {0x20}}, {}},
        Fixed("BIT", SQL_BIT, false, std::uint8_t{1}, std::uint8_t{0}),
        Fixed("TINYINT", SQL_TINYINT, false, std::int8_t{-3}, std::int8_t{3}),
        Fixed("SMALLINT", SQL_SMALLINT, true, std::uint16_t{500}, std::uint16_t{501}),
        Fixed("INTEGER", SQL_INTEGER, false, std::int32_t{-7}, std::int32_t{7}),
        Fixed("BIGINT", SQL_BIGINT, true, std::uint64_t{1} << 40, std::uint64_t{1} << 41),
        {"NUMERIC",
         SQL_NUMERIC,
         false,
         {Numeric("12"), Numeric("12.00"), Numeric("+12.0")},
         Numeric("12.01")},
        {"DECIMAL", SQL_DECIMAL, false, {Numeric("-0.5"), Numeric("-.50")}, Numeric("0.5")},
        Fixed("DATE", SQL_TYPE_DATE, false, TDWDate(2024, 2, 29), TDWDate(2024, 3, 1)),
        Fixed("TIME", SQL_TYPE_TIME, false, TDWTime(10, 20, 30, 5), TDWTime(10, 20, 31, 5)),
        Fixed("TIMESTAMP", SQL_TYPE_TIMESTAMP, false, TDWTimestamp(2024, 1, 2, 3, 4, 5, 6),
              TDWTimestamp(2024, 1, 2, 3, 4, 5, 7)),
        Fixed("GUID", SQL_GUID, false, TDWGuid("01234567-89ab-cdef-0123-456789abcdef", true),
              TDWGuid("01234567-89ab-cdef-0123-456789abcdee", true)),
        Fixed("INTERVAL YEAR", SQL_INTERVAL_YEAR, false, TDWSingleFieldInterval{5, false},
              TDWSingleFieldInterval{6, false}),
        Fixed("INTERVAL MONTH", SQL_INTERVAL_MONTH, false, TDWSingleFieldInterval{5, true},
              TDWSingleFieldInterval{5, false}),
        Fixed("INTERVAL DAY", SQL_INTERVAL_DAY, false, TDWSingleFieldInterval{0, false},
              TDWSingleFieldInterval{1, false}),
        Fixed("INTERVAL HOUR", SQL_INTERVAL_HOUR, false, TDWSingleFieldInterval{7, true},
              TDWSingleFieldInterval{8, true}),
        Fixed("INTERVAL MINUTE", SQL_INTERVAL_MINUTE, false, TDWSingleFieldInterval{9, false},
              TDWSingleFieldInterval{9, true}),
        Fixed("INTERVAL SECOND", SQL_INTERVAL_SECOND, false, TDWSecondInterval{1, 2, false},
              TDWSecondInterval{1, 3, false}),
        Fixed("INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, false, TDWYearMonthInterval{1, 2, false},
              TDWYearMonthInterval{2, 1, false}),
        Fixed("INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR, false, TDWDayHourInterval{1, 2, true},
              TDWDayHourInterval{1, 3, true}),
        Fixed("INTERVAL DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE, false,
              TDWDayMinuteInterval{1, 2, 3, false}, TDWDayMinuteInterval{1, 2, 4, false}),
        Fixed("INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND, false,
              TDWDaySecondInterval{1, 2, 3, 4, 5, false}, TDWDaySecondInterval{1, 2, 3, 4, 6, false}),
        Fixed("INTERVAL HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE, false,
              TDWHourMinuteInterval{1, 2, false}, TDWHourMinuteInterval{2, 2, false}),
        Fixed("INTERVAL HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND, false,
              TDWHourSecondInterval{1, 2, 3, 4, false}, TDWHourSecondInterval{1, 2, 3, 4, true}),
        Fixed("INTERVAL MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, false,
              TDWMinuteSecondInterval{1, 2, 3, false}, TDWMinuteSecondInterval{1, 2, 0, false}),
    };

    ClientTest::TypeMaker maker;
    for (const HashCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<IColumn> column = maker.Column(velmo_wstring(u"c"), c.m_sqlType, c.m_isUnsigned);
        AutoPtr<IHasher> hasher = column->CreateHasher(17);
        ASSERT_FALSE(hasher.IsNull());
        const std::uint64_t first = hasher->Hash(At(c.m_equal[0]), Size(c.m_equal[0]));
        for (const Bytes& equal : c.m_equal)
            EXPECT_EQ(first, hasher->Hash(At(equal), Size(equal)));
        EXPECT_NE(first, hasher->Hash(At(c.m_other), Size(c.m_other)));

        // The seed takes part.
        hasher->SetSeed(18);
        EXPECT_NE(first, hasher->Hash(At(c.m_equal[0]), Size(c.m_equal[0])));
    }

    // A time's fraction takes no part in its hash.
    FixedLenTypeHasher<Support::TDWTime> timeHasher;
    const Bytes time = Image(Support::TDWTime(1, 2, 3, 4));
    const Bytes otherFraction = Image(Support::TDWTime(1, 2, 3, 999));
    EXPECT_EQ(timeHasher.Hash(time.data(), sizeof(Support::TDWTime)),
              timeHasher.Hash(otherFraction.data(), sizeof(Support::TDWTime)));
}

TEST(DSIHashingTest, CharacterValuesHashAlikeExactlyWhenTheCollatorFindsThemEqual)
{
    const std::vector<std::pair<Support::EncodingType, std::vector<Bytes>>> families = {
        {Support::ENC_UTF8,
         {Utf8(""), Utf8(" "), Utf8("\t"), Utf8("ab"), Utf8("ab  "), Utf8("ab\t "), Utf8("a b"),
          Utf8("\xc3\xa9"), Utf8("\xc3\xa9 "), Utf8(" ab")}},
        {Support::ENC_UTF16_LE,
         {Utf16(u""), Utf16(u"  "), Utf16(u"ab"), Utf16(u"ab \t"), Utf16(u"ab\u2000"), Utf16(u"a\u0120"),
          Utf16(u"a ")}},
    };
    for (const auto& [encoding, values] : families)
    {
        Support::SharedPtr<ICollationFactory> factory = DSIBinaryCollationFactory::GetDefault();
        AutoPtr<ICollator> collator = factory->CreateCollator(encoding);
        AutoPtr<IHasher> hasher = factory->CreateHasher(encoding);
        for (const Bytes& left : values)
        {
            for (const Bytes& right : values)
            {
                const bool isEqual = 0 == collator->Compare(At(left), Size(left), At(right), Size(right));
                const bool hashesAlike =
                    hasher->Hash(At(left), Size(left)) == hasher->Hash(At(right), Size(right));
                EXPECT_EQ(isEqual, hashesAlike) << encoding << " " << left.size() << " " << right.size();
            }
        }
    }
}
TEST(DSIHashingTest, BinaryHashesDependOnTheBytesAlone)
{
    DSIBinaryHasher hasher;
    const std::uint8_t empty = 0;
    EXPECT_EQ(0U, hasher.Hash(&empty, 0));
    EXPECT_EQ(0U, hasher.Hash(nullptr, 0));

    const Bytes value = Utf8("an unaligned value of some length");
    const std::uint64_t expected = hasher.Hash(At(value), Size(value));
    std::vector<std::uint8_t> buffer(value.size() + 16);
    for (std::size_t offset = 1; offset < 16; ++offset)
    {
        std::copy(value.begin(), value.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        EXPECT_EQ(expected, hasher.Hash(buffer.data() + offset, static_cast<std::uint32_t>(value.size())))
            << offset;
    }

    // Null values give the seed.
    DSIBinaryHasherWithRightTrimmer trimming(Support::ENC_UTF8);
    ExactNumericHasher numeric;
    for (IHasher* seeded : std::initializer_list<IHasher*>{&trimming, &numeric})
    {
        seeded->SetSeed(23);
        EXPECT_EQ(23U, seeded->Hash(nullptr, 0));
    }
}

TEST(DSIHashingTest, ColumnsWithoutAHasherGetNone)
{
    ClientTest::TypeMaker maker;
    for (const std::int16_t type : {SQL_DOUBLE, SQL_REAL, SQL_FLOAT})
        EXPECT_TRUE(maker.Column(velmo_wstring(u"c"), type)->CreateHasher(0).IsNull()) << type;
    AutoPtr<IHasher> bit = maker.Column(velmo_wstring(u"c"), SQL_BIT)->CreateHasher(0);
    EXPECT_NE(nullptr, dynamic_cast<IntegerTypeHasher<1>*>(bit.Get()));
}

TEST(DSIBinaryCollatorTest, StringsOrderByTheirBytesWithoutTrailingBlanks)
{
    struct Case
    {
        Support::EncodingType m_encoding;
        Bytes m_left;
        Bytes m_right;
        int m_order;
    };
    const std::vector<Case> cases = {
        {Support::ENC_UTF8, Utf8("ab"), Utf8("ab  "), 0},
        {Support::ENC_UTF8, Utf8("ab"), Utf8("abc"), -1},
        {Support::ENC_UTF8, Utf8("abc"), Utf8("ab"), 1},
        {Support::ENC_UTF8, {0x80}, {0x7F}, 1},
        {Support::ENC_UTF8, Utf8(""), Utf8(" \t"), 0},
        {Support::ENC_UTF8, Utf8(" a"), Utf8("a"), -1},
        // In UTF-16LE the low byte decides first: U+0101 orders before U+0002.
        {Support::ENC_UTF16_LE, Utf16(u"\u0101"), Utf16(u"\u0002"), -1},
        {Support::ENC_UTF16_LE, Utf16(u"x"), Utf16(u"x \t"), 0},
        {Support::ENC_UTF16_LE, Utf16(u"x"), Utf16(u"x\u2000"), -1},
    };
    for (const Case& c : cases)
    {
        DSIBinaryCollator collator(c.m_encoding);
        EXPECT_EQ(c.m_order, collator.Compare(At(c.m_left), Size(c.m_left), At(c.m_right), Size(c.m_right)))
            << c.m_encoding << " " << c.m_left.size() << " " << c.m_right.size();
    }
}

TEST(DSIBinarySortKeyGetterTest, SortKeysHoldTheValueAndOrderLikeIt)
{
    DSIBinarySortKeyGetter getter;
    const std::vector<Bytes> values = {
        {}, {0}, {0, 0, 1}, Utf8("a"), {'a', 0, 'b'}, Utf8("ab"), {0xFF, 0x00, 0xFE}};
    std::vector<Bytes> keys;
    for (const Bytes& value : values)
    {
        const std::uint32_t length = static_cast<std::uint32_t>(value.size());
        Bytes key(getter.GetSortKeyBufferLength(At(value), length));
        key.resize(getter.GetSortKey(At(value), length, key.data(), Size(key)));
        EXPECT_EQ(0, key.back());
        EXPECT_EQ(key.end() - 1, std::find(key.begin(), key.end(), 0));
        keys.push_back(key);

        Bytes back(value.size() + 1, 0xEE);
        std::uint32_t backLength = 0;
        EXPECT_TRUE(getter.RetrieveData(At(key), Size(key), back.data(), Size(back), backLength));
        EXPECT_EQ(value, Bytes(back.begin(), back.begin() + backLength));
        if (!value.empty())
        {
            EXPECT_FALSE(getter.RetrieveData(At(key), Size(key), back.data(), length - 1, backLength));
            EXPECT_EQ(length, backLength);
        }
    }
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
    {
        EXPECT_LT(values[i], values[i + 1]);
        EXPECT_LT(keys[i], keys[i + 1]) << i;
    }
    EXPECT_FALSE(getter.GetSortKeyProperty(0));
    EXPECT_TRUE(getter.GetSortKeyProperty(1));

    // A piece of the value into a SqlData.
    ClientTest::TypeMaker maker;
    AutoPtr<Support::SqlData> data = maker.Data(SQL_VARBINARY);
    const Bytes& key = keys[4];
    EXPECT_TRUE(getter.RetrieveData(At(key), Size(key), data.Get(), 1, 1));
    EXPECT_EQ(1U, data->GetLength());
    EXPECT_EQ(0, *static_cast<const std::uint8_t*>(data->GetBuffer()));
    EXPECT_FALSE(getter.RetrieveData(At(key), Size(key), data.Get(), 1, RETRIEVE_ALL_DATA));
    EXPECT_EQ(2U, data->GetLength());
}

TEST(DSIBinaryCollationFactoryTest, TheDefaultIsTheBinaryCollation)
{
    Support::SharedPtr<ICollationFactory> factory = DSIBinaryCollationFactory::GetDefault();
    EXPECT_EQ(factory.Get(), DSIBinaryCollationFactory::GetDefault().Get());
    EXPECT_EQ(u"BINARY", factory->GetName());
    DSIBinaryCollationFactory other;
    EXPECT_TRUE(other.IsEquivalent(factory.Get()));
    EXPECT_NE(nullptr,
              dynamic_cast<DSIBinaryHasherWithRightTrimmer*>(factory->CreateHasher(Support::ENC_UTF8).Get()));
    EXPECT_NE(nullptr,
              dynamic_cast<DSIBinarySortKeyGetter*>(factory->CreateSortKeyGetter(Support::ENC_UTF8).Get()));
}
} // namespace
} // namespace Velmo::DSI::HashingAndCollationTestFile
