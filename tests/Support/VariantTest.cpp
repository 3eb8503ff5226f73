#include "Support/Variant.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace VariantTestFile
{
using namespace Velmo::Support;

TEST(VariantTest, ConstructorsStoreTextAndTag)
{
    struct Case
    {
        Variant value;
        int32_t tag;
        std::string text;
    };
    const Case cases[] = {
        {Variant(velmo_wstring(u"wide")), Variant::TYPE_WSTRING, "wide"},
        {Variant(u"c-string"), Variant::TYPE_WSTRING, "c-string"},
        {Variant(std::string("narrow")), Variant::TYPE_STRING, "narrow"},
        {Variant(static_cast<unsigned short>(65535)), Variant::TYPE_UINT16, "65535"},
        {Variant(4294967295u), Variant::TYPE_UINT32, "4294967295"},
        {Variant(static_cast<uint64_t>(18446744073709551615ull)), Variant::TYPE_UINT64,
         "18446744073709551615"},
        {Variant(static_cast<short>(-5)), Variant::TYPE_INT16, "-5"},
        {Variant(static_cast<short>(-32768)), Variant::TYPE_INT16, "-32768"},
        {Variant(), Variant::TYPE_NULL, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.tag, c.value.GetValueType()) << c.text;
        EXPECT_EQ(c.text, c.value.GetStringValue()) << c.tag;
    }
    EXPECT_TRUE(Variant().GetWStringValue().IsNull());
}

TEST(VariantTest, ShortMinusFive)
{
    const Variant v(static_cast<short>(-5));
    EXPECT_EQ(-5, v.GetInt16Value());
    EXPECT_EQ(-5, v.GetInt32Value());
    EXPECT_THROW(v.GetUInt16Value(), ErrorException);
    EXPECT_THROW(v.GetUInt32Value(), ErrorException);
}

TEST(VariantTest, IntegerGettersParseStrictly)
{
    const Variant digits(velmo_wstring(u"42"));
    EXPECT_EQ(42, digits.GetInt16Value());
    EXPECT_EQ(42, digits.GetInt32Value());
    EXPECT_EQ(42u, digits.GetUInt16Value());
    EXPECT_EQ(42u, digits.GetUInt32Value());
    EXPECT_EQ(42u, digits.GetUInt64Value());
    EXPECT_EQ(42u, Variant(velmo_wstring(u"+42")).GetUInt32Value());

    for (const char16_t* bad : {u" 42", u"42 ", u"4 2", u"", u"42x", u"0x10", u"4.2", u"--4"})
    {
        const Variant v{velmo_wstring(bad)};
        EXPECT_THROW(v.GetUInt32Value(), ErrorException) << Variant(velmo_wstring(bad)).GetStringValue();
        EXPECT_THROW(v.GetInt32Value(), ErrorException) << Variant(velmo_wstring(bad)).GetStringValue();
    }
    EXPECT_THROW(Variant().GetInt32Value(), ErrorException);
}

TEST(VariantTest, IntegerGettersCheckRanges)
{
    EXPECT_EQ(65535u, Variant(std::string("65535")).GetUInt16Value());
    EXPECT_THROW(Variant(std::string("65536")).GetUInt16Value(), ErrorException);
    EXPECT_EQ(-32768, Variant(std::string("-32768")).GetInt16Value());
    EXPECT_THROW(Variant(std::string("32768")).GetInt16Value(), ErrorException);
    EXPECT_THROW(Variant(std::string("-32769")).GetInt16Value(), ErrorException);
    EXPECT_EQ(2147483647, Variant(std::string("2147483647")).GetInt32Value());
    EXPECT_THROW(Variant(std::string("2147483648")).GetInt32Value(), ErrorException);
    EXPECT_EQ(4294967295u, Variant(4294967295u).GetUInt32Value());
    EXPECT_THROW(Variant(std::string("4294967296")).GetUInt32Value(), ErrorException);
    EXPECT_EQ(18446744073709551615ull,
              Variant(static_cast<uint64_t>(18446744073709551615ull)).GetUInt64Value());
    EXPECT_THROW(Variant(std::string("18446744073709551616")).GetUInt64Value(), ErrorException);
    // The tag is not consulted: a number kind reads as another.
    EXPECT_EQ(70000u, Variant(70000u).GetUInt64Value());
    EXPECT_THROW(Variant(70000u).GetUInt16Value(), ErrorException);
}

TEST(VariantTest, BoolOfTextKinds)
{
    struct Case
    {
        const char16_t* text;
        bool expected;
    };
    const Case cases[] = {
        {u"Yes", true},  {u"yes", true},    {u"1", true},      {u"true", true},   {u"off", true},
        {u"on", true},   {u"t", true},      {u"y", true},      {u"00", true},     {u"ff", true},
        {u"nope", true}, {u" no", true},    {u"falsey", true}, {u"NO", false},    {u"no", false},
        {u"No", false},  {u"False", false}, {u"FALSE", false}, {u"false", false}, {u"f", false},
        {u"F", false},   {u"0", false},     {u"n", false},     {u"N", false},     {u"", false},
    };
    for (const Case& c : cases)
    {
        const velmo_wstring text(c.text);
        EXPECT_EQ(c.expected, Variant(text).GetBoolValue()) << text.GetAsUTF8();
        EXPECT_EQ(c.expected, Variant(text.GetAsUTF8()).GetBoolValue()) << text.GetAsUTF8();
    }
    EXPECT_FALSE(Variant(velmo_wstring()).GetBoolValue()); // null text of kind wide string
}

TEST(VariantTest, BoolOfNumberKindsAndNull)
{
    EXPECT_FALSE(Variant(0u).GetBoolValue());
    EXPECT_TRUE(Variant(10u).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<unsigned short>(1)).GetBoolValue());
    EXPECT_FALSE(Variant(static_cast<uint64_t>(0)).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<short>(-1)).GetBoolValue());
    EXPECT_FALSE(Variant(static_cast<short>(0)).GetBoolValue());
    EXPECT_FALSE(Variant().GetBoolValue());
    EXPECT_EQ(Variant::TYPE_NULL, Variant().GetValueType());
    EXPECT_EQ("", Variant().GetStringValue());
}

TEST(VariantTest, InequalityComparesTextsOnly)
{
    EXPECT_FALSE(Variant(velmo_wstring(u"42")) != Variant(42u));
    EXPECT_TRUE(Variant(velmo_wstring(u"42")) != Variant(43u));
    EXPECT_FALSE(Variant() != Variant());
    EXPECT_TRUE(Variant() != Variant(velmo_wstring(u"")));
    EXPECT_TRUE(Variant(velmo_wstring(u"")) != Variant());
    EXPECT_FALSE(Variant(velmo_wstring(u"")) != Variant(std::string("")));
    EXPECT_TRUE(Variant(velmo_wstring(u"abc")) != Variant(velmo_wstring(u"ABC")));
    EXPECT_FALSE(Variant(velmo_wstring(u"abc")) != Variant(std::string("abc")));
}

TEST(VariantTest, CopyMoveAndAssign)
{
    Variant source(static_cast<short>(-7));
    Variant copy(source);
    EXPECT_EQ(Variant::TYPE_INT16, copy.GetValueType());
    EXPECT_EQ("-7", copy.GetStringValue());

    Variant moved(std::move(source));
    EXPECT_EQ("-7", moved.GetStringValue());
    EXPECT_EQ(Variant::TYPE_INT16, moved.GetValueType());
    EXPECT_TRUE(source.GetWStringValue().IsNull()); // NOLINT: the moved-from text is defined as null
    EXPECT_EQ(Variant::TYPE_INT16, source.GetValueType());

    Variant target;
    target = moved;
    EXPECT_EQ(Variant::TYPE_INT16, target.GetValueType());
    EXPECT_EQ("-7", target.GetStringValue());

    Variant moveTarget;
    moveTarget = std::move(target);
    EXPECT_EQ("-7", moveTarget.GetStringValue());
    EXPECT_TRUE(target.GetWStringValue().IsNull()); // NOLINT

    moveTarget = velmo_wstring(u"text");
    EXPECT_EQ(Variant::TYPE_WSTRING, moveTarget.GetValueType());
    EXPECT_EQ("text", moveTarget.GetStringValue());

    velmo_wstring wide(u"taken");
    const Variant fromMoved(std::move(wide));
    EXPECT_EQ("taken", fromMoved.GetStringValue());
    EXPECT_TRUE(wide.IsNull()); // NOLINT
}

TEST(VariantTest, NarrowTextComesBackAsUtf8)
{
    // The application encoding is process-wide: set it in a child process only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = []
    {
        WStringConverterRegistry::SetAppCharEncodingSource(+[] { return ENC_LATIN1; });
        velmo_wstring::InitializeAppCharEncoding();
        const Variant latin(std::string("caf\xE9"));
        const bool ok = latin.GetValueType() == Variant::TYPE_STRING &&
                        latin.GetStringValue() == "caf\xC3\xA9" &&
                        latin.GetWStringValue() == velmo_wstring(u"caf\u00E9");
        std::exit(ok ? 0 : 3);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}
} // namespace VariantTestFile
