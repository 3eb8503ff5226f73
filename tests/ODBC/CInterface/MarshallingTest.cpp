#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/IcuNarrowText.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"

#include "DSI/DSITestSupport.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Velmo::ODBC::MarshallingTestFile
{
namespace
{
using namespace Support;

std::u16string U16(const SQLWCHAR* in_text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(in_text));
}

// The key of the ErrorException the callable throws, or empty.
template <typename F> std::string KeyOf(F&& in_f)
{
    return TestUtils::Capture(std::forward<F>(in_f)).key;
}

class MarshallingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Driver Manager text is UTF-16, as the driver's start-up sets it.
        velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
        Platform::InitializePlatform(false, 0);
        velmo_wstring::InitializeAppCharEncoding();
    }
    void TearDown() override { Platform::UninitializePlatform(); }

    DSI::DSITest::SettingsScope m_settings;
};

TEST_F(MarshallingTest, WideTextIsCutToFitWithItsFullLengthAndOneWarning)
{
    struct Case
    {
        std::string m_name;
        std::u16string m_text;
        bool m_inChars;
        SQLINTEGER m_bufferLength;
        std::u16string m_written;
        SQLINTEGER m_length;
        bool m_truncated;
    };
    const std::vector<Case> cases = {
        {"fits, in characters", u"abc", true, 4, u"abc", 3, false},
        {"cut, in characters", u"abcdef", true, 4, u"abc", 6, true},
        {"fits, in bytes", u"abc", false, 8, u"abc", 6, false},
        {"cut, in bytes", u"abcdef", false, 8, u"abc", 12, true},
        {"an odd byte count is cut to whole code units", u"abcdef", false, 9, u"abc", 12, true},
        {"no room for the terminator", u"abc", true, 3, u"ab", 3, true},
        {"a surrogate pair is never split", u"a\U0001F600b", true, 3, u"a", 4, true},
        {"empty text", u"", true, 1, u"", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        VelmoTest::FakeWarningListener listener;
        std::array<SQLWCHAR, 16> buffer;
        buffer.fill(0xAAAA);
        SQLINTEGER length = -7;
        bool truncated = false;
        VelmoWStringHelper::DoExtract(velmo_wstring(c.m_text), c.m_inChars, buffer.data(), c.m_bufferLength,
                                      &length, &listener, &truncated);
        EXPECT_EQ(c.m_written, U16(buffer.data()));
        EXPECT_EQ(c.m_length, length);
        EXPECT_EQ(c.m_truncated, truncated);
        ASSERT_EQ(c.m_truncated ? 1u : 0u, listener.GetPostings().size());
        if (c.m_truncated)
        {
            EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, listener.GetPostings()[0].m_diagState);
            EXPECT_EQ("StrRightTruncWarn", listener.GetPostings()[0].m_keyOrText);
        }
    }
}

TEST_F(MarshallingTest, ANegativeOutputLengthIsRefusedBeforeAnythingIsWritten)
{
    for (SQLINTEGER length : {-1, SQL_NTS, -100})
    {
        SCOPED_TRACE(length);
        std::array<SQLWCHAR, 4> buffer;
        buffer.fill(0xAAAA);
        SQLINTEGER outLength = -7;
        EXPECT_EQ("InvalidStrOrBuffLen", KeyOf(
                                             [&]
                                             {
                                                 VelmoWStringHelper::DoExtract(velmo_wstring(u"abc"), true,
                                                                               buffer.data(), length,
                                                                               &outLength, nullptr, nullptr);
                                             }));
        EXPECT_EQ(0xAAAA, buffer[0]);
        EXPECT_EQ(-7, outLength);
    }
    // Without a buffer only the length is told.
    SQLSMALLINT outLength = 0;
    bool truncated = true;
    VelmoWStringHelper::DoExtract(velmo_wstring(u"abc"), false, nullptr, SQLSMALLINT{-1}, &outLength, nullptr,
                                  &truncated);
    EXPECT_EQ(6, outLength);
    EXPECT_FALSE(truncated);
}

TEST_F(MarshallingTest, ASixteenBitLengthSaturates)
{
    const velmo_wstring text(std::u16string(40000, u'x'));
    SQLSMALLINT length = 0;
    std::array<SQLWCHAR, 8> buffer;
    VelmoWStringHelper::DoExtract(text, true, buffer.data(), SQLSMALLINT{8}, &length, nullptr, nullptr);
    EXPECT_EQ(32767, length);
    EXPECT_EQ(32767, CInterfaceUtilities::SaturateToSmallInt(80000));
    EXPECT_EQ(-32768, CInterfaceUtilities::SaturateToSmallInt(-80000));
}

TEST_F(MarshallingTest, DriverManagerTextIsCopiedIntoAndOutOfOwnedBuffers)
{
    const SQLWCHAR text[] = {u'a', u'b', u'c', u'd', u'e', 0};
    ArrayHolder<unsigned char> copy;
    EXPECT_EQ(5, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(text, SQL_NTS, copy));
    EXPECT_EQ(10u, copy.GetCount());
    EXPECT_EQ(3, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(text, 3, copy));
    EXPECT_EQ(6u, copy.GetCount());
    EXPECT_EQ(0, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(text + 5, SQL_NTS, copy));
    EXPECT_EQ(0u, copy.GetCount());
    EXPECT_EQ(0, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(nullptr, SQL_NTS, copy));
    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOf([&] { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(text, -1, copy); }));

    // A result buffered by a task, with its terminator.
    CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(text, 6, copy);
    struct Case
    {
        std::string m_name;
        SQLINTEGER m_targetLength;
        bool m_inBytes;
        std::u16string m_written;
        bool m_truncated;
    };
    const std::vector<Case> cases = {
        {"fits", 6, false, u"abcde", false},
        {"cut in characters", 4, false, u"abc", true},
        {"cut in bytes", 8, true, u"abc", true},
        {"an odd byte count rounds down", 9, true, u"abc", true},
        {"room for the terminator only", 1, false, u"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        std::array<SQLWCHAR, 8> target;
        target.fill(0xAAAA);
        bool truncated = !c.m_truncated;
        CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(
            copy, c.m_inBytes ? 10 : 5, target.data(), c.m_targetLength, c.m_inBytes, truncated, true);
        EXPECT_EQ(c.m_written, U16(target.data()));
        EXPECT_EQ(c.m_truncated, truncated);
        EXPECT_EQ(0xAAAA, target[c.m_written.size() + 1]);
    }
    bool truncated = false;
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(copy, 5, nullptr, 4, false, truncated, true);
    EXPECT_TRUE(truncated);
    std::array<SQLWCHAR, 8> target;
    EXPECT_EQ("InvalidStrOrBuffLen", KeyOf(
                                         [&]
                                         {
                                             CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(
                                                 copy, 5, target.data(), SQL_NTS, false, truncated, true);
                                         }));
}

TEST_F(MarshallingTest, AnsiTextConvertsBothWaysWithTheTerminatorRule)
{
    const SQLWCHAR abc[] = {u'a', u'b', u'c', 0};
    struct Case
    {
        SQLINTEGER m_targetLength;
        std::string m_written;
        bool m_truncated;
    };
    for (const Case& c :
         {Case{3, "ab", true}, Case{4, "abc", false}, Case{1, "", true}, Case{40000, "abc", false}})
    {
        SCOPED_TRACE(c.m_targetLength);
        std::vector<SQLCHAR> target(static_cast<std::size_t>(c.m_targetLength) + 1, 0xAA);
        SQLINTEGER length = 0;
        bool truncated = !c.m_truncated;
        CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(abc, SQL_NTS, target.data(), c.m_targetLength, &length,
                                                      false, ENC_UTF8, &truncated);
        EXPECT_EQ(3, length);
        EXPECT_EQ(c.m_truncated, truncated);
        EXPECT_EQ(c.m_written, std::string(reinterpret_cast<const char*>(target.data())));
    }
    // A zero-length target gets nothing, not even a terminator; a null target is left alone.
    SQLCHAR untouched = 0xAA;
    bool truncated = false;
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(abc, SQL_NTS, &untouched, 0, nullptr, false, ENC_UTF8,
                                                  &truncated);
    EXPECT_EQ(0xAA, untouched);
    EXPECT_TRUE(truncated);
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(abc, SQL_NTS, nullptr, 10, nullptr, false, ENC_UTF8,
                                                  nullptr);
    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOf(
                  [&]
                  {
                      CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(abc, SQL_NTS, &untouched, -1, nullptr,
                                                                    false, ENC_UTF8, nullptr);
                  }));

    const SQLCHAR* ansi = reinterpret_cast<const SQLCHAR*>("h\xC3\xA9llo");
    std::array<SQLWCHAR, 8> wide;
    wide.fill(0xAAAA);
    bool cut = true;
    EXPECT_EQ(5, CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(ansi, SQL_NTS, wide.data(), 8, false, &cut));
    EXPECT_EQ(u"h\u00e9llo", U16(wide.data()));
    EXPECT_FALSE(cut);
    EXPECT_EQ(2, CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(ansi, SQL_NTS, wide.data(), 3, false, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(0,
              CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(nullptr, SQL_NTS, wide.data(), 8, false, &cut));
    EXPECT_EQ(
        "InvalidStrOrBuffLen",
        KeyOf([&] { CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(ansi, -2, wide.data(), 8, false, &cut); }));
}

using IcuNarrowText::Narrow;
using IcuNarrowText::WholeCharacterPrefix;

// Random wide text (ASCII with NULs; in UTF-8 also two-, three- and four-byte characters), in every length
// form (NUL-terminated, characters, bytes, odd bytes) into random ANSI buffers of four ASCII-based encodings:
// the length, the flag and every byte written are ICU's text cut after its last whole character that leaves
// room for the terminator. A failure prints the seed.
TEST_F(MarshallingTest, AnsiTextMatchesIcuInEveryLengthForm)
{
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const EncodingType encodings[] = {ENC_UTF8, ENC_LATIN1, ENC_CP1252, ENC_ISO_8859_2};
    const std::u16string others[] = {u"\u00e9", u"\u20ac", u"\U0001F600"};
    for (int round = 0; round < 3000; ++round)
    {
        const EncodingType encoding = encodings[std::uniform_int_distribution<int>(0, 3)(random)];
        std::u16string text;
        const int units = std::uniform_int_distribution<int>(0, 20)(random);
        for (int i = 0; i < units; ++i)
        {
            const int kind = std::uniform_int_distribution<int>(0, 19)(random);
            if (0 == kind)
                text += u'\0';
            else if ((kind < 4) && (ENC_UTF8 == encoding))
                text += others[static_cast<std::size_t>(kind - 1)];
            else
                text += static_cast<char16_t>(std::uniform_int_distribution<int>(0x20, 0x7F)(random));
        }
        std::vector<SQLWCHAR> wide(text.begin(), text.end());
        wide.push_back(0);
        const int form = std::uniform_int_distribution<int>(0, 3)(random);
        const SQLINTEGER count =
            std::uniform_int_distribution<SQLINTEGER>(0, static_cast<SQLINTEGER>(text.size()))(random);
        const SQLINTEGER length = (0 == form)   ? SQL_NTS
                                  : (1 == form) ? count
                                  : (2 == form) ? 2 * count
                                                : 2 * count + 1;
        const bool inBytes = (form >= 2);
        const SQLINTEGER targetLength = std::uniform_int_distribution<SQLINTEGER>(0, 2 * units + 4)(random);
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", encoding " << ICUUtils::GetEncoding(encoding) << ", length "
                     << length << (inBytes ? " bytes" : "") << ", target " << targetLength);

        std::vector<SQLCHAR> target(static_cast<std::size_t>(targetLength) + 8, 0xAA);
        SQLINTEGER written = -7;
        bool truncated = false;
        const std::string thrown = KeyOf(
            [&]
            {
                CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(wide.data(), length, target.data(),
                                                              targetLength, &written, inBytes, encoding,
                                                              &truncated);
            });
        if (3 == form)
        {
            EXPECT_EQ("StrByteAlignErr", thrown);
            continue;
        }
        ASSERT_EQ("", thrown);

        // The text ends at its first NUL.
        std::u16string used = text.substr(0, (0 == form) ? text.size() : static_cast<std::size_t>(count));
        used = used.substr(0, used.find(u'\0'));
        const std::string narrow = Narrow(used, encoding);
        EXPECT_EQ(static_cast<SQLINTEGER>(narrow.size()), written);
        EXPECT_EQ(narrow.size() + 1 > static_cast<std::size_t>(targetLength), truncated);
        std::vector<SQLCHAR> expected(static_cast<std::size_t>(targetLength) + 8, 0xAA);
        if (0 < targetLength)
        {
            // Whole characters while they leave room for the terminator.
            const std::string prefix =
                WholeCharacterPrefix(used, encoding, static_cast<std::size_t>(targetLength));
            std::copy(prefix.begin(), prefix.end(), expected.begin());
            expected[prefix.size()] = 0;
        }
        ASSERT_EQ(expected, target);
    }
}

TEST_F(MarshallingTest, AnAnsiOutputBufferOfAnySizeGetsAWideBufferThatFits)
{
    // UTF-16 needs at most two code units (four bytes) per character.
    EXPECT_EQ(20, CInterfaceUtilities::GetWideOutputBufferLength(10, false));
    EXPECT_EQ(40, CInterfaceUtilities::GetWideOutputBufferLength(10, true));
    EXPECT_EQ(0, CInterfaceUtilities::GetWideOutputBufferLength(0, false));
    EXPECT_EQ(32767, CInterfaceUtilities::GetWideOutputBufferLength(16384, false));
    EXPECT_EQ(32767, CInterfaceUtilities::GetWideOutputBufferLength(32767, true));
    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOf([] { CInterfaceUtilities::GetWideOutputBufferLength(-1, false); }));
}

TEST(GetInfoSqlTypeTest, EachInformationTypeHasItsKind)
{
    struct Case
    {
        SQLUSMALLINT m_infoType;
        AttributeType m_kind;
    };
    for (const Case& c :
         {Case{SQL_MAX_DRIVER_CONNECTIONS, ATTR_UINT16}, Case{SQL_DATA_SOURCE_NAME, ATTR_WSTRING},
          Case{SQL_DRIVER_HDBC, ATTR_UINT_NATIVE}, Case{SQL_DRIVER_HDESC, ATTR_UINT_NATIVE},
          Case{SQL_FETCH_DIRECTION, ATTR_INT32}, Case{SQL_ODBC_API_CONFORMANCE, ATTR_INT16},
          Case{SQL_SCROLL_OPTIONS, ATTR_UINT32}, Case{SQL_DM_VER, ATTR_WSTRING},
          Case{SQL_CONVERT_GUID, ATTR_UINT32}, Case{SQL_XOPEN_CLI_YEAR, ATTR_WSTRING},
          Case{SQL_CURSOR_SENSITIVITY, ATTR_UINT32}, Case{SQL_MAX_IDENTIFIER_LEN, ATTR_UINT16},
          Case{SQL_ASYNC_NOTIFICATION, ATTR_UINT32}, Case{SQL_TXN_CAPABLE, ATTR_UINT16}})
    {
        EXPECT_EQ(c.m_kind, CInterfaceUtilities::GetInfoSqlType(c.m_infoType)) << c.m_infoType;
    }
    for (SQLUSMALLINT unknown : {174, 200, 9999, 10006, 10020, 10026, 65535})
        EXPECT_EQ("InvalidGetInfoField", KeyOf([&] { CInterfaceUtilities::GetInfoSqlType(unknown); }))
            << unknown;
}
} // namespace
} // namespace Velmo::ODBC::MarshallingTestFile
