#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TDWGuidTestFile
{
using namespace Velmo::Support;

namespace
{
const unsigned char EXAMPLE_DATA4[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

void ExpectExample(const TDWGuid& in_guid)
{
    EXPECT_TRUE(in_guid.IsSet());
    EXPECT_EQ(0x12345678u, in_guid.m_data1);
    EXPECT_EQ(0x9ABCu, in_guid.m_data2);
    EXPECT_EQ(0xDEF0u, in_guid.m_data3);
    EXPECT_EQ(0, std::memcmp(EXAMPLE_DATA4, in_guid.m_data4, 8));
}

std::string Print(const TDWGuid& in_guid)
{
    char buffer[TDW_GUID_TEXT_LENGTH + 1];
    in_guid.ToCharArray(buffer, true);
    return buffer;
}

// Key and first parameter of the exception a rejected text throws.
std::string RejectionParameter(const std::string& in_text)
{
    TDWGuid guid;
    try
    {
        guid.Set(in_text.data(), in_text.size(), true);
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(u"InvalidGuidValue", e.GetDiagnostic().GetMessageKey().GetAsU16String());
        EXPECT_FALSE(guid.IsSet());
        const auto& params = e.GetMessageParams();
        EXPECT_EQ(1u, params.size());
        return params.empty() ? std::string("<none>") : params[0].GetAsUTF8();
    }
    ADD_FAILURE() << "no exception for \"" << in_text << "\"";
    return "";
}
} // namespace

TEST(TDWGuidTest, AcceptedForms)
{
    const char* accepted[] = {
        "12345678-9ABC-DEF0-1234-56789ABCDEF0",   "12345678-9abc-def0-1234-56789abcdef0",
        "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "   {12345678-9aBc-DeF0-1234-56789ABCDEF0}  ",
        " 12345678-9ABC-DEF0-1234-56789ABCDEF0 ",
    };
    for (const char* text : accepted)
    {
        SCOPED_TRACE(text);
        ExpectExample(TDWGuid(text, true));
        TDWGuid quiet;
        quiet.Set(text, std::strlen(text), false);
        ExpectExample(quiet);
    }
}

TEST(TDWGuidTest, RejectedFormsAndTheirParameters)
{
    struct Case
    {
        std::string text;
        std::string parameter;
    };
    const Case cases[] = {
        {"", ""},
        {"    ", "    "},
        {"{12345678-9ABC-DEF0-1234-56789ABCDEF0", "{12345678-9ABC-DEF0-1234-56789ABCDEF0"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0}", "12345678-9ABC-DEF0-1234-56789ABCDEF0}"},
        {"{ 12345678-9ABC-DEF0-1234-56789ABCDEF0 }", "{ 12345678-9ABC-DEF0-1234-56789ABCDEF0 }"},
        {"  123456789ABCDEF0123456789ABCDEF0 ", "123456789ABCDEF0123456789ABCDEF0"},
        {"12345678_9ABC-DEF0-1234-56789ABCDEF0", "12345678_9ABC-DEF0-1234-56789ABCDEF0"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEFG", "12345678-9ABC-DEF0-1234-56789ABCDEFG"},
        {" {12345678-9ABC-DEF0-1234-56789ABCDEF}", "{12345678-9ABC-DEF0-1234-56789ABCDEF}"},
        {"{", "{"},
        {"{}", "{}"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF00", "12345678-9ABC-DEF0-1234-56789ABCDEF00"},
        {"1234567x-9ABC-DEF0-1234-56789ABCDEF0", "1234567x-9ABC-DEF0-1234-56789ABCDEF0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(c.parameter, RejectionParameter(c.text));
        TDWGuid quiet(std::string("12345678-9ABC-DEF0-1234-56789ABCDEF0").c_str(), true);
        EXPECT_NO_THROW(quiet.Set(c.text.data(), c.text.size(), false));
        EXPECT_FALSE(quiet.IsSet());
    }
}

TEST(TDWGuidTest, NullTextIsRejected)
{
    TDWGuid guid("00000000-0000-0000-0000-000000000001", true);
    EXPECT_THROW(guid.Set(nullptr, 0, true), SupportException);
    EXPECT_FALSE(guid.IsSet());

    TDWGuid quiet("00000000-0000-0000-0000-000000000001", true);
    quiet.Set(nullptr, 5, false);
    EXPECT_FALSE(quiet.IsSet());
    EXPECT_EQ(1u, quiet.m_data4[7]); // nothing else changes

    EXPECT_THROW(TDWGuid(nullptr, true), SupportException);
    EXPECT_FALSE(TDWGuid(nullptr, false).IsSet());
}

TEST(TDWGuidTest, BadDigitInLastGroupKeepsEarlierGroups)
{
    const std::string text = "12345678-9ABC-DEF0-1234-56789ABCDEFg";
    TDWGuid guid;
    guid.Set(text.data(), text.size(), false);
    EXPECT_FALSE(guid.IsSet());
    EXPECT_EQ(0x12345678u, guid.m_data1);
    EXPECT_EQ(0x9ABCu, guid.m_data2);
    EXPECT_EQ(0xDEF0u, guid.m_data3);
    EXPECT_EQ(0x12, guid.m_data4[0]);
    EXPECT_EQ(0x34, guid.m_data4[1]);
    // The last group stopped at its last pair: the pairs before it are kept.
    EXPECT_EQ(0x56, guid.m_data4[2]);
    EXPECT_EQ(0xDE, guid.m_data4[6]);
    EXPECT_EQ(0, guid.m_data4[7]);
}

TEST(TDWGuidTest, LengthLimitsTheText)
{
    // Only the given length counts: the text's tail after it is ignored.
    const std::string text = "12345678-9ABC-DEF0-1234-56789ABCDEF0trailing";
    TDWGuid guid;
    guid.Set(text.data(), 36, true);
    ExpectExample(guid);
}

TEST(TDWGuidTest, PrintsUpperCaseCanonicalForm)
{
    EXPECT_EQ("12345678-9ABC-DEF0-1234-56789ABCDEF0",
              Print(TDWGuid("{12345678-9abc-def0-1234-56789abcdef0}", true)));
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", Print(TDWGuid()));
    EXPECT_EQ("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
              Print(TDWGuid("ffffffff-ffff-ffff-ffff-ffffffffffff", true)));
}

TEST(TDWGuidTest, ToCharArrayWithoutNulWritesExactly36)
{
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    TDWGuid("12345678-9ABC-DEF0-1234-56789ABCDEF0", true).ToCharArray(buffer, false);
    EXPECT_EQ("12345678-9ABC-DEF0-1234-56789ABCDEF0", std::string(buffer, 36));
    EXPECT_EQ('#', buffer[36]);
    TDWGuid().ToCharArray(buffer, true);
    EXPECT_EQ('\0', buffer[36]);
    EXPECT_EQ('#', buffer[37]);
}

TEST(TDWGuidTest, BytesAreInSqlGuidLayout)
{
    const TDWGuid guid("12345678-9ABC-DEF0-1234-56789ABCDEF0", true);
    const unsigned char expected[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                        0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(0, std::memcmp(expected, &guid, 16));
}

TEST(TDWGuidTest, EqualityIncludesTheFlag)
{
    const TDWGuid zero("00000000-0000-0000-0000-000000000000", true);
    EXPECT_NE(TDWGuid(), zero);
    EXPECT_EQ(TDWGuid(), TDWGuid());
    EXPECT_EQ(zero, TDWGuid("{00000000-0000-0000-0000-000000000000}", true));

    const TDWGuid a("12345678-9ABC-DEF0-1234-56789ABCDEF0", true);
    const char* different[] = {"12345679-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABD-DEF0-1234-56789ABCDEF0",
                               "12345678-9ABC-DEF1-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1235-56789ABCDEF0",
                               "12345678-9ABC-DEF0-1234-56789ABCDEF1"};
    for (const char* text : different)
        EXPECT_NE(a, TDWGuid(text, true)) << text;

    TDWGuid copy = a;
    EXPECT_EQ(a, copy);
    TDWGuid assigned;
    assigned = a;
    EXPECT_EQ(a, assigned);
}
} // namespace TDWGuidTestFile
