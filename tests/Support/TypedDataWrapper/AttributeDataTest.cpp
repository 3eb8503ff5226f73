#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TDWTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace AttributeDataTestFile
{
using namespace Velmo::Support;
using TDWTest::CatchError;

namespace
{
using Attr = std::unique_ptr<AttributeData>;

enum Getter
{
    GET_POINTER,
    GET_WSTRING,
    GET_INT16,
    GET_UINT16,
    GET_INT32,
    GET_UINT32,
    GET_INT_NATIVE,
    GET_UINT_NATIVE,
    GETTER_COUNT,
};

const char* const GETTER_NAMES[GETTER_COUNT] = {"GetPointerValue",   "GetWStringValue",   "GetInt16Value",
                                                "GetUInt16Value",    "GetInt32Value",     "GetUInt32Value",
                                                "GetIntNativeValue", "GetUIntNativeValue"};

void CallGetter(const AttributeData& in_value, Getter in_getter)
{
    switch (in_getter)
    {
    case GET_POINTER:
        (void)in_value.GetPointerValue();
        break;
    case GET_WSTRING:
        (void)in_value.GetWStringValue();
        break;
    case GET_INT16:
        (void)in_value.GetInt16Value();
        break;
    case GET_UINT16:
        (void)in_value.GetUInt16Value();
        break;
    case GET_INT32:
        (void)in_value.GetInt32Value();
        break;
    case GET_UINT32:
        (void)in_value.GetUInt32Value();
        break;
    case GET_INT_NATIVE:
        (void)in_value.GetIntNativeValue();
        break;
    case GET_UINT_NATIVE:
        (void)in_value.GetUIntNativeValue();
        break;
    default:
        break;
    }
}

// Which getters accept which tag (rows: tags 0 to 8, tag 1 unused).
const bool ACCEPTS[9][GETTER_COUNT] = {
    /* 0 pointer */ {true, false, false, false, false, false, false, false},
    /* 1 */ {},
    /* 2 wstring */ {false, true, false, false, false, false, false, false},
    /* 3 int32 */ {false, false, false, false, true, false, true, false},
    /* 4 uint32 */ {false, false, false, false, false, true, false, true},
    /* 5 int16 */ {false, false, true, false, true, false, false, false},
    /* 6 uint16 */ {false, false, false, true, true, true, false, false},
    /* 7 intNative */ {false, false, false, false, false, false, true, false},
    /* 8 uintNative */ {false, false, false, false, false, false, false, true},
};

Attr MakeOfTag(int in_tag)
{
    static int object = 0;
    switch (in_tag)
    {
    case 0:
        return Attr(AttributeData::MakeNewPointerAttrData(&object));
    case 2:
        return Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring("text")));
    case 3:
        return Attr(AttributeData::MakeNewInt32AttrData(-7));
    case 4:
        return Attr(AttributeData::MakeNewUInt32AttrData(7));
    case 5:
        return Attr(AttributeData::MakeNewInt16AttrData(-1));
    case 6:
        return Attr(AttributeData::MakeNewUInt16AttrData(65535));
    case 7:
        return Attr(AttributeData::MakeNewIntNativeAttrData(-5));
    default:
        return Attr(AttributeData::MakeNewUIntNativeAttrData(5));
    }
}
} // namespace

TEST(AttributeDataTest, GettersAcceptOnlyTheirTags)
{
    for (int tag : {0, 2, 3, 4, 5, 6, 7, 8})
    {
        const Attr value = MakeOfTag(tag);
        EXPECT_EQ(tag, value->GetAttributeType());
        for (int g = 0; g < GETTER_COUNT; ++g)
        {
            SCOPED_TRACE("tag " + std::to_string(tag) + " " + GETTER_NAMES[g]);
            const auto error = CatchError([&] { CallGetter(*value, static_cast<Getter>(g)); });
            EXPECT_EQ(!ACCEPTS[tag][g], error.m_thrown);
            if (error.m_thrown)
            {
                EXPECT_EQ("InvalidOperation", error.m_key);
                ASSERT_EQ(3u, error.m_params.size());
                EXPECT_EQ(GETTER_NAMES[g], error.m_params[0]);
                EXPECT_FALSE(error.m_params[2].empty());
            }
        }
    }
}

TEST(AttributeDataTest, WideningReads)
{
    const Attr u16(AttributeData::MakeNewUInt16AttrData(65535));
    EXPECT_EQ(65535, u16->GetUInt16Value());
    EXPECT_EQ(65535u, u16->GetUInt32Value());
    EXPECT_EQ(65535, u16->GetInt32Value());
    EXPECT_THROW(u16->GetUIntNativeValue(), InvalidOperationException);

    const Attr i16(AttributeData::MakeNewInt16AttrData(-1));
    EXPECT_EQ(-1, i16->GetInt16Value());
    EXPECT_EQ(-1, i16->GetInt32Value());
    const auto error = CatchError([&] { (void)i16->GetUInt32Value(); });
    ASSERT_EQ(3u, error.m_params.size());
    EXPECT_EQ("GetUInt32Value", error.m_params[0]);
    EXPECT_THROW(i16->GetIntNativeValue(), InvalidOperationException);

    const Attr i32(AttributeData::MakeNewInt32AttrData(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), i32->GetIntNativeValue());
    const Attr u32(AttributeData::MakeNewUInt32AttrData(std::numeric_limits<uint32_t>::max()));
    EXPECT_EQ(std::numeric_limits<uint32_t>::max(), u32->GetUIntNativeValue());
}

TEST(AttributeDataTest, NativeValuesHoldPointerWidth)
{
    static_assert(sizeof(intptr_t) == sizeof(void*));
    const intptr_t bigSigned = std::numeric_limits<intptr_t>::min() + 3;
    const uintptr_t bigUnsigned = std::numeric_limits<uintptr_t>::max() - 3;
    EXPECT_EQ(bigSigned, Attr(AttributeData::MakeNewIntNativeAttrData(bigSigned))->GetIntNativeValue());
    EXPECT_EQ(bigUnsigned, Attr(AttributeData::MakeNewUIntNativeAttrData(bigUnsigned))->GetUIntNativeValue());

    const AttributeData fromU64(0x123456789ABCDEF0ull);
    EXPECT_EQ(ATTR_UINT_NATIVE, fromU64.GetAttributeType());
    EXPECT_EQ(static_cast<uintptr_t>(0x123456789ABCDEF0ull), fromU64.GetUIntNativeValue());

    int object = 0;
    const Attr pointer(AttributeData::MakeNewPointerAttrData(&object));
    EXPECT_EQ(&object, pointer->GetPointerValue());
}

TEST(AttributeDataTest, WStringFactoriesAndOwnership)
{
    velmo_wstring source("moved");
    const Attr moved(AttributeData::MakeNewWStringAttrData(std::move(source)));
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(velmo_wstring("moved"), moved->GetWStringValue());

    const velmo_wstring constant("copied");
    const Attr copied(AttributeData::MakeNewWStringAttrData(constant));
    EXPECT_EQ(constant, copied->GetWStringValue());
    EXPECT_NE(&constant, &copied->GetWStringValue());

    velmo_wstring* heap = new velmo_wstring("owned");
    const Attr owned(AttributeData::MakeNewWStringAttrData(heap));
    EXPECT_EQ(heap, &owned->GetWStringValue());

    // A value made from a null pointer, and its clone, read as a null string.
    const Attr nullString(AttributeData::MakeNewWStringAttrData(static_cast<velmo_wstring*>(nullptr)));
    EXPECT_TRUE(nullString->GetWStringValue().IsNull());
    EXPECT_TRUE(Attr(nullString->Clone())->GetWStringValue().IsNull());
}

TEST(AttributeDataTest, CloneIsDeep)
{
    Attr source(AttributeData::MakeNewWStringAttrData(velmo_wstring("deep")));
    const Attr clone(source->Clone());
    EXPECT_NE(&source->GetWStringValue(), &clone->GetWStringValue());
    source.reset();
    EXPECT_EQ(velmo_wstring("deep"), clone->GetWStringValue());

    for (int tag : {0, 3, 4, 5, 6, 7, 8})
    {
        const Attr value = MakeOfTag(tag);
        const Attr copy(value->Clone());
        EXPECT_EQ(tag, copy->GetAttributeType());
        EXPECT_TRUE(*value == *copy) << tag;
    }
    const Attr pointer = MakeOfTag(0);
    EXPECT_EQ(pointer->GetPointerValue(), Attr(pointer->Clone())->GetPointerValue());
}

TEST(AttributeDataTest, Equality)
{
    const Attr seven(AttributeData::MakeNewInt32AttrData(7));
    EXPECT_TRUE(*seven == *Attr(AttributeData::MakeNewInt32AttrData(7)));
    EXPECT_TRUE(*seven != *Attr(AttributeData::MakeNewUInt32AttrData(7)));
    EXPECT_TRUE(*seven != *Attr(AttributeData::MakeNewInt32AttrData(8)));

    EXPECT_TRUE(*Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring("a"))) ==
                *Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring("a"))));
    EXPECT_TRUE(*Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring("a"))) !=
                *Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring("A"))));
    const Attr nullString(AttributeData::MakeNewWStringAttrData(static_cast<velmo_wstring*>(nullptr)));
    const Attr otherNull(AttributeData::MakeNewWStringAttrData(static_cast<velmo_wstring*>(nullptr)));
    EXPECT_TRUE(*nullString == *otherNull);
    EXPECT_TRUE(*nullString != *Attr(AttributeData::MakeNewWStringAttrData(velmo_wstring(""))));

    EXPECT_TRUE(*Attr(AttributeData::MakeNewInt16AttrData(-1)) ==
                *Attr(AttributeData::MakeNewInt16AttrData(-1)));
    EXPECT_TRUE(*Attr(AttributeData::MakeNewInt16AttrData(-1)) !=
                *Attr(AttributeData::MakeNewUInt16AttrData(65535)));
    EXPECT_TRUE(*Attr(AttributeData::MakeNewIntNativeAttrData(-1)) !=
                *Attr(AttributeData::MakeNewUIntNativeAttrData(std::numeric_limits<uintptr_t>::max())));
}

TEST(AttributeDataTest, PointerValueIsNotOwned)
{
    auto object = std::make_unique<std::string>("alive");
    {
        const Attr pointer(AttributeData::MakeNewPointerAttrData(object.get()));
        const Attr copy(pointer->Clone());
    }
    EXPECT_EQ("alive", *object); // AddressSanitizer reports a use after free otherwise
}
} // namespace AttributeDataTestFile
