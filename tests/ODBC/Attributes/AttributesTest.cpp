#include "ODBC/Attributes/Attributes.h"

#include "DSI/DSITestSupport.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::ODBC::AttributesTestFile
{
namespace
{
using namespace Support;

SQLPOINTER Bits(std::uintptr_t in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

class AttributesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Driver Manager text is UTF-16, as the driver's start-up sets it.
        velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
        Platform::InitializePlatform(false, 0);
    }
    void TearDown() override { Platform::UninitializePlatform(); }

    DSI::DSITest::SettingsScope m_settings;
};

TEST_F(AttributesTest, ValuesAreWrittenInTheirOwnWidth)
{
    struct Case
    {
        std::string m_name;
        AttributeData* m_value;
        std::size_t m_width;
    };
    const std::vector<Case> cases = {
        {"pointer", AttributeData::MakeNewPointerAttrData(Bits(0x1122334455667788)), 8},
        {"signed native", AttributeData::MakeNewIntNativeAttrData(-5), 8},
        {"unsigned native", AttributeData::MakeNewUIntNativeAttrData(std::uintptr_t{1} << 40), 8},
        {"signed 32-bit", AttributeData::MakeNewInt32AttrData(-7), 4},
        {"unsigned 32-bit", AttributeData::MakeNewUInt32AttrData(0xFFFFFFFEu), 4},
        {"signed 16-bit", AttributeData::MakeNewInt16AttrData(-3), 2},
        {"unsigned 16-bit", AttributeData::MakeNewUInt16AttrData(0xFFFE), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<AttributeData> value(c.m_value);
        std::array<unsigned char, 16> buffer;
        buffer.fill(0xAA);
        SQLINTEGER length = -1;
        Attributes::ExtractAttrData(nullptr, value.Get(), 0, buffer.data(), &length);
        EXPECT_EQ(static_cast<SQLINTEGER>(c.m_width), length);
        for (std::size_t i = c.m_width; i < buffer.size(); ++i)
            EXPECT_EQ(0xAA, buffer[i]) << "byte " << i;
        // The bytes written read back as the value, through the same maker the setters use.
        std::uintptr_t written = 0;
        std::memcpy(&written, buffer.data(), c.m_width);
        AutoPtr<AttributeData> readBack =
            Attributes::MakeNewAttrData(Bits(written), value->GetAttributeType(), 0);
        EXPECT_TRUE(*readBack == *value);
        // Only the length is asked for.
        length = -1;
        Attributes::ExtractAttrData(nullptr, value.Get(), 0, nullptr, &length);
        EXPECT_EQ(static_cast<SQLINTEGER>(c.m_width), length);
    }
}

TEST_F(AttributesTest, ValuesAreMadeFromTheBitsOfTheValuePointer)
{
    const SQLPOINTER bits = Bits(0x123456789ABCDEF0);
    EXPECT_EQ(bits, Attributes::MakeNewAttrData(bits, ATTR_POINTER, 0)->GetPointerValue());
    EXPECT_EQ(0x9ABCDEF0u, Attributes::MakeNewAttrData(bits, ATTR_UINT32, 0)->GetUInt32Value());
    EXPECT_EQ(static_cast<std::int32_t>(0x9ABCDEF0u),
              Attributes::MakeNewAttrData(bits, ATTR_INT32, 0)->GetInt32Value());
    EXPECT_EQ(0xDEF0u, Attributes::MakeNewAttrData(bits, ATTR_UINT16, 0)->GetUInt16Value());
    EXPECT_EQ(static_cast<std::int16_t>(0xDEF0),
              Attributes::MakeNewAttrData(bits, ATTR_INT16, 0)->GetInt16Value());
    EXPECT_EQ(0x123456789ABCDEF0u,
              Attributes::MakeNewAttrData(bits, ATTR_UINT_NATIVE, 0)->GetUIntNativeValue());
    EXPECT_EQ(static_cast<std::intptr_t>(0x123456789ABCDEF0),
              Attributes::MakeNewAttrData(bits, ATTR_INT_NATIVE, 0)->GetIntNativeValue());
    EXPECT_EQ(
        "AttrTypeNotSupported",
        TestUtils::Capture([&] { Attributes::MakeNewAttrData(bits, static_cast<AttributeType>(1), 0); }).key);

    const SQLWCHAR text[] = {u'c', u'a', u't', 0};
    struct Case
    {
        std::string m_name;
        const SQLWCHAR* m_text;
        SQLINTEGER m_length;
        std::string m_key; // empty: made
        std::u16string m_value;
        bool m_isNull;
    };
    const std::vector<Case> cases = {
        {"terminated", text, SQL_NTS, "", u"cat", false},
        {"by byte count", text, 4, "", u"ca", false},
        {"empty", text, 0, "", u"", false},
        {"null", nullptr, SQL_NTS, "", u"", true},
        {"a negative length", text, -1, "InvalidStrOrBuffLen", u"", false},
        {"half a character", text, 3, "StrByteAlignErr", u"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<AttributeData> value;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&] {
                value =
                    Attributes::MakeNewAttrData(const_cast<SQLWCHAR*>(c.m_text), ATTR_WSTRING, c.m_length);
            });
        EXPECT_EQ(c.m_key, thrown.key);
        if (c.m_key.empty())
        {
            EXPECT_EQ(c.m_isNull, value->GetWStringValue().IsNull());
            EXPECT_EQ(c.m_value, value->GetWStringValue().GetAsU16String());
        }
    }
}

TEST_F(AttributesTest, AStringCutToTheBufferReportsItsFullLengthAndWarns)
{
    AutoPtr<AttributeData> value(AttributeData::MakeNewWStringAttrData(velmo_wstring(u"catalog")));
    VelmoTest::FakeWarningListener diagnostics;
    std::array<SQLWCHAR, 8> buffer;
    buffer.fill(0xAAAA);
    SQLINTEGER length = 0;
    Attributes::ExtractAttrData(&diagnostics, value.Get(), 8, buffer.data(), &length);
    EXPECT_EQ(u"cat", std::u16string(reinterpret_cast<const char16_t*>(buffer.data())));
    EXPECT_EQ(14, length);
    ASSERT_EQ(1u, diagnostics.GetPostings().size());
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, diagnostics.GetPostings()[0].m_diagState);
    EXPECT_EQ(
        "InvalidStrOrBuffLen",
        TestUtils::Capture(
            [&] { Attributes::ExtractAttrData(&diagnostics, value.Get(), SQL_NTS, buffer.data(), &length); })
            .key);
}

// A store that keeps every value and tells its listeners, as the connection store does.
class PlainStore : public Attributes
{
  public:
    PlainStore() : Attributes(nullptr) {}

    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override
    {
        CriticalSectionLock lock(GetLock());
        StoreValue(in_attribute, MakeNewAttrData(in_value, ATTR_UINT_NATIVE, in_stringLength));
        NotifyListeners(in_attribute, in_value, in_stringLength);
    }

    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override
    {
        CriticalSectionLock lock(GetLock());
        ExtractAttrData(nullptr, FindValue(in_attribute), in_bufferLength, out_value, out_stringLength);
    }

    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override
    {
        ++m_changes;
        SetAttribute(in_attribute, in_value, in_stringLength);
    }

    std::atomic<int> m_changes{0};
};

TEST_F(AttributesTest, ListenersAreToldOnceEachInRegistrationOrder)
{
    PlainStore connection;
    PlainStore first;
    PlainStore second;
    connection.RegisterListener(&first);
    connection.RegisterListener(&second);
    connection.RegisterListener(&first);
    connection.SetAttribute(SQL_ATTR_QUERY_TIMEOUT, Bits(30), 0);
    EXPECT_EQ(1, first.m_changes.load());
    EXPECT_EQ(1, second.m_changes.load());
    SQLULEN value = 0;
    second.GetAttribute(SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
    EXPECT_EQ(30u, value);

    connection.UnregisterListener(&first);
    connection.UnregisterListener(&first);
    connection.SetAttribute(SQL_ATTR_QUERY_TIMEOUT, Bits(31), 0);
    EXPECT_EQ(1, first.m_changes.load());
    EXPECT_EQ(2, second.m_changes.load());
}

// Listener stores come and go on one thread while values are set on the store they listen to on another:
// registration takes the notifying store's lock, so the list never changes while it is walked.
TEST_F(AttributesTest, ListenersComeAndGoWhileValuesAreSet)
{
    PlainStore connection;
    std::atomic<bool> done{false};
    std::thread setter(
        [&]
        {
            for (std::uintptr_t i = 0; !done.load(); ++i)
                connection.SetAttribute(SQL_ATTR_MAX_ROWS, Bits(i), 0);
        });
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<std::unique_ptr<PlainStore>> statements(4);
        for (std::unique_ptr<PlainStore>& statement : statements)
        {
            statement = std::make_unique<PlainStore>();
            connection.RegisterListener(statement.get());
        }
        for (std::unique_ptr<PlainStore>& statement : statements)
            connection.UnregisterListener(statement.get());
    }
    done = true;
    setter.join();
}
} // namespace
} // namespace Velmo::ODBC::AttributesTestFile
