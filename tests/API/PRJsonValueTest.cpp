// The checked reader of the server's JSON: a value of another type than asked reads as absent, and indexes
// past the end of an array read as absent, whatever the document holds.

#include "API/PRJsonValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
