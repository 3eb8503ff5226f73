// The checked reader of the server's JSON: a value of another type than asked reads as absent, and indexes
// past the end of an array read as absent, whatever the document holds.

#include "API/PRJsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace PRJsonValueTestFile
{
namespace
{
using Velmo::Ravori::PRJsonDocument;
using Velmo::Ravori::PRJsonValue;

TEST(PRJsonValueTest, EachReadChecksTheTypeItExpects)
{
    PRJsonDocument document;
    ASSERT_TRUE(
        document.Parse(R"({"s":"a\u0000b","i":-2147483648,"big":2147483648,"d":1.5,"o":{"x":[1,"y"]},)"
                       R"("n":null,"b":true,"e":12345678901234567890123})"));
    const PRJsonValue root = document.GetRoot();
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(std::optional<std::string>(std::string("a\0b", 3)), root.Member("s").GetString());
    EXPECT_EQ(std::optional<std::int32_t>(-2147483647 - 1), root.Member("i").GetInt32());
    // Numbers that are not 32-bit integers, and values of other types, are absent as integers.
    for (const char* name : {"big", "d", "s", "o", "n", "b", "e"})
    {
        EXPECT_FALSE(root.Member(name).GetInt32().has_value()) << name;
    }
    for (const char* name : {"i", "o", "n", "b"})
    {
        EXPECT_FALSE(root.Member(name).GetString().has_value()) << name;
    }
    EXPECT_FALSE(root.Member("missing").IsPresent());
    // Members of what is no object, elements of what is no array.
    EXPECT_FALSE(root.Member("s").Member("x").IsPresent());
    EXPECT_EQ(0u, root.Member("o").Size());
    const PRJsonValue array = root.Member("o").Member("x");
    ASSERT_EQ(2u, array.Size());
    EXPECT_EQ(std::optional<std::int32_t>(1), array.At(0).GetInt32());
    EXPECT_EQ(std::optional<std::string>("y"), array.At(1).GetString());
    EXPECT_FALSE(array.At(2).IsPresent());
    EXPECT_FALSE(array.At(static_cast<std::size_t>(-1)).IsPresent());
    EXPECT_EQ(R"([1,"y"])", array.ToJsonText());
    EXPECT_EQ("", PRJsonValue().ToJsonText());
}

// Numbers read as their decimal value: the expected doubles are the compiler's reading of the same decimal
// text. A zero with a large exponent and a number past the largest double once read as unrelated values.
TEST(PRJsonValueTest, NumbersReadAsTheirDecimalValue)
{
    struct Case
    {
        const char* m_text;
        double m_double; // the value, as a double
        bool m_isInteger;
    };
    const Case cases[] = {
        {"0e+300", 0e+300, false},
        {"-0e+300", -0e+300, false},
        {"0.000e+100", 0.000e+100, false},
        {"0e-300", 0e-300, false},
        {"1e300", 1e300, false},
        {"1.7976931348623157e308", 1.7976931348623157e308, false},
        {"2.2250738585072014e-308", 2.2250738585072014e-308, false},
        {"4.9e-324", 4.9e-324, false},
        {"1e-400", 0.0, false},
        {"0.1", 0.1, false},
        {"-1.5", -1.5, false},
        {"123456789012345678901234567890e-10", 123456789012345678901234567890e-10, false},
        {"18446744073709551616", 18446744073709551616.0, false},
        {"-9223372036854775809", -9223372036854775809.0, false},
        {"18446744073709551615", 18446744073709551615.0, true},
        {"-9223372036854775808", -9223372036854775808.0, true},
        {"-0", 0.0, true},
        {"7", 7.0, true},
    };
    PRJsonDocument document;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_text);
        ASSERT_TRUE(document.Parse(std::string("[") + row.m_text + "]"));
        const rapidjson::Value& value = *document.GetRoot().At(0).GetRaw();
        ASSERT_TRUE(value.IsNumber());
        EXPECT_EQ(row.m_isInteger, !value.IsDouble());
        EXPECT_EQ(row.m_double, value.GetDouble());
        EXPECT_EQ(std::signbit(row.m_double), std::signbit(value.GetDouble()));
    }
    // The largest integers keep all their digits.
    ASSERT_TRUE(document.Parse("[18446744073709551615,-9223372036854775808,-7]"));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), document.GetRoot().At(0).GetRaw()->GetUint64());
    EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), document.GetRoot().At(1).GetRaw()->GetInt64());
    EXPECT_EQ(std::optional<std::int32_t>(-7), document.GetRoot().At(2).GetInt32());
    EXPECT_FALSE(document.Parse("[9e308]"));
    EXPECT_EQ(static_cast<std::int32_t>(rapidjson::kParseErrorNumberTooBig), document.GetParseErrorCode());
    EXPECT_FALSE(document.GetRoot().IsPresent());
}

TEST(PRJsonValueTest, ADocumentThatDidNotParseHasNoRoot)
{
    PRJsonDocument document;
    EXPECT_FALSE(document.GetRoot().IsPresent());
    EXPECT_FALSE(document.Parse("{\"a\":1} x"));
    EXPECT_TRUE(document.HasParseError());
    EXPECT_EQ(static_cast<std::int32_t>(rapidjson::kParseErrorDocumentRootNotSingular),
              document.GetParseErrorCode());
    EXPECT_FALSE(document.GetRoot().IsPresent());
    EXPECT_FALSE(document.Parse(std::string("{}\0", 3)));
    EXPECT_EQ(2u, document.GetErrorOffset());
    EXPECT_TRUE(document.Parse(" [] "));
    EXPECT_TRUE(document.GetRoot().IsArray());
    EXPECT_EQ(0, document.GetParseErrorCode());
}
} // namespace

namespace
{
// A document reused page after page holds only the last page: each parse gives back what the one before
// held.
TEST(PRJsonValueTest, AReusedDocumentHoldsOnlyTheLastText)
{
    std::string large = "[";
    for (int i = 0; i < 2000; ++i)
        large += "[\"abcdefghijklmnopqrstuvwxyz\"," + std::to_string(i) + "],";
    large += "null]";
    PRJsonDocument document;
    ASSERT_TRUE(document.Parse(large));
    const std::size_t once = document.GetHeldBytes();
    ASSERT_LT(0u, once);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(document.Parse(large));
    EXPECT_EQ(once, document.GetHeldBytes());
    EXPECT_EQ(2001u, document.GetRoot().Size());
    ASSERT_TRUE(document.Parse("[1]"));
    EXPECT_GT(once, document.GetHeldBytes());
    EXPECT_FALSE(document.Parse("[1"));
    ASSERT_TRUE(document.Parse(large));
    EXPECT_EQ(once, document.GetHeldBytes());
}
} // namespace

namespace
{
// A text of in_rows rows of strings too long to be kept inside their values, each row's text naming its
// index and the text's size.
std::string RowsText(int in_rows)
{
    std::string text = "[";
    for (int i = 0; i < in_rows; ++i)
        text += "[\"row " + std::to_string(i) + " of " + std::to_string(in_rows) + " abcdefghijklmnop\"," +
                std::to_string(i) + "],";
    return text + "null]";
}

void ExpectRows(const PRJsonDocument& in_document, int in_rows)
{
    const PRJsonValue root = in_document.GetRoot();
    ASSERT_EQ(static_cast<std::size_t>(in_rows) + 1, root.Size());
    for (int i = 0; i < in_rows; i += 97)
    {
        EXPECT_EQ("row " + std::to_string(i) + " of " + std::to_string(in_rows) + " abcdefghijklmnop",
                  root.At(static_cast<std::size_t>(i)).At(0).GetString().value_or(""));
        EXPECT_EQ(std::optional<std::int32_t>(i), root.At(static_cast<std::size_t>(i)).At(1).GetInt32());
    }
}

// The memory a document keeps from one parse for the next serves texts larger and smaller than the ones
// before, after a failed parse too, and moves with the document, as the pages of a result are swapped
// between the reader and the background fetch.
TEST(PRJsonValueTest, AReusedDocumentReadsEveryTextWhateverTheSizesBeforeIt)
{
    PRJsonDocument first;
    PRJsonDocument second;
    for (const int rows : {10, 3000, 20000, 500, 20000, 60000, 0, 3000})
    {
        const std::string text = RowsText(rows);
        ASSERT_TRUE(first.Parse(text));
        ExpectRows(first, rows);
        std::swap(first, second);
        ExpectRows(second, rows);
        EXPECT_FALSE(first.Parse(text.substr(0, text.size() / 2)));
        EXPECT_FALSE(first.GetRoot().IsPresent());
    }
    PRJsonDocument moved(std::move(second));
    ExpectRows(moved, 3000);
}
} // namespace

namespace
{
// A text taken by the document (parsed in place, as the background fetch reads its pages) reads as the same
// text copied: the same value, error code and offset, a NUL byte found where the text had it rather than
// where the parse wrote one; the taken string is left empty, and the document reads the next text taken
// whatever the sizes before it, also after it forgot a page (as the fetch does with a page no longer read):
// then it has no value, and the room of its text is handed back.
TEST(PRJsonValueTest, ATakenTextReadsAsACopiedOne)
{
    const std::string texts[] = {
        R"({"id":"q","nextUri":"http://h/v1/statement/q/2","data":[["ab",1,-2.5e-3,null,true],["\"c\\u00e9",2]]})",
        R"(["ab","c"])",
        std::string("{}\0", 3),
        std::string("[\"a\0b\"]", 7),
        "{\"a\":1} x",
        "[1",
        "",
        " [] ",
        "[9e308]",
        RowsText(3000),
        RowsText(10),
    };
    PRJsonDocument copied;
    PRJsonDocument taken;
    bool isForgotten = false;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text.substr(0, 60));
        const bool isCopiedParsed = copied.Parse(text);
        std::string owned = text;
        EXPECT_EQ(isCopiedParsed, taken.ParseTaken(owned));
        EXPECT_TRUE(owned.empty());
        EXPECT_EQ(copied.GetParseErrorCode(), taken.GetParseErrorCode());
        EXPECT_EQ(copied.GetErrorOffset(), taken.GetErrorOffset());
        EXPECT_EQ(copied.GetRoot().ToJsonText(), taken.GetRoot().ToJsonText());
        isForgotten = !isForgotten;
        if (isForgotten)
        {
            std::string room = "what the room held";
            taken.Forget(room);
            EXPECT_FALSE(taken.GetRoot().IsPresent());
            EXPECT_TRUE(room.empty());
            EXPECT_GE(room.capacity(), text.size());
        }
    }
}
} // namespace
} // namespace PRJsonValueTestFile
