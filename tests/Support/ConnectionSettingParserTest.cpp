#include "Support/ConnectionSettingParser.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::Support::ConnectionSettingParserTestFile
{
namespace
{
velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

// Table contents as UTF-8 pairs, in table order.
std::vector<std::pair<std::string, std::string>> Contents(const ConnectionSettingMap& in_map)
{
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& [key, value] : in_map)
    {
        EXPECT_EQ(Variant::TYPE_WSTRING, value.GetValueType()) << key.GetAsUTF8();
        contents.emplace_back(key.GetAsUTF8(), value.GetStringValue());
    }
    return contents;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ParseCase
{
    const char* m_input;
    bool m_isDriverFirst;
    Pairs m_values;
    Pairs m_rawValues;
};

void ExpectParseError(const std::function<void()>& in_call)
{
    try
    {
        in_call();
        ADD_FAILURE() << "no exception";
    }
    catch (const SupportException& exception)
    {
        EXPECT_EQ(SUPPORT_ERROR, exception.GetComponentId());
        EXPECT_EQ("InvalidConnStr", exception.GetMessageKeyOrText().GetAsUTF8());
    }
}
} // namespace

TEST(ConnectionSettingParserTest, ParsesPairsWithTheConnectionStringRules)
{
    const std::vector<ParseCase> cases = {
        {"DRIVER={Quintaris ODBC Driver};Host=h",
         true,
         {{"DRIVER", "Quintaris ODBC Driver"}, {"Host", "h"}},
         {{"DRIVER", "{Quintaris ODBC Driver}"}, {"Host", "h"}}},
        {"DSN=x;DRIVER=y", false, {{"DRIVER", "y"}, {"DSN", "x"}}, {{"DRIVER", "y"}, {"DSN", "x"}}},
        {"Host=h;Port=8080", false, {{"Host", "h"}, {"Port", "8080"}}, {{"Host", "h"}, {"Port", "8080"}}},
        {"", false, {}, {}},
        {" ;; ; ", false, {}, {}},
        {"driver=d;dsn=s", true, {{"driver", "d"}, {"dsn", "s"}}, {{"driver", "d"}, {"dsn", "s"}}},
        {"Host=h;dSn=s;Driver=d",
         false,
         {{"Driver", "d"}, {"dSn", "s"}, {"Host", "h"}},
         {{"Driver", "d"}, {"dSn", "s"}, {"Host", "h"}}},
        // A doubled closing brace stands for one in the processed value.
        {"PWD={a}}b};UID=u", false, {{"PWD", "a}b"}, {"UID", "u"}}, {{"PWD", "{a}}b}"}, {"UID", "u"}}},
        {"PWD={a;b=c};X=1", false, {{"PWD", "a;b=c"}, {"X", "1"}}, {{"PWD", "{a;b=c}"}, {"X", "1"}}},
        // The first occurrence of a key wins, whatever its case.
        {"UID=a;uid=b;Uid={c}", false, {{"UID", "a"}}, {{"UID", "a"}}},
        // Leading semicolons, white space between pairs, spaces inside keys; unbraced values keep trailing
        // blanks.
        {";; \t UID =  a b  ;  Key With Space=v",
         false,
         {{"Key With Space", "v"}, {"UID", "a b  "}},
         {{"Key With Space", "v"}, {"UID", "a b  "}}},
        // After a braced value the ';' may be missing.
        {"A={x}B=y", false, {{"A", "x"}, {"B", "y"}}, {{"A", "{x}"}, {"B", "y"}}},
        {"A={x}  ;  B=y", false, {{"A", "x"}, {"B", "y"}}, {{"A", "{x}"}, {"B", "y"}}},
        {"K=;L=", false, {{"K", ""}, {"L", ""}}, {{"K", ""}, {"L", ""}}},
        {"K = {}", false, {{"K", ""}}, {{"K", "{}"}}},
        {"A=b=c", false, {{"A", "b=c"}}, {{"A", "b=c"}}},
        {"A=x{y;B=1}", false, {{"A", "x{y"}, {"B", "1}"}}, {{"A", "x{y"}, {"B", "1}"}}},
        {"Name=Z\xC3\xBCrich;", false, {{"Name", "Z\xC3\xBCrich"}}, {{"Name", "Z\xC3\xBCrich"}}},
    };
    for (const ParseCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_input);
        ConnectionSettingMap values;
        ConnectionSettingMap rawValues;
        EXPECT_EQ(testCase.m_isDriverFirst,
                  ConnectionSettingParser::ParseConnectionString(W(testCase.m_input), values, rawValues));
        EXPECT_EQ(testCase.m_values, Contents(values));
        EXPECT_EQ(testCase.m_rawValues, Contents(rawValues));
    }
}

TEST(ConnectionSettingParserTest, KeysAreFoundWhateverTheirCase)
{
    ConnectionSettingMap values;
    ConnectionSettingMap rawValues;
    ConnectionSettingParser::ParseConnectionString(W("Host=h;PORT=1"), values, rawValues);
    ASSERT_NE(values.end(), values.find(W("HOST")));
    ASSERT_NE(values.end(), values.find(W("port")));
    EXPECT_EQ("1", values.find(W("Port"))->second.GetStringValue());
}

TEST(ConnectionSettingParserTest, AnExistingEntryIsKeptAcrossParses)
{
    ConnectionSettingMap values;
    ConnectionSettingMap rawValues;
    values.emplace(W("UID"), Variant(W("first")));
    ConnectionSettingParser::ParseConnectionString(W("uid={second};PWD=p"), values, rawValues);
    EXPECT_EQ((Pairs{{"PWD", "p"}, {"UID", "first"}}), Contents(values));
    // The raw table only gets what was taken into the values table.
    EXPECT_EQ((Pairs{{"PWD", "p"}}), Contents(rawValues));
}

TEST(ConnectionSettingParserTest, SyntaxErrorsThrowInvalidConnStr)
{
    const std::vector<const char*> inputs = {
        "PWD={abc", // never closed
        "PWD={a}}", // the doubled brace is not a closing one
        "abc",      // no '='
        "=abc",     // '=' first
        "A=1;=2",   // a later pair that starts with '='
        "A=1;junk", // a later pair without '='
        "  ;  = x", // '=' first after the skipped separators
    };
    for (const char* input : inputs)
    {
        SCOPED_TRACE(input);
        ConnectionSettingMap values;
        ConnectionSettingMap rawValues;
        ExpectParseError([&]
                         { ConnectionSettingParser::ParseConnectionString(W(input), values, rawValues); });
    }

    ConnectionSettingMap values;
    ConnectionSettingMap rawValues;
    ExpectParseError([&]
                     { ConnectionSettingParser::ParseConnectionString(velmo_wstring(), values, rawValues); });
    EXPECT_TRUE(values.empty());
}

TEST(ConnectionSettingParserTest, PairsBeforeTheErrorStay)
{
    ConnectionSettingMap values;
    ConnectionSettingMap rawValues;
    ExpectParseError(
        [&] { ConnectionSettingParser::ParseConnectionString(W("A=1;B={2};C={3"), values, rawValues); });
    EXPECT_EQ((Pairs{{"A", "1"}, {"B", "2"}}), Contents(values));
    EXPECT_EQ((Pairs{{"A", "1"}, {"B", "{2}"}}), Contents(rawValues));
}

// Lengths are counted in full: values of 64 KiB and more keep every character, and the pair after them is
// found where it is.
TEST(ConnectionSettingParserTest, ValuesLongerThan64KiBSurvive)
{
    for (const std::size_t length :
         {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, std::size_t{200003}})
    {
        SCOPED_TRACE(length);
        std::string plain(length, 'p');
        plain[0] = 'A';
        plain[length - 1] = 'Z';
        std::string braced(length, 'b');
        braced[length / 2] = ';';
        braced[length / 3] = '}'; // written doubled below
        std::string key(length, 'k');

        std::string bracedWritten;
        for (const char character : braced)
        {
            bracedWritten.push_back(character);
            if ('}' == character)
                bracedWritten.push_back('}');
        }
        const std::string input = "Plain=" + plain + ";Braced={" + bracedWritten + "};" + key + "=v;Last=end";

        ConnectionSettingMap values;
        ConnectionSettingMap rawValues;
        ConnectionSettingParser::ParseConnectionString(W(input), values, rawValues);
        ASSERT_EQ(4u, values.size());
        EXPECT_EQ(plain, values.at(W("Plain")).GetStringValue());
        EXPECT_EQ(braced, values.at(W("Braced")).GetStringValue());
        EXPECT_EQ("{" + bracedWritten + "}", rawValues.at(W("Braced")).GetStringValue());
        EXPECT_EQ("v", values.at(W(key)).GetStringValue());
        EXPECT_EQ("end", values.at(W("Last")).GetStringValue());
    }
}

TEST(ConnectionSettingParserTest, LongMultiByteValuesKeepTheirLength)
{
    std::string value;
    for (int index = 0; index < 40000; ++index)
        value += "\xC3\xA9";     // two UTF-8 bytes, one UTF-16 unit
    value += "\xF0\x9F\x98\x80"; // four bytes, two units
    ConnectionSettingMap values;
    ConnectionSettingMap rawValues;
    ConnectionSettingParser::ParseConnectionString(W("K={" + value + "};L=1"), values, rawValues);
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(40002, values.at(W("K")).GetWStringValue().GetLength());
    EXPECT_EQ(value, values.at(W("K")).GetStringValue());
}

TEST(ConnectionSettingParserTest, EscapeValueBracesValuesWithSpecialCharacters)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"", ""},
        {"two words", "two words"},
        {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},
        {"a;b", "{a;b}"},
        {"a}b", "{a}}b}"},
        {"}}", "{}}}}}"},
        {"{x}", "{{x}}}"},
        {"!", "{!}"},
        {"(", "{(}"},
        {")", "{)}"},
        {"*", "{*}"},
        {",", "{,}"},
        {"=", "{=}"},
        {"?", "{?}"},
        {"[", "{[}"},
        {"]", "{]}"},
        {"@", "{@}"},
        {" aaaa", "{ aaaa}"},
        {"aaaa\t", "{aaaa\t}"},
        {"\r", "{\r}"},
    };
    for (const auto& [input, expected] : cases)
    {
        SCOPED_TRACE(input);
        EXPECT_EQ(expected, ConnectionSettingParser::EscapeValue(W(input)).GetAsUTF8());
    }
    EXPECT_TRUE(ConnectionSettingParser::EscapeValue(velmo_wstring()).IsNull());
}

TEST(ConnectionSettingParserTest, EscapedValuesParseBackToThemselves)
{
    std::string longValue(70000, 'x');
    longValue[100] = '}';
    longValue[69000] = ';';
    for (const std::string& value :
         {std::string("a;b}c"), std::string("}}}"), std::string("{"), std::string("p@ss=w(o)rd!"), longValue})
    {
        ConnectionSettingMap values;
        ConnectionSettingMap rawValues;
        const velmo_wstring input = W("PWD=") + ConnectionSettingParser::EscapeValue(W(value)) + W(";UID=u");
        ConnectionSettingParser::ParseConnectionString(input, values, rawValues);
        EXPECT_EQ(value, values.at(W("PWD")).GetStringValue());
        EXPECT_EQ("u", values.at(W("UID")).GetStringValue());
    }
}

// Random values built from the characters that matter to the syntax survive escape, compose and parse.
TEST(ConnectionSettingParserTest, ComposedEscapedValuesParseBackUnchanged)
{
    const std::vector<std::string> pieces = {" ", "\t", "\n", "{",   "}",        "}}",
                                             ";", "=",  "a",  "b c", "\xC3\xA9", "@"};
    const std::vector<std::string> keys = {"DRIVER", "PWD", "UID", "Token"};
    std::mt19937 random(12);
    std::uniform_int_distribution<std::size_t> lengths(0, 8);
    std::uniform_int_distribution<std::size_t> choices(0, pieces.size() - 1);
    for (int round = 0; round < 500; ++round)
    {
        std::map<std::string, std::string> expected;
        ConnectionStringMap values;
        for (const std::string& key : keys)
        {
            std::string value;
            for (std::size_t length = lengths(random); length > 0; --length)
                value += pieces[choices(random)];
            expected[key] = value;
            values.emplace(W(key), ConnectionSettingParser::EscapeValue(W(value)));
        }
        const velmo_wstring composed = ConnectionSettingParser::ComposeConnectionString(values, true);
        SCOPED_TRACE(composed.GetAsUTF8());

        ConnectionSettingMap parsed;
        ConnectionSettingMap raw;
        ASSERT_NO_THROW(ConnectionSettingParser::ParseConnectionString(composed, parsed, raw));
        ASSERT_EQ(keys.size(), parsed.size());
        for (const auto& [key, value] : expected)
            ASSERT_EQ(value, parsed.at(W(key)).GetStringValue()) << key;
    }
}

TEST(ConnectionSettingParserTest, ComposeConnectionStringPutsDriverOrDsnFirst)
{
    EXPECT_EQ("", ConnectionSettingParser::ComposeConnectionString(ConnectionStringMap(), true).GetAsUTF8());
    EXPECT_FALSE(ConnectionSettingParser::ComposeConnectionString(ConnectionStringMap(), true).IsNull());

    ConnectionStringMap values;
    values.emplace(W("Host"), W("h"));
    values.emplace(W("driver"), W("{Quintaris ODBC Driver}"));
    values.emplace(W("Port"), W("8080"));
    values.emplace(W("DSN"), W("ds"));
    values.emplace(W("Auth"), W("none"));

    EXPECT_EQ("driver={Quintaris ODBC Driver};Auth=none;DSN=ds;Host=h;Port=8080;",
              ConnectionSettingParser::ComposeConnectionString(values, true).GetAsUTF8());
    EXPECT_EQ("DSN=ds;Auth=none;driver={Quintaris ODBC Driver};Host=h;Port=8080;",
              ConnectionSettingParser::ComposeConnectionString(values, false).GetAsUTF8());

    ConnectionStringMap withoutEither;
    withoutEither.emplace(W("B"), W("2"));
    withoutEither.emplace(W("a"), W("1"));
    EXPECT_EQ("a=1;B=2;", ConnectionSettingParser::ComposeConnectionString(withoutEither, true).GetAsUTF8());
}

TEST(ConnectionSettingParserTest, ComposeThenParseKeepsLongValues)
{
    ConnectionStringMap values;
    const std::string big(100000, 'q');
    values.emplace(W("DRIVER"), W("d"));
    values.emplace(W("Token"), ConnectionSettingParser::EscapeValue(W(big + ";")));
    const velmo_wstring composed = ConnectionSettingParser::ComposeConnectionString(values, true);

    ConnectionSettingMap parsed;
    ConnectionSettingMap raw;
    EXPECT_TRUE(ConnectionSettingParser::ParseConnectionString(composed, parsed, raw));
    EXPECT_EQ(big + ";", parsed.at(W("Token")).GetStringValue());
}

namespace
{
// The shape of the DSI layer's connection-setting record that the browse result reads.
class FakeSettingDescription
{
  public:
    FakeSettingDescription(bool in_isOptional, std::string in_label, std::vector<std::string> in_values)
        : m_isOptional(in_isOptional), m_label(W(in_label))
    {
        for (const std::string& value : in_values)
            m_values.emplace_back(W(value));
    }
    bool IsOptional() const { return m_isOptional; }
    const velmo_wstring& GetLabel() const { return m_label; }
    const std::vector<Variant>& GetValues() const { return m_values; }

  private:
    bool m_isOptional;
    velmo_wstring m_label;
    std::vector<Variant> m_values;
};

using FakeDescriptionMap = std::map<velmo_wstring, FakeSettingDescription, CaseInsensitiveWStringLess>;
} // namespace

TEST(ConnectionSettingParserTest, ComposeBrowseResultListsMissingSettings)
{
    EXPECT_EQ("", ConnectionSettingParser::ComposeBrowseResult(FakeDescriptionMap()).GetAsUTF8());

    FakeDescriptionMap settings;
    settings.emplace(W("UID"), FakeSettingDescription(false, "User Name", {"?"}));
    settings.emplace(W("AuthenticationType"),
                     FakeSettingDescription(true, "", {"No Authentication", "LDAP Authentication"}));
    settings.emplace(W("Port"), FakeSettingDescription(true, "Port Number", {}));
    settings.emplace(W("host"), FakeSettingDescription(false, "", {"localhost"}));

    EXPECT_EQ(
        "*AuthenticationType={No Authentication,LDAP Authentication};host=localhost;*Port:Port Number={};"
        "UID:User Name=?;",
        ConnectionSettingParser::ComposeBrowseResult(settings).GetAsUTF8());
}
} // namespace Velmo::Support::ConnectionSettingParserTestFile
