#include "Support/NarrowStringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NarrowStringUtilsTestFile
{
using namespace Velmo::Support;

namespace
{
TEST(NarrowStringUtils, FormatStringShortAndLong)
{
    EXPECT_EQ(FormatString("%d-%s", 42, "x"), "42-x");
    EXPECT_EQ(FormatString("%s", ""), "");
    for (size_t length : {1015u, 1016u, 1017u, 5000u, 100000u})
    {
        const std::string text(length, 'z');
        EXPECT_EQ(FormatString("[%s]", text.c_str()), "[" + text + "]") << length;
    }
}

TEST(NarrowStringUtils, Trim)
{
    struct Case
    {
        const char* input;
        const char* left;
        const char* right;
    } cases[] = {
        {"", "", ""},
        {"  ", "", ""},
        {" \v\n\t\r\f", "", ""},
        {"\t x ", "x ", "\t x"},
        {"x", "x", "x"},
        {" a b ", "a b ", " a b"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"}, // only the six ASCII characters count
    };
    for (const Case& c : cases)
    {
        std::string left(c.input);
        TrimLeft(left);
        EXPECT_EQ(left, c.left) << '"' << c.input << '"';
        std::string right(c.input);
        TrimRight(right);
        EXPECT_EQ(right, c.right) << '"' << c.input << '"';
    }
}

TEST(NarrowStringUtils, Split)
{
    struct Case
    {
        std::string input;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,", {"a", "b", ""}}, {",", {"", ""}},
        {"abc", {"abc"}},         {"", {}},
        {",,a", {"", "", "a"}},   {std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> out{"kept"};
        Split(c.input, ',', out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.input;
    }
}

TEST(NarrowStringUtils, CaseInsensitiveComparisons)
{
    EXPECT_TRUE(StartsWithIgnoreCase("Driver=x", "DRIVER"));
    EXPECT_TRUE(StartsWithIgnoreCase("abc", ""));
    EXPECT_TRUE(StartsWithIgnoreCase("abc", "ABC"));
    EXPECT_FALSE(StartsWithIgnoreCase("ab", "abc"));
    EXPECT_FALSE(StartsWithIgnoreCase("abd", "abc"));
    EXPECT_FALSE(StartsWithIgnoreCase(std::string("a\0x", 3), std::string("a\0y", 3)));

    EXPECT_TRUE(EqualsIgnoreCase("Trino", "tRINO"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
    EXPECT_FALSE(EqualsIgnoreCase("Trino", "Trin"));
    EXPECT_FALSE(EqualsIgnoreCase("Trin", "Trino"));
    EXPECT_FALSE(EqualsIgnoreCase(std::string("a\0b", 3), std::string("a\0c", 3)));
    EXPECT_FALSE(EqualsIgnoreCase("[", "{")); // no folding outside letters
}

TEST(NarrowStringUtils, RemoveCharAndReplaceAll)
{
    std::string s = "a-b--c-";
    RemoveChar(s, '-');
    EXPECT_EQ(s, "abc");

    struct CharCase
    {
        const char* input;
        char c;
        const char* text;
        const char* expected;
    } charCases[] = {
        {"aaa", 'a', "aa", "aaaaaa"}, // no endless loop
        {"a.b.c", '.', "", "abc"},
        {"x", 'y', "zz", "x"},
        {"'q'", '\'', "''", "''q''"},
    };
    for (const CharCase& c : charCases)
    {
        std::string t(c.input);
        ReplaceAll(t, c.c, c.text);
        EXPECT_EQ(t, c.expected) << c.input;
    }

    struct TextCase
    {
        const char* input;
        const char* from;
        const char* to;
        const char* expected;
    } textCases[] = {
        {"aaa", "a", "aa", "aaaaaa"},         {"abab", "ab", "b", "bb"},       {"abc", "", "x", "abc"},
        {"abc", nullptr, "x", "abc"},         {"abcabc", "bc", nullptr, "aa"}, {"aaaa", "aa", "a", "aa"},
        {"x{x}", "{x}", "{x}{x}", "x{x}{x}"},
    };
    for (const TextCase& c : textCases)
    {
        std::string t(c.input);
        ReplaceAll(t, c.from, c.to);
        EXPECT_EQ(t, c.expected) << c.input;
    }
}

TEST(NarrowStringUtils, ToUpperAndToLower)
{
    std::string s = "select 1; \xE9x";
    ToUpper(s);
    EXPECT_EQ(s, "SELECT 1; \xE9X");
    // ASCII letters only: a byte of a UTF-8 sequence stays as it is.
    std::string t = "VarChar(10) \xC3\x89";
    ToLower(t);
    EXPECT_EQ(t, "varchar(10) \xC3\x89");
}
} // namespace
} // namespace NarrowStringUtilsTestFile
