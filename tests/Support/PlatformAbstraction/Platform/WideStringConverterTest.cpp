#include "PlatformTestUtils.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace WideStringConverterTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
// Text every one of these encodings can hold, and a wider one for the Unicode encodings.
const std::u16string LATIN_TEXT = u"Caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m 0123456789 ~!@#";
const std::u16string UNICODE_TEXT = u"a\u00E9\u20AC\u4E2D\u6587\U0001F600z";

struct Sample
{
    EncodingType encoding;
    std::u16string text;
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    for (EncodingType e : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE, ENC_CESU8})
        samples.push_back({e, UNICODE_TEXT});
    for (EncodingType e : {ENC_LATIN1, ENC_CP1252, ENC_IBM_5348})
        samples.push_back({e, LATIN_TEXT});
    samples.push_back({ENC_US_ASCII, u"plain ASCII text"});
    return samples;
}
} // namespace

// Once the platform is started, velmo_wstring converts through the platform's pooled converter, and every
// conversion gives the text it gave before; the last stop takes the converter away again.
TEST(PlatformConverterRouting, ConversionsGoThroughPlatformAndKeepTheirText)
{
    ASSERT_EQ(nullptr, Platform::GetPlatform());
    struct Before
    {
        velmo_wstring decoded;
        std::string narrow;
    };
    std::vector<Before> before;
    for (const Sample& sample : Samples())
    {
        const std::vector<unsigned char> bytes = IcuEncode(sample.text, sample.encoding);
        velmo_wstring decoded(bytes.data(), static_cast<std::int32_t>(bytes.size()), sample.encoding);
        std::string narrow = (1 == EncodingInfo::GetNumBytesInCodeUnit(sample.encoding))
                                 ? decoded.GetAsAnsiString(sample.encoding)
                                 : std::string();
        before.push_back({decoded, narrow});
    }
    const std::wstring wideBefore = velmo_wstring(UNICODE_TEXT).GetAsPlatformWString();

    {
        ScopedPlatform platform;
        ASSERT_NE(nullptr, platform->GetWStringConverter());
        EXPECT_EQ(static_cast<IWStringConverter*>(platform->GetWStringConverter()),
                  WStringConverterRegistry::GetConverter());

        std::size_t index = 0;
        for (const Sample& sample : Samples())
        {
            SCOPED_TRACE(ICUUtils::GetEncoding(sample.encoding));
            const std::vector<unsigned char> bytes = IcuEncode(sample.text, sample.encoding);
            velmo_wstring decoded(bytes.data(), static_cast<std::int32_t>(bytes.size()), sample.encoding);
            EXPECT_EQ(before[index].decoded, decoded);
            EXPECT_EQ(velmo_wstring(sample.text), decoded);
            if (1 == EncodingInfo::GetNumBytesInCodeUnit(sample.encoding))
            {
                EXPECT_EQ(before[index].narrow, decoded.GetAsAnsiString(sample.encoding));
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), decoded.GetAsAnsiString(sample.encoding));
            }
            ++index;
        }
        EXPECT_EQ(wideBefore, velmo_wstring(UNICODE_TEXT).GetAsPlatformWString());
        EXPECT_EQ(UNICODE_TEXT, velmo_wstring(wideBefore).GetAsU16String());
    }
    EXPECT_EQ(nullptr, WStringConverterRegistry::GetConverter());
}

// The kernel path, the UTF-16 copy and ICU give the text plain ICU gives, both ways.
TEST(WideStringConverterTest, RoundTripsEveryPathLikeICU)
{
    WideStringConverter converter;
    for (const Sample& sample : Samples())
    {
        SCOPED_TRACE(ICUUtils::GetEncoding(sample.encoding));
        const std::vector<unsigned char> expected = IcuEncode(sample.text, sample.encoding);
        const std::int32_t exact = converter.GetLengthAsEncoding(
            sample.text.data(), static_cast<std::int32_t>(sample.text.size()), sample.encoding);
        EXPECT_EQ(static_cast<std::int32_t>(expected.size()), exact);
        const std::int32_t bound = converter.GetUpperBoundLengthAsEncoding(
            sample.text.data(), static_cast<std::int32_t>(sample.text.size()), sample.encoding);
        EXPECT_GE(bound, exact);

        std::vector<unsigned char> out(static_cast<std::size_t>(bound) + 4, 0xEE);
        bool truncated = true;
        const std::int32_t written =
            converter.ConvertFromWString(sample.text.data(), static_cast<std::int32_t>(sample.text.size()),
                                         out.data(), bound, sample.encoding, truncated);
        EXPECT_FALSE(truncated);
        ASSERT_EQ(exact, written);
        EXPECT_EQ(expected, Bytes(out.data(), static_cast<std::size_t>(written)));
        EXPECT_EQ(0xEE, out[static_cast<std::size_t>(bound)]);

        velmo_wstring back(u"previous");
        converter.ConvertToWString(expected.data(), static_cast<std::int32_t>(expected.size()),
                                   sample.encoding, back);
        EXPECT_EQ(velmo_wstring(sample.text), back);
    }
}

TEST(WideStringConverterTest, ToWStringSpecialInputs)
{
    WideStringConverter converter;
    velmo_wstring out(u"x");
    converter.ConvertToWString(nullptr, 4, ENC_UTF8, out);
    EXPECT_TRUE(out.IsNull());

    converter.ConvertToWString("abc", 0, ENC_UTF8, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
    out = velmo_wstring(u"keep");
    converter.ConvertToWString("abc", 0, ENC_LATIN1, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());

    converter.ConvertToWString("caf\xC3\xA9", VELMO_NTS, ENC_UTF8, out);
    EXPECT_EQ(velmo_wstring(u"caf\u00E9"), out);

    // An odd last byte of UTF-16LE is dropped.
    const unsigned char utf16[] = {'h', 0, 'i', 0, 'x'};
    converter.ConvertToWString(utf16, 5, ENC_UTF16_LE, out);
    EXPECT_EQ(velmo_wstring(u"hi"), out);

    // Ill-formed input is substituted by the kernel and by ICU alike.
    converter.ConvertToWString("a\xFF"
                               "b",
                               3, ENC_UTF8, out);
    EXPECT_EQ(velmo_wstring(u"a\uFFFDb"), out);
    const unsigned char utf32[] = {0x00, 0x00, 0x11, 0x00, 'b', 0, 0, 0};
    converter.ConvertToWString(utf32, 8, ENC_UTF32_LE, out);
    EXPECT_EQ(velmo_wstring(u"\uFFFDb"), out);
}

TEST(WideStringConverterTest, FromWStringTruncationAndNull)
{
    WideStringConverter converter;
    const std::u16string text = u"\u4E2D\u6587\u5B57";
    char out[8];
    bool truncated = true;
    EXPECT_EQ(0, converter.ConvertFromWString(nullptr, 3, out, 8, ENC_UTF8, truncated));
    EXPECT_FALSE(truncated);

    // ICU's path (no kernel for Shift_JIS): the full length comes back with the flag.
    const std::int32_t full = converter.GetLengthAsEncoding(text.data(), 3, ENC_SJIS);
    EXPECT_EQ(6, full);
    EXPECT_EQ(full, converter.ConvertFromWString(text.data(), 3, out, 3, ENC_SJIS, truncated));
    EXPECT_TRUE(truncated);
    // Filled exactly: not truncated.
    EXPECT_EQ(6, converter.ConvertFromWString(text.data(), 3, out, 6, ENC_SJIS, truncated));
    EXPECT_FALSE(truncated);
    // UTF-8 too small for the kernel's bound goes through ICU as well.
    EXPECT_EQ(9, converter.ConvertFromWString(text.data(), 3, out, 4, ENC_UTF8, truncated));
    EXPECT_TRUE(truncated);

    // UTF-16LE copies whole code units only.
    EXPECT_EQ(4, converter.ConvertFromWString(text.data(), 3, out, 5, ENC_UTF16_LE, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(6, converter.ConvertFromWString(text.data(), 3, out, 8, ENC_UTF16_LE, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, converter.GetLengthAsEncoding(nullptr, 3, ENC_UTF8));
    EXPECT_EQ(6, converter.GetUpperBoundLengthAsEncoding(text.data(), 3, ENC_UTF16_LE));
}

TEST(WideStringConverterTest, AsciiHelpers)
{
    WideStringConverter converter;
    unsigned char out[8];
    std::memset(out, 0xAA, sizeof(out));
    EXPECT_TRUE(converter.ConvertFromASCIIString("AB", 2, out, 6, ENC_UTF16_BE, true));
    EXPECT_EQ((std::vector<unsigned char>{0, 'A', 0, 'B', 0, 0}), Bytes(out, 6));
    EXPECT_EQ(0xAA, out[6]);

    std::memset(out, 0xAA, sizeof(out));
    EXPECT_FALSE(converter.ConvertFromASCIIString("AB", 2, out, 5, ENC_UTF16_BE, true));
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0, 0}), Bytes(out, 5));
    EXPECT_EQ(0xAA, out[5]);

    std::memset(out, 0xAA, sizeof(out));
    EXPECT_TRUE(converter.ConvertFromASCIIString("Z", 1, out, 8, ENC_UTF32_LE, false));
    EXPECT_EQ((std::vector<unsigned char>{'Z', 0, 0, 0}), Bytes(out, 4));
    EXPECT_EQ(0xAA, out[4]);
    EXPECT_TRUE(converter.ConvertFromASCIIString("Z", -1, out, 8, ENC_UTF32_LE, false));

    char narrow[4];
    const unsigned char a[] = {0x41, 0x00};
    EXPECT_TRUE(converter.ConvertToASCIIString(a, 2, ENC_UTF16_LE, narrow, 4));
    EXPECT_STREQ("A", narrow);
    const unsigned char la[] = {0x41, 0x01};
    EXPECT_FALSE(converter.ConvertToASCIIString(la, 2, ENC_UTF16_LE, narrow, 4));
    EXPECT_STREQ("A", narrow);
    const unsigned char be[] = {0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43};
    EXPECT_TRUE(converter.ConvertToASCIIString(be, 8, ENC_UTF32_BE, narrow, 4));
    EXPECT_STREQ("BC", narrow);
    // No room for the terminator: nothing written.
    std::memset(narrow, 'x', sizeof(narrow));
    EXPECT_FALSE(converter.ConvertToASCIIString(be, 8, ENC_UTF32_BE, narrow, 2));
    EXPECT_EQ('x', narrow[0]);
}

// Threads converting at once each borrow their own converter from the pool and get their own text.
TEST(WideStringConverterTest, ConcurrentConversions)
{
    WideStringConverter converter;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const std::u16string text =
                    u"thread " + std::u16string(1, static_cast<char16_t>(u'A' + t)) + u" \u4E2D\u00E9";
                const std::vector<unsigned char> sjis = IcuEncode(u"\u4E2D" + text.substr(0, 8), ENC_SJIS);
                for (int i = 0; i < 300; ++i)
                {
                    velmo_wstring out;
                    converter.ConvertToWString(sjis.data(), static_cast<std::int32_t>(sjis.size()), ENC_SJIS,
                                               out);
                    if (out != velmo_wstring(u"\u4E2D" + text.substr(0, 8)))
                        ++failures;
                    char buffer[64];
                    bool truncated = false;
                    const std::int32_t n =
                        converter.ConvertFromWString(text.data(), static_cast<std::int32_t>(text.size()),
                                                     buffer, sizeof(buffer), ENC_EUC_JP, truncated);
                    if (truncated ||
                        (IcuEncode(text, ENC_EUC_JP) != Bytes(buffer, static_cast<std::size_t>(n))))
                        ++failures;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

TEST(WideStringConverterDeathTest, NegativeLengthsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WideStringConverter converter;
    velmo_wstring out;
    EXPECT_DEATH(converter.ConvertToWString("abc", -7, ENC_UTF8, out), "in_lengthInBytes >= 0");
    char buffer[4];
    bool truncated = false;
    EXPECT_DEATH(converter.ConvertFromWString(u"abc", 3, buffer, -1, ENC_UTF8, truncated),
                 "in_bufferLength >= 0");
    EXPECT_DEATH(converter.ConvertFromWString(u"abc", 3, nullptr, 4, ENC_UTF8, truncated), "out_buffer");
}
} // namespace WideStringConverterTestFile
