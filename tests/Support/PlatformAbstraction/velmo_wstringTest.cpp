// The wide string type: null versus empty, conversions, comparison, search, editing and the encodings it
// keeps.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>
#include <unicode/ucnv.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmo_wstringTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
class VelmoWStringTest : public ::testing::Test
{
  protected:
    void SetUp() override { UseAppEncoding(&Utf8Source); }
};

using VelmoWStringDeathTest = VelmoWStringTest;

velmo_wstring U(const char16_t* in_text)
{
    return velmo_wstring(in_text);
}

const velmo_wstring kNull;

// ---- Construction: null and empty

TEST_F(VelmoWStringTest, NullAndEmptySources)
{
    const velmo_wstring fromNullPointer(static_cast<const char*>(nullptr));
    const velmo_wstring fromEmptyStdString(std::string{});
    EXPECT_TRUE(fromNullPointer.IsNull());
    EXPECT_FALSE(fromEmptyStdString.IsNull());
    EXPECT_TRUE(fromNullPointer.IsEmpty());
    EXPECT_TRUE(fromEmptyStdString.IsEmpty());
    EXPECT_FALSE(fromNullPointer == fromEmptyStdString);
    EXPECT_TRUE(fromNullPointer != fromEmptyStdString);
    EXPECT_EQ("", fromNullPointer.GetAsAnsiString());
    EXPECT_EQ("", fromEmptyStdString.GetAsAnsiString());
    EXPECT_EQ("", fromNullPointer.GetAsUTF8());
    EXPECT_TRUE(fromNullPointer.GetAsPlatformWString().empty());
    EXPECT_TRUE(fromEmptyStdString.GetAsU16String().empty());

    EXPECT_TRUE(velmo_wstring().IsNull());
    EXPECT_TRUE(velmo_wstring(static_cast<const char16_t*>(nullptr)).IsNull());
    EXPECT_TRUE(velmo_wstring(static_cast<const wchar_t*>(nullptr)).IsNull());
    EXPECT_TRUE(velmo_wstring(static_cast<const char*>(nullptr), 5).IsNull());
    EXPECT_TRUE(velmo_wstring(nullptr, 4, ENC_LATIN1).IsNull());
    EXPECT_TRUE(velmo_wstring::FromUTF8(nullptr).IsNull());
    EXPECT_FALSE(velmo_wstring(std::wstring{}).IsNull());
    EXPECT_FALSE(velmo_wstring(std::u16string{}).IsNull());
    EXPECT_FALSE(velmo_wstring("", 0).IsNull());
    EXPECT_FALSE(velmo_wstring("abc", 0, ENC_UTF16_BE).IsNull());

    EXPECT_EQ(0, kNull.GetLength());
    EXPECT_EQ(0, kNull.GetLengthInBytes());
    EXPECT_EQ(0, kNull.GetLengthInCodePoints());
    EXPECT_EQ(nullptr, kNull.GetConstBuffer());
    EXPECT_FALSE(velmo_wstring::GetEmptyString().IsNull());
    EXPECT_TRUE(velmo_wstring::GetEmptyString().IsEmpty());
    EXPECT_EQ(&velmo_wstring::GetEmptyString(), &velmo_wstring::GetEmptyString());
}

TEST_F(VelmoWStringTest, CharAndCount)
{
    EXPECT_EQ(U(u"AAA"), velmo_wstring('A', 3));
    EXPECT_EQ(U(u""), velmo_wstring('A', 0));
    // Bytes of 0x80 and above widen as signed 8-bit values.
    EXPECT_EQ(U(u"\xFF80\xFF80"), velmo_wstring('\x80', 2));
    EXPECT_EQ(U(u"\xFFFF"), velmo_wstring('\xFF', 1));
    EXPECT_EQ(U(u"\x7F"), velmo_wstring('\x7F', 1));
}

TEST_F(VelmoWStringTest, LengthsAndCodePoints)
{
    const velmo_wstring s(L"h\u00e9\U0001F600");
    EXPECT_EQ(4, s.GetLength());
    EXPECT_EQ(8, s.GetLengthInBytes());
    EXPECT_EQ(3, s.GetLengthInCodePoints());
    EXPECT_EQ(U(u"h\u00e9\U0001F600"), s);
    EXPECT_EQ(std::wstring(L"h\u00e9\U0001F600"), s.GetAsPlatformWString());
    EXPECT_EQ(std::u16string(u"h\u00e9\U0001F600"), s.GetAsU16String());
    EXPECT_EQ("h\xC3\xA9\xF0\x9F\x98\x80", s.GetAsUTF8());
    EXPECT_EQ(0x1F600, s.Char32At(2));
    EXPECT_EQ(0x1F600, s.CharAt(2));
    EXPECT_EQ(0xE9, s.Char32At(1));
}

TEST_F(VelmoWStringTest, ExplicitLengthsAndNts)
{
    EXPECT_EQ(U(u"ab"), velmo_wstring("abcd", 2));
    EXPECT_EQ(U(u"abcd"), velmo_wstring("abcd", VELMO_NTS));
    EXPECT_EQ(U(u"ab"), velmo_wstring(u"abcd", 2));
    EXPECT_EQ(U(u"ab"), velmo_wstring(L"abcd", 2));
    EXPECT_EQ(4, velmo_wstring(u"ab\0c", 4).GetLength());
    const unsigned char utf16be[] = {0, 'h', 0, 'i', 0, 0};
    EXPECT_EQ(U(u"hi"), velmo_wstring(utf16be, VELMO_NTS, ENC_UTF16_BE));
    const unsigned char utf32be[] = {0, 0, 0, 'h', 0, 1, 0xF6, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(U(u"h\U0001F600"), velmo_wstring(utf32be, VELMO_NTS, ENC_UTF32_BE));
    // An odd last byte of UTF-16LE is dropped.
    EXPECT_EQ(U(u"a"), velmo_wstring("a\0b", 3, ENC_UTF16_LE));
}

TEST_F(VelmoWStringTest, EncodedInputAndOutput)
{
    const velmo_wstring latin(std::string("caf\xE9").c_str(), 4, ENC_LATIN1);
    EXPECT_EQ(U(u"caf\u00e9"), latin);
    EXPECT_EQ("caf\xE9", latin.GetAsAnsiString(ENC_LATIN1));
    EXPECT_EQ("caf\xC3\xA9", latin.GetAsUTF8());
    EXPECT_EQ("caf\xE9", latin.GetAsAnsiString(ENC_CP1252));
    EXPECT_EQ(U(u"\u20ac"), velmo_wstring("\x80", 1, ENC_CP1252));
    EXPECT_EQ("\x80", velmo_wstring(u"\u20ac").GetAsAnsiString(ENC_CP1252));
    EXPECT_EQ(U(u"\u00e9"), velmo_wstring::FromUTF8("\xC3\xA9"));
    EXPECT_EQ(U(u"\u00e9"), velmo_wstring::FromUTF8("\xC3\xA9xyz", 2));
    // Ill-formed input is substituted, never reported.
    const velmo_wstring bad = velmo_wstring::FromUTF8("a\xFF"
                                                      "b");
    EXPECT_EQ(3, bad.GetLength());
    EXPECT_EQ(0xFFFD, bad.Char32At(1));
    // Unmappable text becomes ICU's substitution character.
    EXPECT_EQ("\x1A", velmo_wstring(u"\u4e00").GetAsAnsiString(ENC_LATIN1));
}

TEST_F(VelmoWStringDeathTest, ConversionOutNeedsOneByteCodeUnits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(velmo_wstring("a").GetAsAnsiString(ENC_UTF16_LE),
                 "EncodingInfo::GetNumBytesInCodeUnit\\(in_encoding\\) == 1");
    EXPECT_DEATH(velmo_wstring("a", -7), "\\(in_length >= 0\\) \\|\\| \\(VELMO_NTS == in_length\\)");
}

TEST_F(VelmoWStringTest, BufferLength)
{
    EXPECT_EQ(0, velmo_wstring::GetBufferLength(static_cast<const char16_t*>(nullptr), 5));
    EXPECT_EQ(VELMO_NTS, velmo_wstring::GetBufferLength(u"ab", VELMO_NTS));
    EXPECT_EQ(10, velmo_wstring::GetBufferLength(u"ab", 5));
    EXPECT_EQ(20, velmo_wstring::GetBufferLength(L"ab", 5));
    // Byte counts that do not fit 32 bits are refused, never truncated.
    EXPECT_EQ("NumberCastError", KeyOfThrown([] { velmo_wstring::GetBufferLength(u"ab", INT32_MAX); }));
    EXPECT_EQ("NumberCastError", KeyOfThrown([] { velmo_wstring::GetBufferLength(L"ab", 0x20000000); }));
    EXPECT_EQ(0x7FFFFFFC, velmo_wstring::GetBufferLength(L"ab", 0x1FFFFFFF));
}

TEST_F(VelmoWStringDeathTest, BufferLengthRefusesNegativeLengths)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(velmo_wstring::GetBufferLength(u"ab", -1), "in_length >= 0");
    EXPECT_DEATH(velmo_wstring(u"ab", -2), "in_length >= 0");
}

// ---- The application encoding

// Runs in a fresh process (threadsafe death-test style), so the application encoding is not yet known there.
TEST(VelmoWStringInitDeathTest, PureAsciiOnlyBeforeInitialization)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = !velmo_wstring::IsAppCharEncodingInitialized();
            ok = ok && (velmo_wstring("abc") == velmo_wstring(u"abc"));
            ok = ok && (velmo_wstring(std::string("abc")).GetAsAnsiString() == "abc");
            try
            {
                velmo_wstring s("caf\xE9");
                ok = false;
            }
            catch (const std::runtime_error& e)
            {
                ok = ok &&
                     (std::string(e.what()) == "velmo_wstring::InitializeAppCharEncoding() not yet called!");
            }
            velmo_wstring target("keep");
            try
            {
                target = std::string("\xC3\xA9");
                ok = false;
            }
            catch (const std::runtime_error&)
            {
            }
            ok = ok && (target == velmo_wstring(u"keep"));
            try
            {
                target = "x\x80";
                ok = false;
            }
            catch (const std::runtime_error&)
            {
            }
            ok = ok && (target == velmo_wstring(u"keep"));
            // Concatenation with narrow text goes through the same check.
            try
            {
                velmo_wstring joined = "\xE9" + velmo_wstring(u"x");
                ok = false;
            }
            catch (const std::runtime_error&)
            {
            }
            // Only narrow text in the application encoding is checked.
            ok = ok && (velmo_wstring("\xE9", 1, ENC_LATIN1) == velmo_wstring(u"\u00e9"));
            ok = ok && (velmo_wstring::FromUTF8("\xC3\xA9") == velmo_wstring(u"\u00e9"));

            WStringConverterRegistry::SetAppCharEncodingSource(&Latin1Source);
            velmo_wstring::InitializeAppCharEncoding();
            ok = ok && velmo_wstring::IsAppCharEncodingInitialized();
            ok = ok && (ENC_LATIN1 == velmo_wstring::GetAppCharEncoding());
            ok = ok && (velmo_wstring("caf\xE9") == velmo_wstring(u"caf\u00e9"));
            ok = ok && (velmo_wstring(u"caf\u00e9").GetAsAnsiString() == "caf\xE9");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::vector<std::string> g_stdErrLines;
void CaptureStdErr(const std::string& in_message)
{
    g_stdErrLines.push_back(in_message);
}

TEST_F(VelmoWStringTest, InitializationReadsTheConfiguredEncodingAndLogsIt)
{
    g_stdErrLines.clear();
    WStringConverterRegistry::SetStdErrLogger(&CaptureStdErr);
    UseAppEncoding(&Latin1Source);
    EXPECT_EQ(ENC_LATIN1, velmo_wstring::GetAppCharEncoding());
    EXPECT_EQ(U(u"\u00e9"), velmo_wstring("\xE9"));

    velmo_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    EXPECT_EQ(ENC_UTF32_LE, velmo_wstring::GetDriverManagerEncoding());
    velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    velmo_wstring::SetDefaultDatabaseCharEncoding(ENC_CP1252);
    velmo_wstring::SetDefaultDatabaseWCharEncoding(ENC_UTF16_BE);
    EXPECT_EQ(ENC_CP1252, velmo_wstring::GetDefaultDatabaseCharEncoding());
    EXPECT_EQ(ENC_UTF16_BE, velmo_wstring::GetDefaultDatabaseWCharEncoding());
    WStringConverterRegistry::SetStdErrLogger(nullptr);
    velmo_wstring::SetDriverManagerEncoding(ENC_UTF8);
    UseAppEncoding(&Utf8Source);

    const std::vector<std::string> expected = {
        "velmo_wstring::InitializeAppCharEncoding(): latin1",
        "velmo_wstring::SetDriverManagerEncoding(UTF-32LE)",
        "velmo_wstring::SetDriverManagerEncoding(UTF-16LE)",
    };
    EXPECT_EQ(expected, g_stdErrLines);
    velmo_wstring::SetDefaultDatabaseCharEncoding(ENC_UTF8);
    velmo_wstring::SetDefaultDatabaseWCharEncoding(ENC_UTF8);
}

EncodingType NoConfiguredEncoding()
{
    return ENC_INVALID;
}

TEST(VelmoWStringInitDeathTest, UnconfiguredEncodingFollowsICUsDefaultConverter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Debian's ICU is built with U_CHARSET_IS_UTF8, so its default converter is UTF-8 whatever the locale.
    EXPECT_EXIT(
        {
            WStringConverterRegistry::SetAppCharEncodingSource(&NoConfiguredEncoding);
            velmo_wstring::InitializeAppCharEncoding();
            bool ok = velmo_wstring::IsAppCharEncodingInitialized();
            ok = ok && (ICUUtils::GetDefaultEncoding() == velmo_wstring::GetAppCharEncoding());
            ok = ok &&
                 (ICUUtils::GetEncodingEnum(ucnv_getDefaultName()) == velmo_wstring::GetAppCharEncoding());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Comparison

struct CompareCase
{
    const char16_t* m_left; // null pointer: null string
    const char16_t* m_right;
    bool m_equal;
    bool m_less;
    std::int32_t m_compare;
    bool m_startsWith;
};

TEST_F(VelmoWStringTest, ComparisonTable)
{
    const CompareCase cases[] = {
        {nullptr, nullptr, true, false, 0, false},
        {nullptr, u"", false, true, -1, false},
        {u"", nullptr, false, false, 1, false},
        {nullptr, u"a", false, true, -1, false},
        {u"a", nullptr, false, false, 1, false},
        {u"", u"", true, false, 0, true},
        {u"", u"a", false, true, -1, false},
        {u"abc", u"ab", false, false, 1, true},
        {u"ab", u"abc", false, true, -1, false},
        {u"abc", u"abd", false, true, -1, false},
        {u"abc", u"ABC", false, false, 1, false},
        // Code-unit order: a supplementary character (surrogates D800-DBFF) sorts before U+FFFD.
        {u"\U0001F600", u"\uFFFD", false, true, -1, false},
    };
    for (const CompareCase& c : cases)
    {
        const velmo_wstring left(c.m_left);
        const velmo_wstring right(c.m_right);
        const std::string label = (c.m_left ? velmo_wstring(c.m_left).GetAsUTF8() : "<null>") + " vs " +
                                  (c.m_right ? velmo_wstring(c.m_right).GetAsUTF8() : "<null>");
        EXPECT_EQ(c.m_equal, left == right) << label;
        EXPECT_EQ(!c.m_equal, left != right) << label;
        EXPECT_EQ(c.m_less, left < right) << label;
        EXPECT_EQ(c.m_compare, left.Compare(right)) << label;
        EXPECT_EQ(c.m_compare, left.Compare(right, true)) << label;
        EXPECT_EQ(c.m_equal, left.IsEqual(right)) << label;
        EXPECT_EQ(c.m_startsWith, left.StartsWith(right)) << label;
    }
}

TEST_F(VelmoWStringTest, CaseInsensitiveNullHandling)
{
    const velmo_wstring a(u"a");
    EXPECT_EQ(0, kNull.CaseInsensitiveCompare(kNull));
    EXPECT_EQ(-1, kNull.CaseInsensitiveCompare(a, CASE_LOCALE_US));
    EXPECT_EQ(1, a.CaseInsensitiveCompare(kNull));
    EXPECT_EQ(-1, kNull.Compare(velmo_wstring::GetEmptyString(), false));
    EXPECT_TRUE(kNull.CaseInsensitiveEquals(kNull));
    EXPECT_FALSE(kNull.CaseInsensitiveEquals(a));
    EXPECT_FALSE(a.CaseInsensitiveEquals(kNull, CASE_LOCALE_US));
    EXPECT_TRUE(kNull.IsEqual(kNull, false));
    EXPECT_FALSE(a.IsEqual(kNull, false));
}

TEST_F(VelmoWStringTest, RangeCompare)
{
    const velmo_wstring s(u"xxabcyy");
    EXPECT_EQ(0, s.Compare(2, 3, velmo_wstring(u"abc")));
    EXPECT_EQ(1, s.Compare(2, 4, velmo_wstring(u"abc")));
    EXPECT_EQ(-1, s.Compare(2, 2, velmo_wstring(u"abc")));
    // ICU pins the range to the string.
    EXPECT_EQ(0, s.Compare(5, 100, velmo_wstring(u"yy")));
    EXPECT_EQ(1, s.Compare(0, 1, kNull));
    EXPECT_EQ(-1, kNull.Compare(0, 1, s));
    EXPECT_EQ(0, kNull.Compare(0, 1, kNull));
}

struct CaseCase
{
    const char16_t* m_left;
    const char16_t* m_right;
    bool m_equal;
};

TEST_F(VelmoWStringTest, CaseInsensitiveUsLocale)
{
    const CaseCase cases[] = {
        {u"ABC", u"abc", true},
        {u"Stra\u00dfe", u"STRASSE", true},
        // U+0130, I and i all compare equal in the US locale.
        {u"\u0130", u"I", true},
        {u"\u0130", u"i", true},
        {u"I", u"i", true},
        {u"T\u0130TLE", u"title", true},
        // The dotless i is a letter of its own.
        {u"\u0131", u"i", false},
        {u"\u0131", u"I", false},
        {u"abc", u"abd", false},
    };
    for (const CaseCase& c : cases)
    {
        const velmo_wstring left(c.m_left);
        const velmo_wstring right(c.m_right);
        EXPECT_EQ(c.m_equal, left.CaseInsensitiveEquals(right, CASE_LOCALE_US)) << left.GetAsUTF8();
        EXPECT_EQ(c.m_equal, 0 == left.CaseInsensitiveCompare(right, CASE_LOCALE_US)) << left.GetAsUTF8();
        EXPECT_EQ(c.m_equal, right.CaseInsensitiveEquals(left, CASE_LOCALE_US)) << left.GetAsUTF8();
    }
    EXPECT_EQ(-1, velmo_wstring(u"ABC").CaseInsensitiveCompare(velmo_wstring(u"abd"), CASE_LOCALE_US));
    EXPECT_EQ(1, velmo_wstring(u"abd").CaseInsensitiveCompare(velmo_wstring(u"ABC"), CASE_LOCALE_US));
}

// Each locale case runs in its own process: the language class of the default locale is decided once.
bool CheckDefaultLocaleCases(const char* in_language, const CaseCase* in_cases, std::size_t in_count,
                             bool in_turkish)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::createFromName(in_language), status);
    bool ok = U_SUCCESS(status) && (in_turkish == velmo_wstring::IsTurkishLocale());
    for (std::size_t i = 0; i < in_count; ++i)
    {
        const velmo_wstring left(in_cases[i].m_left);
        const velmo_wstring right(in_cases[i].m_right);
        ok = ok && (in_cases[i].m_equal == left.CaseInsensitiveEquals(right));
        ok = ok && (in_cases[i].m_equal == (0 == left.Compare(right, false)));
        ok = ok && (in_cases[i].m_equal == left.IsEqual(right, false));
    }
    return ok;
}

TEST(VelmoWStringLocaleDeathTest, TurkishAndAzeriDefaultLocales)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const CaseCase turkish[] = {
        {u"I", u"i", false},    {u"\u0130", u"i", true},          {u"I", u"\u0131", true},
        {u"ABC", u"abc", true}, {u"D\u0130ZIN", u"dizin", false}, {u"D\u0130Z\u0130N", u"dizin", true},
    };
    for (const char* language : {"tr_TR", "az_AZ", "tr"})
    {
        EXPECT_EXIT(std::exit(CheckDefaultLocaleCases(language, turkish, std::size(turkish), true) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "")
            << language;
    }
}

TEST(VelmoWStringLocaleDeathTest, OtherDefaultLocales)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const CaseCase other[] = {
        {u"I", u"i", true},     {u"\u0130", u"i", false}, {u"I", u"\u0131", false},
        {u"ABC", u"abc", true}, {u"abc", u"abd", false},
    };
    for (const char* language : {"en_US", "de_DE", "fr"})
    {
        EXPECT_EXIT(std::exit(CheckDefaultLocaleCases(language, other, std::size(other), false) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "")
            << language;
    }
}

TEST(VelmoWStringLocaleDeathTest, TurkishUpperAndLowerCase)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(icu::Locale::createFromName("tr_TR"), status);
            velmo_wstring a(u"i");
            a.ToUpper();
            velmo_wstring b(u"i");
            b.ToUpper(CASE_LOCALE_US);
            velmo_wstring c(u"I");
            c.ToLower();
            velmo_wstring d(u"I");
            d.ToLower(CASE_LOCALE_US);
            const bool ok = (a == velmo_wstring(u"\u0130")) && (b == velmo_wstring(u"I")) &&
                            (c == velmo_wstring(u"\u0131")) && (d == velmo_wstring(u"i"));
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(VelmoWStringDeathTest, CaseInsensitiveComparePreconditions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const velmo_wstring a(u"a");
    EXPECT_DEATH(kNull.DoCaseInsensitiveCompare(a, CASE_LOCALE_US), "Assertion Failed: m_string");
    EXPECT_DEATH(a.DoCaseInsensitiveCompare(kNull, CASE_LOCALE_US), "in_string.m_string|in_other.m_string");
    EXPECT_DEATH(a.CaseInsensitiveCompare(a, static_cast<CaseLocale>(7)), "Invalid enum value 7");
    EXPECT_DEATH(velmo_wstring(u"a").ToLower(static_cast<CaseLocale>(9)), "Invalid enum value 9");
}

// ---- Concatenation and editing

TEST_F(VelmoWStringTest, ConcatenationWithNulls)
{
    const velmo_wstring abc(u"abc");
    EXPECT_TRUE((kNull + kNull).IsNull());
    EXPECT_EQ(abc, kNull + abc);
    EXPECT_EQ(abc, abc + kNull);
    EXPECT_EQ(velmo_wstring(u"abcabc"), abc + abc);
    EXPECT_FALSE((velmo_wstring::GetEmptyString() + kNull).IsNull());
    EXPECT_EQ(velmo_wstring(u"xabc"), "x" + abc);
    EXPECT_EQ(velmo_wstring(u"xabc"), u"x" + abc);
    EXPECT_EQ(velmo_wstring(u"xabc"), L"x" + abc);
    EXPECT_EQ(abc, static_cast<const char*>(nullptr) + abc);
    EXPECT_TRUE((static_cast<const char16_t*>(nullptr) + kNull).IsNull());

    velmo_wstring target;
    target += abc;
    EXPECT_EQ(abc, target);
    target += kNull;
    EXPECT_EQ(abc, target);
    target += velmo_wstring(u"d");
    EXPECT_EQ(velmo_wstring(u"abcd"), target);
    velmo_wstring stillNull;
    stillNull += kNull;
    EXPECT_TRUE(stillNull.IsNull());
}

// ICU's allocator, made to refuse large requests of this thread while a test asks it to.
thread_local bool t_refuseLargeIcuAllocations = false;
constexpr std::size_t LARGE_ICU_ALLOCATION = 256;

void* U_CALLCONV RefusingIcuAlloc(const void*, size_t in_size)
{
    return (t_refuseLargeIcuAllocations && (LARGE_ICU_ALLOCATION <= in_size)) ? nullptr
                                                                              : std::malloc(in_size);
}

void* U_CALLCONV RefusingIcuRealloc(const void*, void* in_memory, size_t in_size)
{
    return (t_refuseLargeIcuAllocations && (LARGE_ICU_ALLOCATION <= in_size))
               ? nullptr
               : std::realloc(in_memory, in_size);
}

void U_CALLCONV RefusingIcuFree(const void*, void* in_memory)
{
    std::free(in_memory);
}

// An append or assignment that ICU cannot allocate throws std::bad_alloc and leaves the string as it was.
TEST_F(VelmoWStringTest, FailedAppendOrAssignmentKeepsTheString)
{
    UErrorCode status = U_ZERO_ERROR;
    u_setMemoryFunctions(nullptr, &RefusingIcuAlloc, &RefusingIcuRealloc, &RefusingIcuFree, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

    velmo_wstring text(u"short");
    const velmo_wstring longer(std::u16string(200, u'x'));
    t_refuseLargeIcuAllocations = true;
    EXPECT_THROW(text += longer, std::bad_alloc);
    t_refuseLargeIcuAllocations = false;
    EXPECT_EQ(velmo_wstring(u"short"), text);

    text += longer;
    EXPECT_EQ(205, text.GetLength());

    // An assignment that cannot be allocated keeps the target too. ICU shares long texts instead of copying
    // them, so the source is made an alias of outside memory, which every copy must allocate for.
    std::u16string outside(200, u'y');
    velmo_wstring alias(u"a");
    const_cast<icu::UnicodeString*>(alias.GetICUString())
        ->setTo(outside.data(), static_cast<std::int32_t>(outside.size()),
                static_cast<std::int32_t>(outside.size()));
    velmo_wstring target(u"kept");
    t_refuseLargeIcuAllocations = true;
    EXPECT_THROW(target = alias, std::bad_alloc);
    t_refuseLargeIcuAllocations = false;
    EXPECT_EQ(velmo_wstring(u"kept"), target);
    target = alias;
    EXPECT_EQ(velmo_wstring(outside), target);
}

TEST_F(VelmoWStringTest, AssignmentCopyMoveSwap)
{
    velmo_wstring a(u"abc");
    velmo_wstring b(a);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.GetConstBuffer(), b.GetConstBuffer());
    b = kNull;
    EXPECT_TRUE(b.IsNull());
    b = a;
    EXPECT_EQ(a, b);
    b = static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.IsNull());
    b = "xy";
    EXPECT_EQ(velmo_wstring(u"xy"), b);
    b = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(b.IsNull());
    b = L"\U0001F600";
    EXPECT_EQ(velmo_wstring(u"\U0001F600"), b);
    b = std::string("q");
    EXPECT_EQ(velmo_wstring(u"q"), b);
    b.Assign("\xE9", 1, ENC_LATIN1);
    EXPECT_EQ(velmo_wstring(u"\u00e9"), b);
    b.Assign(nullptr, 3, ENC_LATIN1);
    EXPECT_TRUE(b.IsNull());

    velmo_wstring moved(std::move(a));
    EXPECT_EQ(velmo_wstring(u"abc"), moved);
    EXPECT_TRUE(a.IsNull()); // NOLINT(bugprone-use-after-move)

    velmo_wstring other;
    other.Swap(moved);
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(velmo_wstring(u"abc"), other);
    other.Clear();
    EXPECT_TRUE(other.IsNull());
}

TEST_F(VelmoWStringTest, SearchWithNulls)
{
    const velmo_wstring s(u"abcabc");
    EXPECT_EQ(-1, kNull.Find(s));
    EXPECT_EQ(-1, s.Find(kNull));
    EXPECT_EQ(-1, kNull.FindLast(s));
    EXPECT_EQ(-1, s.FindLast(kNull));
    EXPECT_FALSE(kNull.StartsWith(s));
    EXPECT_FALSE(s.StartsWith(kNull));

    EXPECT_EQ(1, s.Find(velmo_wstring(u"bc")));
    EXPECT_EQ(4, s.Find(velmo_wstring(u"bc"), 2));
    EXPECT_EQ(-1, s.Find(velmo_wstring(u"bd")));
    EXPECT_EQ(4, s.FindLast(velmo_wstring(u"bc")));
    EXPECT_EQ(4, s.FindLast(velmo_wstring(u"bc"), 4));
    EXPECT_EQ(-1, s.FindLast(velmo_wstring(u"bc"), 5));
    EXPECT_TRUE(s.StartsWith(velmo_wstring(u"abc")));
}

TEST_F(VelmoWStringTest, SubstringsAndDigits)
{
    const velmo_wstring s(u"ab12");
    EXPECT_EQ(velmo_wstring(u"12"), s.Substr(2));
    EXPECT_EQ(velmo_wstring(u"b1"), s.Substr(1, 2));
    EXPECT_EQ(velmo_wstring(u"2"), s.Substr(3, 100));
    EXPECT_TRUE(s.Substr(10).IsEmpty());
    EXPECT_FALSE(s.Substr(10).IsNull());
    EXPECT_TRUE(kNull.Substr(0).IsNull());
    EXPECT_TRUE(kNull.Substr(0, 1).IsNull());
    EXPECT_FALSE(s.IsDigit(0));
    EXPECT_TRUE(s.IsDigit(2));
    EXPECT_TRUE(velmo_wstring(u"\u0663").IsDigit(0)); // ARABIC-INDIC DIGIT THREE
    EXPECT_FALSE(kNull.IsDigit(0));
}

TEST_F(VelmoWStringDeathTest, Char32AtOutsideTheStringIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const velmo_wstring s(u"abc");
    EXPECT_DEATH(s.Char32At(3), "Index 3 not in valid range \\[0, 3\\)");
    EXPECT_DEATH(s.Char32At(-1), "Index -1 not in valid range \\[0, 3\\)");
    EXPECT_DEATH(kNull.Char32At(0), "Object is NULL");
}

TEST_F(VelmoWStringTest, EditingInPlace)
{
    velmo_wstring s(u"abef");
    s.Insert(2, velmo_wstring(u"cd"));
    EXPECT_EQ(velmo_wstring(u"abcdef"), s);
    s.Insert(2, kNull);
    EXPECT_EQ(velmo_wstring(u"abcdef"), s);
    s.Remove(1, 2);
    EXPECT_EQ(velmo_wstring(u"adef"), s);
    s.Remove(2, 100);
    EXPECT_EQ(velmo_wstring(u"ad"), s);

    velmo_wstring r(u"a-b-c");
    r.Replace(velmo_wstring(u"-"), velmo_wstring(u"+="));
    EXPECT_EQ(velmo_wstring(u"a+=b+=c"), r);
    r.Replace(kNull, velmo_wstring(u"x"));
    r.Replace(velmo_wstring(u"a"), kNull);
    EXPECT_EQ(velmo_wstring(u"a+=b+=c"), r);

    velmo_wstring t(u" \t\u00a0 x y\u2003\n ");
    t.TrimLeft();
    EXPECT_EQ(velmo_wstring(u"\u00a0 x y\u2003\n "), t);
    t.TrimRight();
    EXPECT_EQ(velmo_wstring(u"\u00a0 x y\u2003\n"), t);
    velmo_wstring full(u" \t\u2003 x y\r\n");
    full.Trim();
    EXPECT_EQ(velmo_wstring(u"x y"), full);
    velmo_wstring blanks(u" \t ");
    blanks.TrimRight();
    EXPECT_TRUE(blanks.IsEmpty());
    EXPECT_FALSE(blanks.IsNull());

    velmo_wstring nul(u"ab\0cd\0e", 7);
    nul.TruncateAtNul(3);
    EXPECT_EQ(velmo_wstring(u"ab\0cd", 5), nul);
    nul.TruncateAtNul();
    EXPECT_EQ(velmo_wstring(u"ab"), nul);
    nul.TruncateAtNul();
    EXPECT_EQ(velmo_wstring(u"ab"), nul);

    velmo_wstring c(u"MiXed \u00c9");
    c.ToLower(CASE_LOCALE_US);
    EXPECT_EQ(velmo_wstring(u"mixed \u00e9"), c);
    c.ToUpper(CASE_LOCALE_US);
    EXPECT_EQ(velmo_wstring(u"MIXED \u00c9"), c);

    velmo_wstring n;
    n.Insert(0, velmo_wstring(u"a"));
    n.Remove(0, 1);
    n.Replace(velmo_wstring(u"a"), velmo_wstring(u"b"));
    n.Trim();
    n.TrimLeft();
    n.TrimRight();
    n.TruncateAtNul();
    n.ToLower();
    n.ToUpper(CASE_LOCALE_US);
    EXPECT_TRUE(n.IsNull());
}

// ---- Tokens, joins, regular expressions

TEST_F(VelmoWStringTest, GetNextTokenWalksTheList)
{
    const velmo_wstring s(u"a,,b");
    const velmo_wstring comma(u",");
    std::int32_t position = 0;
    velmo_wstring token = s.GetNextToken(position, comma);
    EXPECT_EQ(velmo_wstring(u"a"), token);
    EXPECT_EQ(2, position);
    token = s.GetNextToken(position, comma);
    EXPECT_FALSE(token.IsNull());
    EXPECT_TRUE(token.IsEmpty());
    EXPECT_EQ(3, position);
    token = s.GetNextToken(position, comma);
    EXPECT_EQ(velmo_wstring(u"b"), token);
    EXPECT_EQ(-1, position);
    token = s.GetNextToken(position, comma);
    EXPECT_TRUE(token.IsNull());
    EXPECT_EQ(-1, position);
}

TEST_F(VelmoWStringTest, GetNextTokenEdges)
{
    const velmo_wstring sep(u"::");
    std::int32_t position = 0;
    const velmo_wstring s(u"ab::cd::");
    EXPECT_EQ(velmo_wstring(u"ab"), s.GetNextToken(position, sep));
    EXPECT_EQ(4, position);
    EXPECT_EQ(velmo_wstring(u"cd"), s.GetNextToken(position, sep));
    EXPECT_EQ(8, position);
    EXPECT_TRUE(s.GetNextToken(position, sep).IsNull());
    EXPECT_EQ(-1, position);

    position = 0;
    EXPECT_TRUE(kNull.GetNextToken(position, sep).IsNull());
    EXPECT_EQ(-1, position);
    position = 0;
    EXPECT_TRUE(velmo_wstring::GetEmptyString().GetNextToken(position, sep).IsNull());
    EXPECT_EQ(-1, position);
    position = 100;
    EXPECT_TRUE(s.GetNextToken(position, sep).IsNull());
    EXPECT_EQ(-1, position);
}

TEST_F(VelmoWStringTest, GetNextTokenEscapedDelimiter)
{
    const velmo_wstring comma(u",");
    std::int32_t position = 0;
    const velmo_wstring s(u"a\\,b,c");
    EXPECT_EQ(velmo_wstring(u"a\\,b"), s.GetNextToken(position, comma));
    EXPECT_EQ(5, position);
    EXPECT_EQ(velmo_wstring(u"c"), s.GetNextToken(position, comma));
    EXPECT_EQ(-1, position);

    // An escaped delimiter at the very end ends the list.
    position = 0;
    const velmo_wstring tail(u"a\\,");
    EXPECT_EQ(velmo_wstring(u"a\\,"), tail.GetNextToken(position, comma));
    EXPECT_EQ(-1, position);

    // Only the first backslash of the token is looked at.
    position = 0;
    const velmo_wstring twoBackslashes(u"\\x\\,y,z");
    EXPECT_EQ(velmo_wstring(u"\\x\\"), twoBackslashes.GetNextToken(position, comma));
    EXPECT_EQ(velmo_wstring(u"y"), twoBackslashes.GetNextToken(position, comma));

    // Several escapes in a row keep one token going.
    position = 0;
    const velmo_wstring chain(u"a\\,b\\,c,d");
    EXPECT_EQ(velmo_wstring(u"a\\,b\\,c"), chain.GetNextToken(position, comma));
    EXPECT_EQ(velmo_wstring(u"d"), chain.GetNextToken(position, comma));
}

TEST_F(VelmoWStringTest, Join)
{
    const velmo_wstring sep(u", ");
    const std::vector<velmo_wstring> none;
    EXPECT_TRUE(velmo_wstring::Join(none.begin(), none.end(), sep).IsNull());

    const std::vector<velmo_wstring> one = {velmo_wstring(u"only")};
    EXPECT_EQ(velmo_wstring(u"only"), velmo_wstring::Join(one.begin(), one.end(), sep));

    const std::vector<velmo_wstring> three = {velmo_wstring(u"a"), kNull, velmo_wstring(u"\U0001F600c")};
    EXPECT_EQ(velmo_wstring(u"a, , \U0001F600c"), velmo_wstring::Join(three.begin(), three.end(), sep));
    EXPECT_EQ(velmo_wstring(u"a\U0001F600c"), velmo_wstring::Join(three.begin(), three.end(), kNull));

    const std::vector<velmo_wstring> empties = {velmo_wstring::GetEmptyString(),
                                                velmo_wstring::GetEmptyString()};
    const velmo_wstring joinedEmpties =
        velmo_wstring::Join(empties.begin(), empties.end(), velmo_wstring::GetEmptyString());
    EXPECT_FALSE(joinedEmpties.IsNull());
    EXPECT_TRUE(joinedEmpties.IsEmpty());

    std::size_t count = 0;
    EXPECT_EQ(4u, velmo_wstring::GetCombinedSize(three.begin(), three.end(), count));
    EXPECT_EQ(3u, count);
}

TEST_F(VelmoWStringTest, RegexMatch)
{
    const velmo_wstring s(u"abc123def45");
    std::int32_t start = 0;
    std::int32_t length = -9;
    EXPECT_TRUE(s.RegexMatch(velmo_wstring(u"[0-9]+"), start, length));
    EXPECT_EQ(3, start);
    EXPECT_EQ(3, length);

    start = 6;
    EXPECT_TRUE(s.RegexMatch(velmo_wstring(u"[0-9]+"), start, length));
    EXPECT_EQ(9, start);
    EXPECT_EQ(2, length);

    start = 0;
    length = -9;
    EXPECT_FALSE(s.RegexMatch(velmo_wstring(u"xyz"), start, length));
    EXPECT_EQ(0, start);
    EXPECT_EQ(-9, length);

    start = 0;
    EXPECT_FALSE(s.RegexMatch(velmo_wstring(u"DEF"), start, length));
    EXPECT_TRUE(s.RegexMatch(velmo_wstring(u"DEF"), start, length, 2 /* UREGEX_CASE_INSENSITIVE */));
    EXPECT_EQ(6, start);
    EXPECT_EQ(3, length);

    const velmo_wstring lines(u"x\nab");
    start = 0;
    EXPECT_FALSE(lines.RegexMatch(velmo_wstring(u"^ab"), start, length));
    EXPECT_TRUE(lines.RegexMatch(velmo_wstring(u"^ab"), start, length, 8 /* UREGEX_MULTILINE */));
    EXPECT_EQ(2, start);

    start = 0;
    EXPECT_FALSE(kNull.RegexMatch(velmo_wstring(u"a"), start, length));
    EXPECT_FALSE(s.RegexMatch(kNull, start, length));

    // A start at the very end is still valid and finds an empty match.
    start = s.GetLength();
    EXPECT_TRUE(s.RegexMatch(velmo_wstring(u"x*"), start, length));
    EXPECT_EQ(0, length);
}

TEST_F(VelmoWStringTest, RegexErrors)
{
    const velmo_wstring s(u"abc");
    std::int32_t start = 0;
    std::int32_t length = 0;
    EXPECT_EQ("ICURegexError", KeyOfThrown([&] { s.RegexMatch(velmo_wstring(u"(ab"), start, length); }));
    EXPECT_EQ(std::vector<std::string>{"(ab"},
              ParamsOfThrown([&] { s.RegexMatch(velmo_wstring(u"(ab"), start, length); }));
    start = 4;
    EXPECT_EQ("ICURegexError", KeyOfThrown([&] { s.RegexMatch(velmo_wstring(u"a"), start, length); }));
    EXPECT_EQ(4, start);
}

TEST_F(VelmoWStringDeathTest, RegexFlagsOutsideTheValidSetAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const velmo_wstring s(u"abc");
    std::int32_t start = 0;
    std::int32_t length = 0;
    EXPECT_DEATH(s.RegexMatch(velmo_wstring(u"a"), start, length, 1),
                 "!\\(in_flags & \\(~VELMO_REGEX_VALID_FLAGS\\)\\)");
    EXPECT_DEATH(s.RegexMatch(velmo_wstring(u"a"), start, length, 0x100), "VELMO_REGEX_VALID_FLAGS");
}

// ---- The writable buffer

TEST_F(VelmoWStringTest, WritableBufferOnNullString)
{
    velmo_wstring s;
    char16_t* buffer = s.GetWritableBuffer(10);
    ASSERT_NE(nullptr, buffer);
    buffer[0] = u'h';
    buffer[1] = u'i';
    buffer[2] = 0;
    buffer[3] = u'x';
    EXPECT_EQ(nullptr, s.GetConstBuffer());
    s.ReleaseWritableBuffer(VELMO_NTS);
    EXPECT_EQ(velmo_wstring(u"hi"), s);
    EXPECT_NE(nullptr, s.GetConstBuffer());
}

TEST_F(VelmoWStringTest, WritableBufferKeepsContentUntilRelease)
{
    velmo_wstring s(u"abc");
    char16_t* buffer = s.GetWritableBuffer(40);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(u'a', buffer[0]);
    EXPECT_EQ(u'c', buffer[2]);
    buffer[3] = u'd';
    buffer[4] = u'e';
    // A second opening while the first is not released is refused.
    try
    {
        s.GetWritableBuffer(2);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ("velmo_wstring already open for writing.", e.what());
    }
    // Odd byte counts round down to whole code units.
    s.ReleaseWritableBuffer(9);
    EXPECT_EQ(velmo_wstring(u"abcd"), s);
    buffer = s.GetWritableBuffer(0);
    ASSERT_NE(nullptr, buffer);
    s.ReleaseWritableBuffer(2);
    EXPECT_EQ(velmo_wstring(u"a"), s);
}

TEST_F(VelmoWStringDeathTest, ReleasingANullStringIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    velmo_wstring s;
    EXPECT_DEATH(s.ReleaseWritableBuffer(0), "Assertion Failed: m_string");
}

// ---- The platform converter seam

TEST_F(VelmoWStringTest, InstalledConverterCarriesTheConversions)
{
    const velmo_wstring expectedAbc(u"abc");
    IcuTestConverter converter;
    {
        ScopedConverterInstall install(&converter);
        const velmo_wstring s("abc");
        EXPECT_EQ(1, converter.m_toWStringCalls);
        EXPECT_EQ(expectedAbc, s);
        const velmo_wstring latin("\xE9", 1, ENC_LATIN1);
        EXPECT_EQ(2, converter.m_toWStringCalls);
        EXPECT_EQ(1, latin.GetLength());
        EXPECT_EQ(0xE9, latin.Char32At(0));
        EXPECT_EQ("\xE9", latin.GetAsAnsiString(ENC_LATIN1));
        EXPECT_EQ(1, converter.m_fromWStringCalls);
        EXPECT_EQ(std::wstring(L"\u00e9"), latin.GetAsPlatformWString());
        EXPECT_EQ(2, converter.m_fromWStringCalls);
        // Null buffers never reach the converter, nor do empty strings on the way out.
        EXPECT_TRUE(velmo_wstring(static_cast<const char*>(nullptr)).IsNull());
        EXPECT_EQ(2, converter.m_toWStringCalls);
        EXPECT_EQ("", velmo_wstring::GetEmptyString().GetAsUTF8());
        EXPECT_EQ(2, converter.m_fromWStringCalls);
    }
    const velmo_wstring after("abc");
    EXPECT_EQ(2, converter.m_toWStringCalls);
    EXPECT_EQ(expectedAbc, after);
}
} // namespace

namespace
{
// A converter that builds its results from the empty string, as a pooled platform converter may.
TEST(VelmoWStringInitDeathTest, EmptyStringFirstBuiltWhileAConverterIsInstalled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            IcuTestConverter converter;
            ScopedConverterInstall install(&converter);
            const velmo_wstring& empty = velmo_wstring::GetEmptyString();
            const velmo_wstring text("abc");
            const bool ok = !empty.IsNull() && empty.IsEmpty() && (3 == text.GetLength()) &&
                            (1 == converter.m_toWStringCalls);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
} // namespace velmo_wstringTestFile
