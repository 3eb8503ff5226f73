// Encoding names, aliases, per-encoding facts and the converter behind every EncodingType.

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <string>

namespace EncodingTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
struct NameCase
{
    const char* m_name;
    EncodingType m_expected;
};

TEST(ICUUtilsTest, ConverterNamesOfKnownValues)
{
    const NameCase cases[] = {
        {"UTF-8", ENC_UTF8},
        {"UTF-16LE", ENC_UTF16_LE},
        {"UTF-16BE", ENC_UTF16_BE},
        {"UTF-32LE", ENC_UTF32_LE},
        {"UTF-32BE", ENC_UTF32_BE},
        {"latin1", ENC_LATIN1},
        {"cp1252", ENC_CP1252},
        {"US-ASCII", ENC_US_ASCII},
        {"ISO_2022,locale=ja,version=1", ENC_ISO_2022_LOCALE_JA_VERSION_1},
        {"ISO_646.irv:1991", ENC_ISO_646_IRV_1991},
        {"macintosh", ENC_MACINTOSH},
        {"IBM00858", ENC_IBM00858},
        {"ibm-5348", ENC_IBM_5348},
        {"ibm-1363_P11B-1998", ENC_IBM_1363_P11B_1998},
        {"IBM868", ENC_IBM868},
        {"CESU-8", ENC_CESU8},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(c.m_name, ICUUtils::GetEncoding(c.m_expected)) << c.m_expected;
}

TEST(ICUUtilsTest, NamesResolveInAnyCase)
{
    const NameCase cases[] = {
        {"UTF-8", ENC_UTF8},
        {"utf-8", ENC_UTF8},
        {"Utf-8", ENC_UTF8},
        {"uTf-8", ENC_UTF8},
        {"LATIN1", ENC_LATIN1},
        {"windows-31j", ENC_WINDOWS_31J},
        {"iso_2022,LOCALE=JA,version=1", ENC_ISO_2022_LOCALE_JA_VERSION_1},
        // The further names of the table.
        {"ISO-2022-JP-1", ENC_ISO_2022_LOCALE_JA_VERSION_1},
        {"jis_encoding", ENC_ISO_2022_LOCALE_JA_VERSION_1},
        {"Shift-JIS", ENC_SJIS},
        {"ISO-646-IRV", ENC_ISO_646_IRV_1991},
        {"ISO-2022-KR", ENC_ISO_2022_LOCALE_KO_VERSION_0},
        {"ISO-2022-JP", ENC_ISO_2022_LOCALE_JA_VERSION_0},
        {"ISO-2022-JP-2", ENC_ISO_2022_LOCALE_JA_VERSION_2},
        {"TIS-620", ENC_WINDOWS_874},
        {"WINDOWS-949", ENC_WINDOWS_949_2000},
        {"IBM-1363", ENC_IBM_1363_P11B_1998},
        {"WINDOWS-936", ENC_WINDOWS_936_2000},
        {"windows-950", ENC_WINDOWS_950_2000},
    };
    for (const NameCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, ICUUtils::GetEncodingEnum_Internal(c.m_name)) << c.m_name;
        EXPECT_EQ(c.m_expected, ICUUtils::GetEncodingEnum(c.m_name)) << c.m_name;
    }
}

TEST(ICUUtilsTest, EveryAssignedValueRoundTripsThroughItsName)
{
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        if ((119 <= value) && (value <= 139))
            continue;
        const EncodingType encoding = static_cast<EncodingType>(value);
        EXPECT_EQ(encoding, ICUUtils::GetEncodingEnum_Internal(ICUUtils::GetEncoding(encoding))) << value;
    }
}

TEST(ICUUtilsTest, UnassignedValuesAreNotInTheNameTable)
{
    for (std::int32_t value = 119; value <= 139; ++value)
    {
        const char* name = ICUUtils::GetEncoding(static_cast<EncodingType>(value));
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(name)) << name;
    }
}

TEST(ICUUtilsTest, AliasesAreLookedUpThroughICU)
{
    // None of these is a table key; ICU knows each as an alias of a converter that is.
    const NameCase cases[] = {
        {"utf8", ENC_UTF8},
        {"ISO-8859-1", ENC_LATIN1},
        // The first of ICU's aliases that the table knows wins: "ibm-5348" comes before "cp1252".
        {"windows-1252", ENC_IBM_5348},
        {"ascii", ENC_US_ASCII},
        {"koi8r", ENC_KOI8_R},
    };
    for (const NameCase& c : cases)
    {
        EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(c.m_name)) << c.m_name;
        EXPECT_EQ(c.m_expected, ICUUtils::GetEncodingEnum(c.m_name)) << c.m_name;
    }
}

TEST(ICUUtilsTest, UnknownNamesThrowEncodingNotRecog)
{
    for (const char* name : {"no-such-encoding", "", "UTF-9", "x-velmo-unassigned-119"})
    {
        EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(name)) << name;
        EXPECT_EQ("EncodingNotRecog", KeyOfThrown([&] { ICUUtils::GetEncodingEnum(name); })) << name;
    }
    EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(nullptr));
}

TEST(ICUUtilsTest, DefaultEncodingFollowsICUsDefaultConverter)
{
    EXPECT_EQ(ICUUtils::GetEncodingEnum(ucnv_getDefaultName()), ICUUtils::GetDefaultEncoding());
}

TEST(ICUUtilsDeathTest, OutOfRangeValuesAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ICUUtils::GetEncoding(static_cast<EncodingType>(141)), "ENC_MAX >= in_encType");
    EXPECT_DEATH(ICUUtils::GetEncoding(ENC_INVALID), "0 <= static_cast<std::int32_t>\\(in_encType\\)");
}

// Every value either converts with its ICU converter from Debian's ICU data, or fails with
// "ICUCreateUConverterErr" naming the converter; only the unassigned values may fail.
TEST(ICUUtilsTest, EveryEncodingOpensItsConverterOrReportsICUCreateUConverterErr)
{
    UseAppEncoding(&Utf8Source);
    const char bytes[8] = {'a', 0, 0, 0, 'b', 0, 0, 0};
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        const EncodingType encoding = static_cast<EncodingType>(value);
        const char* name = ICUUtils::GetEncoding(encoding);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        const bool opens =
            (nullptr != converter) && ((U_ZERO_ERROR == status) || (U_AMBIGUOUS_ALIAS_WARNING == status));
        ucnv_close(converter);

        const bool unassigned = (119 <= value) && (value <= 139);
        EXPECT_EQ(!unassigned, opens) << value << " " << name;

        const std::string key = KeyOfThrown([&] { velmo_wstring s(bytes, 8, encoding); });
        if (opens)
        {
            EXPECT_EQ("<nothing thrown>", key) << name;
            const std::string outKey = KeyOfThrown(
                [&]
                {
                    if (1 == EncodingInfo::GetNumBytesInCodeUnit(encoding))
                        velmo_wstring("ab").GetAsAnsiString(encoding);
                });
            EXPECT_EQ("<nothing thrown>", outKey) << name;
        }
        else
        {
            EXPECT_EQ("ICUCreateUConverterErr", key) << name;
            EXPECT_EQ(std::vector<std::string>{name},
                      ParamsOfThrown([&] { velmo_wstring s(bytes, 8, encoding); }));
            EXPECT_EQ("ICUCreateUConverterErr",
                      KeyOfThrown([&] { velmo_wstring("ab").GetAsAnsiString(encoding); }));
        }
    }
}

struct FactCase
{
    EncodingType m_encoding;
    std::uint8_t m_bytesInCodeUnit;
    std::uint8_t m_maxCodeUnits;
    bool m_asciiSuperset;
};

TEST(EncodingInfoTest, PerEncodingFacts)
{
    const FactCase cases[] = {
        {ENC_INVALID, 1, 2, false},
        {ENC_UTF8, 1, 4, true},
        {ENC_UTF16_LE, 2, 2, false},
        {ENC_UTF16_BE, 2, 2, false},
        {ENC_UTF32_LE, 4, 1, false},
        {ENC_UTF32_BE, 4, 1, false},
        {ENC_LATIN1, 1, 1, true},
        {ENC_US_ASCII, 1, 1, true},
        {ENC_ISO_8859_10, 1, 2, true},
        {ENC_ISO_2022_LOCALE_JA_VERSION_1, 1, 6, false},
        {ENC_SJIS, 1, 2, false},
        {ENC_EUC_JP, 1, 3, false},
        {ENC_ISO_646_IRV_1991, 1, 2, true},
        {ENC_ISO_2022_LOCALE_KO_VERSION_0, 1, 8, false},
        {ENC_ISO_2022_CN, 1, 8, false},
        {ENC_ISO_2022_CN_EXT, 1, 8, false},
        {ENC_HP_ROMAN8, 1, 2, true},
        {ENC_CP850, 1, 1, true},
        {ENC_IBM037, 1, 1, false},
        {ENC_HZ_GB_2312, 1, 4, false},
        {ENC_IBM00858, 1, 2, true},
        {ENC_CP1253, 1, 1, false},
        {ENC_CP1258, 1, 2, true},
        {ENC_IBM_5354, 1, 1, true},
        {ENC_IBM868, 1, 2, false},
        {static_cast<EncodingType>(125), 1, 2, false},
        {ENC_CESU8, 1, 6, true},
        {static_cast<EncodingType>(141), 1, 2, false},
        {static_cast<EncodingType>(-7), 1, 2, false},
    };
    for (const FactCase& c : cases)
    {
        EXPECT_EQ(c.m_bytesInCodeUnit, EncodingInfo::GetNumBytesInCodeUnit(c.m_encoding)) << c.m_encoding;
        EXPECT_EQ(c.m_maxCodeUnits, EncodingInfo::GetMaxCodeUnitsInCodePoint(c.m_encoding)) << c.m_encoding;
        EXPECT_EQ(c.m_bytesInCodeUnit * c.m_maxCodeUnits, EncodingInfo::GetMaxBytesInCodePoint(c.m_encoding))
            << c.m_encoding;
        EXPECT_EQ(c.m_asciiSuperset, EncodingInfo::IsASCIISuperset(c.m_encoding)) << c.m_encoding;
    }
}

TEST(EncodingInfoTest, AsciiSupersetsReallyMapAsciiToItself)
{
    UseAppEncoding(&Utf8Source);
    // Printable ASCII and the line controls; ICU's PC code pages (IBM437, CP850, ...) swap the controls
    // 0x1A, 0x1C and 0x7F, which no text of this driver relies on.
    std::string ascii = "\t\n\r";
    for (int c = 0x20; c < 0x7F; ++c)
        ascii.push_back(static_cast<char>(c));
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        const EncodingType encoding = static_cast<EncodingType>(value);
        if (!EncodingInfo::IsASCIISuperset(encoding))
            continue;
        const velmo_wstring decoded(ascii.data(), static_cast<std::int32_t>(ascii.size()), encoding);
        EXPECT_EQ(velmo_wstring(ascii), decoded) << ICUUtils::GetEncoding(encoding);
    }
}

struct ConvertedLengthCase
{
    std::uint32_t m_length;
    EncodingType m_source;
    EncodingType m_target;
    std::uint32_t m_expected;
};

TEST(EncodingInfoTest, MaxConvertedByteLength)
{
    const ConvertedLengthCase cases[] = {
        {10, ENC_UTF8, ENC_UTF16_LE, 40},
        {10, ENC_UTF16_LE, ENC_UTF8, 20},
        {10, ENC_CP1252, ENC_CP1252, 10},
        {0xFFFFFFFFu, ENC_CP1252, ENC_CP1252, 0xFFFFFFFFu},
        {7, ENC_UTF32_LE, ENC_UTF8, 7},
        {7, ENC_UTF16_LE, ENC_CESU8, 21},
        {1073741823u, ENC_UTF8, ENC_UTF16_LE, 4294967292u},
        {1073741824u, ENC_UTF8, ENC_UTF16_LE, 0xFFFFFFFFu},
        {0x80000000u, ENC_UTF8, ENC_UTF16_LE, 0xFFFFFFFFu},
    };
    for (const ConvertedLengthCase& c : cases)
        EXPECT_EQ(c.m_expected, EncodingInfo::GetMaxConvertedByteLength(c.m_length, c.m_source, c.m_target))
            << c.m_length << " " << c.m_source << " " << c.m_target;
}

TEST(EncodingInfoTest, NullTerminatedStringLength)
{
    const char16_t utf16[] = u"abc";
    EXPECT_EQ(6, EncodingInfo::GetNullTerminatedStringLength(utf16, ENC_UTF16_LE));

    // Zero bytes inside a code unit are not terminators.
    const unsigned char utf16be[] = {0, 'a', 0, 'b', 0x30, 0, 0, 0};
    EXPECT_EQ(6, EncodingInfo::GetNullTerminatedStringLength(utf16be, ENC_UTF16_BE));
    const unsigned char utf32le[] = {'a', 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(8, EncodingInfo::GetNullTerminatedStringLength(utf32le, ENC_UTF32_LE));
    const unsigned char utf32be[] = {0, 0, 0, 'a', 0, 0, 0, 0};
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(utf32be, ENC_UTF32_BE));

    EXPECT_EQ(3, EncodingInfo::GetNullTerminatedStringLength("ab\xE9", ENC_LATIN1));
    EXPECT_EQ(0, EncodingInfo::GetNullTerminatedStringLength("", ENC_UTF8));
    EXPECT_EQ(0, EncodingInfo::GetNullTerminatedStringLength(nullptr, ENC_UTF8));
}
} // namespace
} // namespace EncodingTestFile
