#include "DSI/DSIConnection.h"

#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSITestSupport.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Velmo::DSI::ConnectionTestFile
{
namespace
{
using DSITest::PropertyCase;
using DSITest::TestConnection;
using DSITest::ValueText;
using Support::AttributeType;

AutoPtr<AttributeData> Text(const char16_t* in_text)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(in_text)));
}

AutoPtr<AttributeData> Text(const std::string& in_text)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(in_text)));
}

AutoPtr<AttributeData> U32(std::uint32_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value));
}

using DSIConnectionTest = DSITest::ConnectionTestBase;

TEST_F(DSIConnectionTest, PropertiesStartWithTheirDefaults)
{
    const std::string appEncoding = std::to_string(static_cast<int>(velmo_wstring::GetAppCharEncoding()));
    const std::vector<PropertyCase> cases = {
        {DSI_CONN_ACCESSIBLE_PROCEDURES, Support::ATTR_WSTRING, "Y"},
        {DSI_CONN_ADVANCED_CURSOR_TYPES, Support::ATTR_UINT16, "0"},
        {DSI_CONN_AGGREGATE_FUNCTIONS, Support::ATTR_UINT32, "127"},
        {DSI_CONN_CATALOG_NAME, Support::ATTR_WSTRING, "Y"},
        {DSI_CONN_CATALOG_NAME_SEPARATOR, Support::ATTR_WSTRING, "."},
        {DSI_CONN_CATALOG_TERM, Support::ATTR_WSTRING, "catalog"},
        {DSI_CONN_CATALOG_USAGE, Support::ATTR_UINT32, "31"},
        {DSI_CONN_ACCESS_MODE, Support::ATTR_UINT32, "0"},
        {DSI_CONN_ANSI_APP, Support::ATTR_INT32, "0"},
        {DSI_CONN_AUTOCOMMIT, Support::ATTR_UINT32, "1"},
        {DSI_CONN_CURRENT_CATALOG, Support::ATTR_WSTRING, ""},
        {DSI_CONN_PACKET_SIZE, Support::ATTR_UINT32, "4096"},
        {DSI_CONN_QUIET_MODE, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_CONN_CURSOR_SENSITIVITY, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_CONN_DATA_SOURCE_READ_ONLY, Support::ATTR_WSTRING, "Y"},
        {DSI_CONN_DBMS_NAME, Support::ATTR_WSTRING, "TEXT"},
        {DSI_CONN_DBMS_VER, Support::ATTR_WSTRING, "00.00.0000"},
        {DSI_CONN_IDENTIFIER_QUOTE_CHAR, Support::ATTR_WSTRING, "\""},
        {DSI_CONN_MAX_SCHEMA_NAME_LEN, Support::ATTR_UINT16, "256"},
        {DSI_CONN_PROCEDURE_TERM, Support::ATTR_WSTRING, ""},
        {DSI_CONN_PROCEDURES, Support::ATTR_WSTRING, "N"},
        {DSI_CONN_SCHEMA_TERM, Support::ATTR_WSTRING, "schema"},
        {DSI_CONN_SCHEMA_USAGE, Support::ATTR_UINT32, "31"},
        {DSI_CONN_TXN_CAPABLE, Support::ATTR_UINT16, "0"},
        {DSI_CONN_SEARCH_PATTERN_ESCAPE, Support::ATTR_WSTRING, "\\"},
        {DSI_CONN_REFRESH_MODEL, Support::ATTR_INT16, "1"},
        {DSI_CONN_DRIVER_NAME, Support::ATTR_WSTRING, ""},
        {DSI_CONN_DRIVER_VER, Support::ATTR_WSTRING, "10.02.1052"},
        {DSI_CONN_APP_CHAR_ENCODING, Support::ATTR_INT16, appEncoding},
        {DSI_CONN_STOP_ON_ERROR, Support::ATTR_UINT32, "0"},
        {DSI_CONN_KEEP_NUMSTRING_LEADING_ZERO, Support::ATTR_UINT32, "0"},
        {DSI_CONN_TRUNCATE_NUMSTRING_ZERO, Support::ATTR_UINT32, "1"},
        {DSI_CONN_WIDE_STRING_DATA_ENCODING, Support::ATTR_INT16,
         std::to_string(m_driver.GetProperty(15)->GetInt16Value())},
    };
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(DSIConnProperties::GetPropertyName(c.m_key).GetAsUTF8());
        const ConnectionValueRef value = m_connection.GetProperty(c.m_key);
        EXPECT_EQ(c.m_type, value->GetAttributeType());
        EXPECT_EQ(c.m_value, ValueText(*value));
    }

    // Every key but 0 holds a value of its kind.
    for (std::int32_t key = 1; key < DSIConnProperties::KEY_COUNT; ++key)
        EXPECT_NO_THROW(m_connection.GetProperty(key)) << key;
    const TestUtils::Thrown none = TestUtils::Capture([&] { m_connection.GetProperty(DSI_CONN_ALL); });
    EXPECT_EQ("DSIConnPropNotFound", none.key);
    EXPECT_EQ(std::vector<std::string>{"DSI_CONN_ALL"}, none.params);
}

TEST_F(DSIConnectionTest, AConnectionWithoutDefaultsHoldsNothing)
{
    TestConnection bare(&m_environment, false);
    const TestUtils::Thrown thrown = TestUtils::Capture([&] { bare.GetProperty(DSI_CONN_CURRENT_CATALOG); });
    EXPECT_EQ("DSIConnPropNotFound", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"DSI_CONN_CURRENT_CATALOG"}, thrown.params);
    const TestUtils::Thrown outside = TestUtils::Capture([&] { bare.GetProperty(4711); });
    EXPECT_EQ(std::vector<std::string>{"4711"}, outside.params);
}

TEST(DSIConnPropertiesTest, NamesAndTheTwoMapsFindTheirKeys)
{
    EXPECT_EQ(u"DSI_CONN_ALL", DSIConnProperties::GetPropertyName(0));
    EXPECT_EQ(u"DSI_CONN_CURRENT_CATALOG", DSIConnProperties::GetPropertyName(22));
    EXPECT_EQ(u"DSI_CONN_WIDE_STRING_DATA_ENCODING", DSIConnProperties::GetPropertyName(186));
    EXPECT_EQ(u"187", DSIConnProperties::GetPropertyName(187));

    using Lookup = bool (*)(std::int32_t, std::int32_t&);
    struct LookupCase
    {
        Lookup m_lookup;
        std::int32_t m_source;
        std::int32_t m_key; // -1: no key
    };
    const std::vector<LookupCase> cases = {
        {LookupInfoTypeKey, 16, 22},               // SQL_DATABASE_NAME
        {LookupConnectionAttributeKey, 109, 22},   // SQL_ATTR_CURRENT_CATALOG
        {LookupInfoTypeKey, 77, -1},               // SQL_DRIVER_ODBC_VER
        {LookupInfoTypeKey, 10, -1},               // SQL_ODBC_VER
        {LookupConnectionAttributeKey, 10014, -1}, // SQL_ATTR_METADATA_ID
        {LookupConnectionAttributeKey, 10001, DSI_CONN_AUTO_IPD},
        {LookupInfoTypeKey, 10001, DSI_CONN_CURSOR_SENSITIVITY},
        {LookupConnectionAttributeKey, 122, DSI_CONN_CONNECTION_STRING},
        {LookupConnectionAttributeKey, 123, DSI_CONN_REFRESH_MODEL},
        {LookupConnectionAttributeKey, 107, DSI_CONN_TRANSLATE_OPTION},
        {LookupInfoTypeKey, 29, DSI_CONN_IDENTIFIER_QUOTE_CHAR},
        {LookupInfoTypeKey, 46, DSI_CONN_TXN_CAPABLE},
    };
    for (const LookupCase& c : cases)
    {
        SCOPED_TRACE(c.m_source);
        std::int32_t key = -7;
        EXPECT_EQ(-1 != c.m_key, c.m_lookup(c.m_source, key));
        EXPECT_EQ((-1 != c.m_key) ? c.m_key : -7, key);
    }

    // The attribute map holds 15 entries, the information-type map 155.
    for (const auto& [lookup, size] :
         std::vector<std::pair<Lookup, int>>{{LookupConnectionAttributeKey, 15}, {LookupInfoTypeKey, 155}})
    {
        int found = 0;
        std::int32_t key = 0;
        for (std::int32_t source = 0; source < 20000; ++source)
            found += lookup(source, key) ? 1 : 0;
        EXPECT_EQ(size, found);
    }
}

TEST_F(DSIConnectionTest, TheCollationSequenceFollowsTheDatabaseWideEncoding)
{
    const Support::EncodingType saved = velmo_wstring::GetDefaultDatabaseWCharEncoding();
    const std::vector<std::pair<Support::EncodingType, std::string>> cases = {
        {Support::ENC_UTF16_LE, "UTF-16LE_BINARY"}, {Support::ENC_UTF8, "UTF-8_BINARY"}};
    for (const auto& [encoding, collation] : cases)
    {
        velmo_wstring::SetDefaultDatabaseWCharEncoding(encoding);
        TestConnection connection(&m_environment);
        EXPECT_EQ(collation, connection.GetProperty(DSI_CONN_COLLATION_SEQ)->GetWStringValue().GetAsUTF8());
    }
    velmo_wstring::SetDefaultDatabaseWCharEncoding(saved);
}

TEST_F(DSIConnectionTest, TheCurrentCatalogIsCheckedExceptDuringReset)
{
    const velmo_wstring refused(u"forbidden");
    m_connection.m_refuseCatalog = &refused;

    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"hive"));
    EXPECT_EQ(u"hive", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());

    const TestUtils::Thrown thrown =
        TestUtils::Capture([&] { m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"forbidden")); });
    EXPECT_EQ("InvalidCurrentCatalog", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"forbidden"}, thrown.params);
    EXPECT_EQ("3D000", DSITest::ThrownState(
                           [&] { m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"forbidden")); }));
    EXPECT_EQ(u"hive", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());

    // Reset stores the defaults unchecked, even the empty catalog a driver refuses.
    const velmo_wstring empty(u"");
    m_connection.m_refuseCatalog = &empty;
    m_connection.SetProperty(DSI_CONN_AUTOCOMMIT, U32(0));
    m_connection.Reset();
    EXPECT_EQ(1, m_connection.m_resetCount);
    EXPECT_EQ(u"", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());
    EXPECT_EQ(1U, m_connection.GetProperty(DSI_CONN_AUTOCOMMIT)->GetUInt32Value());
    EXPECT_EQ("InvalidCurrentCatalog",
              TestUtils::Capture([&] { m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"")); }).key);
}

TEST_F(DSIConnectionTest, OnlyUserAndPasswordAreSensitive)
{
    const std::vector<std::pair<const char16_t*, bool>> cases = {
        {u"uid", true}, {u"Pwd", true}, {u"PWD", true}, {u"UID2", false}, {u"User", false}, {u"", false},
    };
    for (const auto& [name, sensitive] : cases)
    {
        EXPECT_EQ(sensitive, m_connection.IsSensitiveAttribute(velmo_wstring(name)))
            << velmo_wstring(name).GetAsUTF8();
        EXPECT_EQ(sensitive, m_connection.IsCredentialSetting(velmo_wstring(name)))
            << velmo_wstring(name).GetAsUTF8();
    }
}

TEST_F(DSIConnectionTest, AccessModeAndAutocommitTakeZeroOrOne)
{
    const std::vector<std::tuple<std::int32_t, std::uint32_t, bool>> cases = {
        {DSI_CONN_AUTOCOMMIT, 2, false}, {DSI_CONN_AUTOCOMMIT, 1, true},
        {DSI_CONN_AUTOCOMMIT, 0, true},  {DSI_CONN_ACCESS_MODE, 7, false},
        {DSI_CONN_ACCESS_MODE, 1, true}, {DSI_CONN_CONNECTION_DEAD, 2, true},
    };
    for (const auto& [key, value, supported] : cases)
    {
        EXPECT_EQ(supported, m_connection.IsValueSupported(key, *U32(value))) << key << " " << value;
        EXPECT_TRUE(m_connection.GetNearestSupportedValue(key, *U32(value)).IsNull());
    }
}

TEST_F(DSIConnectionTest, ConversionSwitchesReadTheirProperties)
{
    using Switch = bool (DSIConnection::*)();
    const std::vector<std::pair<std::int32_t, Switch>> cases = {
        {DSI_CONN_KEEP_NUMSTRING_LEADING_ZERO, &DSIConnection::IsKeepNumStringLeadingZero},
        {DSI_CONN_TRUNCATE_NUMSTRING_ZERO, &DSIConnection::IsTruncateNumStringZero},
        {DSI_CONN_PAD_LEADING_INTERVAL_FIELD, &DSIConnection::IsPadLeadingIntervalField},
        {DSI_CONN_KEEP_TIMESTAMPSTRING_FRACTION_ZERO, &DSIConnection::IsKeepTimestampStringFractionZero},
        {DSI_CONN_KEEP_TIMESTRING_FRACTION_ZERO, &DSIConnection::IsKeepTimeStringFractionZero},
    };
    for (const auto& [key, isOn] : cases)
    {
        for (const std::uint32_t value : {1U, 0U, 2U})
        {
            m_connection.SetProperty(key, U32(value));
            EXPECT_EQ(1U == value, (m_connection.*isOn)()) << key << " " << value;
        }
    }
    EXPECT_EQ(static_cast<Support::IConversionSettings*>(&m_connection),
              m_connection.GetConversionSettings());
}

TEST_F(DSIConnectionTest, VerifySettingAsksForMissingOrEmptyValues)
{
    DSIConnSettingRequestMap settings;
    settings[velmo_wstring(u"Host")] = Variant(u"");
    settings[velmo_wstring(u"Port")] = Variant(u"8080");

    struct Case
    {
        const char16_t* m_name;
        bool m_isRequired;
        bool m_isEmptyAllowed;
        bool m_isGiven;
    };
    const std::vector<Case> cases = {
        {u"port", true, false, true},    {u"Host", true, true, true},      {u"Host", true, false, false},
        {u"Catalog", true, true, false}, {u"Schema", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(velmo_wstring(c.m_name).GetAsUTF8());
        DSIConnSettingResponseMap response;
        const velmo_wstring name(c.m_name);
        const bool given =
            c.m_isRequired
                ? DSIConnection::VerifyRequiredSetting(name, settings, response, c.m_isEmptyAllowed)
                : DSIConnection::VerifyOptionalSetting(name, settings, response, c.m_isEmptyAllowed);
        EXPECT_EQ(c.m_isGiven, given);
        ASSERT_EQ(c.m_isGiven ? 0U : 1U, response.size());
        if (c.m_isGiven)
            continue;
        const DSIConnectionSetting& entry = *response.at(name);
        EXPECT_EQ(c.m_isRequired, entry.IsRequired());
        EXPECT_EQ(c.m_isEmptyAllowed, entry.IsEmptyValueAllowed());
        ASSERT_EQ(1U, entry.GetValues().size());
        EXPECT_EQ("?", entry.GetValues()[0].GetStringValue());
    }

    // An entry already in the response is kept.
    DSIConnSettingResponseMap response;
    response[velmo_wstring(u"Catalog")] =
        AutoPtr<DSIConnectionSetting>(new DSIConnectionSetting(DSIConnectionSetting::SETTING_OPTIONAL));
    EXPECT_FALSE(DSIConnection::VerifyRequiredSetting(velmo_wstring(u"CATALOG"), settings, response, true));
    EXPECT_TRUE(response.at(velmo_wstring(u"Catalog"))->IsOptional());
}

TEST_F(DSIConnectionTest, TheLocaleComesFromTheLocaleSettingOnceResolved)
{
    EXPECT_EQ(Support::VelmoSettingReader::GetDriverLocale(), m_connection.GetLocale());

    m_connection.Settings()[velmo_wstring(u"locale")] = Variant(u"de-DE");
    EXPECT_EQ(Support::VelmoSettingReader::GetDriverLocale(), m_connection.GetLocale());
    m_connection.Reset();
    EXPECT_EQ("de-DE", m_connection.GetLocale());

    m_connection.Settings()[velmo_wstring(u"DSN")] = Variant(u"trino");
    EXPECT_EQ(u"trino", m_connection.GetDataSourceName());
}

// A driver's connection that prompts by filling in the host.
class PromptingConnection : public TestConnection
{
  public:
    using DSIConnection::PromptDialog;
    using TestConnection::TestConnection;

    bool PromptDialog(DSIConnSettingResponseMap& /*io_response*/, DSIConnSettingRequestMap& io_settings,
                      std::intptr_t in_parentWindow, bool in_isRequiredOnly) override
    {
        m_window = in_parentWindow;
        m_isRequiredOnly = in_isRequiredOnly;
        io_settings[velmo_wstring(u"Host")] = Variant(u"example.org");
        return m_answer;
    }

    bool m_answer = true;
    std::intptr_t m_window = 0;
    bool m_isRequiredOnly = false;
};

TEST_F(DSIConnectionTest, APromptWritesItsSettingsBackOnlyWhenConfirmed)
{
    PromptingConnection connection(&m_environment);
    for (const bool answer : {false, true})
    {
        DSIConnSettingRequestMap settings;
        settings[velmo_wstring(u"HOST")] = Variant(u"");
        ConnectionSettingsRequest request(settings);
        DSIConnSettingResponseMap response;
        connection.m_answer = answer;
        const std::intptr_t window = -42;
        EXPECT_EQ(answer, connection.PromptDialog(response, request, window, true));
        EXPECT_EQ(window, connection.m_window);
        EXPECT_TRUE(connection.m_isRequiredOnly);
        EXPECT_EQ(answer ? u"example.org" : u"", settings.at(velmo_wstring(u"host")).GetWStringValue());
    }

    // The base refuses a prompt it cannot show.
    DSIConnSettingRequestMap settings;
    DSIConnSettingResponseMap response;
    EXPECT_THROW(m_connection.PromptDialog(response, settings, 0, false), DSIException);
    m_connection.SetConnectCallInfo(true, -1);
    EXPECT_TRUE(m_connection.GetConnectCallFlag());
    EXPECT_EQ(-1, m_connection.GetConnectCallValue());
}

TEST_F(DSIConnectionTest, BaseOperationsRefuseWhatADriverMustSupply)
{
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"FuncNotSupported", [&] { m_connection.BeginTransaction(); }},
        {"FuncNotSupported", [&] { m_connection.Commit(); }},
        {"FuncNotSupported", [&] { m_connection.Rollback(); }},
        {"CustomPropNotFound", [&] { m_connection.GetCustomProperty(5000); }},
        {"CustomPropNotFound", [&] { m_connection.SetCustomProperty(5000, U32(1)); }},
    };
    for (const auto& [key, call] : cases)
        EXPECT_EQ(key, TestUtils::Capture(call).key);
}

class FilteringConnection : public TestConnection
{
  public:
    using TestConnection::TestConnection;
    AutoPtr<DSIMetadataFilterFactory> CreateMetadataFilterFactory() override
    {
        ++m_made;
        if (m_isRefused)
            return AutoPtr<DSIMetadataFilterFactory>();
        return TestConnection::CreateMetadataFilterFactory();
    }
    int m_made = 0;
    bool m_isRefused = false;
};

TEST_F(DSIConnectionTest, TheMetadataFilterFactoryIsMadeOnce)
{
    FilteringConnection connection(&m_environment);
    DSIMetadataFilterFactory* first = connection.GetMetadataFilterFactory();
    EXPECT_NE(nullptr, dynamic_cast<DSIDefaultMetadataFilterFactory*>(first));
    EXPECT_EQ(first, connection.GetMetadataFilterFactory());
    EXPECT_EQ(1, connection.m_made);

    FilteringConnection refusing(&m_environment);
    refusing.m_isRefused = true;
    EXPECT_EQ("GenErr1", TestUtils::Capture([&] { refusing.GetMetadataFilterFactory(); }).key);
}

TEST_F(DSIConnectionTest, TheCTypeFactoryTakesTheApplicationEncodingOnFirstUse)
{
    const std::int16_t wanted = (Support::ENC_UTF8 == velmo_wstring::GetAppCharEncoding())
                                    ? static_cast<std::int16_t>(Support::ENC_UTF16_LE)
                                    : static_cast<std::int16_t>(Support::ENC_UTF8);
    m_connection.SetProperty(DSI_CONN_APP_CHAR_ENCODING,
                             AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(wanted)));
    EXPECT_EQ(wanted,
              static_cast<std::int16_t>(m_connection.GetCTypeMetadataFactory()->GetAppCharEncoding()));
}

// The source types each range factory was asked for.
struct RangeCalls
{
    static inline std::vector<std::pair<char, int>> s_calls;
};

// A converter whose presence alone is checked.
class EmptyBulkConverter : public Support::ISqlToCBulkConverter
{
  public:
    std::uint32_t Convert(const Support::BulkSourceSegment&, void*, std::int64_t, std::int64_t, std::int64_t*,
                          std::int64_t, Support::BulkConversionListener&) override
    {
        return 0;
    }
};

class RecordingRangeFactory : public DSISqlToCBulkConverterFactory
{
  public:
    explicit RecordingRangeFactory(char in_name) : m_name(in_name) {}
    AutoPtr<Support::ISqlToCBulkConverter>& Create(AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
                                                   Support::SqlTypeMetadata* in_source,
                                                   Support::SqlCTypeMetadata* /*in_target*/,
                                                   Support::IWarningListener* /*in_warningListener*/) override
    {
        RangeCalls::s_calls.emplace_back(m_name, static_cast<int>(in_source->GetTDWType()));
        out_converter.Reset(new EmptyBulkConverter());
        return out_converter;
    }

  private:
    char m_name;
};

TEST_F(DSIConnectionTest, BulkConverterRequestsGoToTheirTypeRange)
{
    RangeCalls::s_calls.clear();
    BulkRangeFactoryCreators creators;
    creators.m_low = [](DSIConnection*)
    { return AutoPtr<DSISqlToCBulkConverterFactory>(new RecordingRangeFactory('L')); };
    creators.m_high = [](DSIConnection*)
    { return AutoPtr<DSISqlToCBulkConverterFactory>(new RecordingRangeFactory('H')); };
    DSIDefaultSqlToCBulkConverterFactory factory(&m_connection, creators);

    for (const Support::TDWType type :
         {Support::TDW_SQL_FLOAT, Support::TDW_SQL_DOUBLE, Support::TDW_SQL_CHAR})
    {
        Support::SqlTypeMetadata source(m_connection.GetTypeMetadataFactory());
        source.SetTDWType(type);
        AutoPtr<Support::ISqlToCBulkConverter> converter;
        EXPECT_FALSE(factory.Create(converter, &source, nullptr, nullptr).IsNull());
    }
    const std::vector<std::pair<char, int>> expected = {
        {'L', Support::TDW_SQL_FLOAT}, {'H', Support::TDW_SQL_DOUBLE}, {'L', Support::TDW_SQL_CHAR}};
    EXPECT_EQ(expected, RangeCalls::s_calls);

    // A pair without a cell in the connection's own factory gives no converter.
    Support::SqlTypeMetadata source(m_connection.GetTypeMetadataFactory());
    source.SetTDWType(Support::TDW_SQL_NOTYPE);
    Support::SqlCTypeMetadataFactory targets;
    AutoPtr<Support::SqlCTypeMetadata> target = targets.CreateNewSqlCTypeMetadata(SQL_C_CHAR);
    AutoPtr<Support::ISqlToCBulkConverter> converter(new EmptyBulkConverter());
    EXPECT_TRUE(
        m_connection.GetBulkConverterFactory()->Create(converter, &source, target.Get(), nullptr).IsNull());
}

TEST_F(DSIConnectionTest, PropertyUtilitiesKeepRelatedPropertiesTogether)
{
    IConnection* connection = &m_connection;
    DSIPropertyUtilities::SetCatalogSupport(connection, false);
    EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(connection));
    DSIPropertyUtilities::SetCatalogSupport(connection, true);
    EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(connection));
    // Only an upper-case "N" switches catalogs off.
    m_connection.SetProperty(DSI_CONN_CATALOG_NAME, Text(u"n"));
    EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(connection));

    DSIPropertyUtilities::SetSchemaSupport(connection, true);
    EXPECT_TRUE(DSIPropertyUtilities::HasSchemaSupport(connection));
    m_connection.SetProperty(DSI_CONN_SCHEMA_USAGE, U32(0));
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(connection));
    DSIPropertyUtilities::SetSchemaSupport(connection, false);
    EXPECT_EQ(0U, m_connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());

    for (const bool readOnly : {false, true})
    {
        DSIPropertyUtilities::SetReadOnly(connection, readOnly);
        EXPECT_EQ(readOnly ? u"Y" : u"N",
                  m_connection.GetProperty(DSI_CONN_DATA_SOURCE_READ_ONLY)->GetWStringValue());
        EXPECT_EQ(0U, m_connection.GetProperty(DSI_CONN_ACCESS_MODE)->GetUInt32Value());
    }

    DSIPropertyUtilities::SetStoredProcedureSupport(connection, true);
    EXPECT_EQ(u"procedure", m_connection.GetProperty(DSI_CONN_PROCEDURE_TERM)->GetWStringValue());
    EXPECT_EQ(u"Y", m_connection.GetProperty(DSI_CONN_PROCEDURES)->GetWStringValue());

    for (const std::int32_t level :
         {DSI_TC_NONE, DSI_TC_DML, DSI_TC_ALL, DSI_TC_DDL_COMMIT, DSI_TC_DDL_IGNORE})
    {
        DSIPropertyUtilities::SetTransactionSupport(connection, level);
        EXPECT_EQ(level, m_connection.GetProperty(DSI_CONN_TXN_CAPABLE)->GetUInt16Value());
    }
}

TEST_F(DSIConnectionTest, CopiesHoldEveryPropertyIndependently)
{
    DSIPropertyMap copy;
    copy.emplace(9999, U32(1));
    m_connection.CopyProperties(copy);
    EXPECT_EQ(nullptr, FindProperty(copy, 9999));
    EXPECT_EQ(static_cast<std::size_t>(DSIConnProperties::KEY_COUNT - 1), copy.size());
    m_connection.SetProperty(DSI_CONN_DBMS_NAME, Text(u"Trino"));
    EXPECT_EQ(u"TEXT", FindProperty(copy, DSI_CONN_DBMS_NAME)->GetWStringValue());
}

// A value read stays as it was read while the connection exists, however often the key is replaced: values
// the key goes back to (autocommit, a few catalogs in turns) and values it has once (a new catalog each
// time). The copy of the properties holds the current one.
TEST_F(DSIConnectionTest, AReadValueOutlivesItsReplacementsWhileHeld)
{
    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"tpch"));
    const ConnectionValueRef first = m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG);
    const ConnectionValueRef autocommit = m_connection.GetProperty(DSI_CONN_AUTOCOMMIT);
    std::vector<ConnectionValueRef> held;
    for (int i = 0; i < 1000; ++i)
    {
        m_connection.SetProperty(
            DSI_CONN_CURRENT_CATALOG,
            Text(((i % 2) == 0) ? std::string("memory") : "catalog-" + std::to_string(i)));
        m_connection.SetProperty(DSI_CONN_AUTOCOMMIT, U32(static_cast<std::uint32_t>(i % 2)));
        if ((i % 100) == 1)
            held.push_back(m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG));
    }
    EXPECT_EQ(u"tpch", first->GetWStringValue());
    EXPECT_EQ(1U, autocommit->GetUInt32Value());
    ASSERT_EQ(10U, held.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ("catalog-" + std::to_string(100 * i + 1), held[i]->GetWStringValue().GetAsUTF8()) << i;
    EXPECT_EQ(u"catalog-999", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());
    EXPECT_EQ(1U, m_connection.GetProperty(DSI_CONN_AUTOCOMMIT)->GetUInt32Value());

    const ConnectionValueRef last = m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG);
    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"catalog-1000"));
    EXPECT_EQ(u"catalog-999", last->GetWStringValue());
    DSIPropertyMap copy;
    m_connection.CopyProperties(copy);
    EXPECT_EQ(u"catalog-1000", FindProperty(copy, DSI_CONN_CURRENT_CATALOG)->GetWStringValue());
    EXPECT_EQ(static_cast<std::size_t>(DSIConnProperties::KEY_COUNT - 1), copy.size());

    // Back to a value the key had, and the defaults of a reset.
    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(u"tpch"));
    EXPECT_EQ(u"tpch", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());
    m_connection.Reset();
    EXPECT_EQ(u"", m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue());
    EXPECT_EQ(u"tpch", first->GetWStringValue());
}

// Setting a value equal to one the key had gives back the value the connection kept for it, not a new one:
// a setting that goes back and forth (autocommit, a catalog in turns, a driver's own key) keeps each of its
// distinct values once, however often it is set.
TEST_F(DSIConnectionTest, AnEqualValueSetAgainIsTheKeptOne)
{
    struct Case
    {
        std::int32_t m_key;
        std::function<AutoPtr<AttributeData>()> m_first;
        std::function<AutoPtr<AttributeData>()> m_second;
    };
    const std::vector<Case> cases = {
        {DSI_CONN_AUTOCOMMIT, [] { return U32(0); }, [] { return U32(1); }},
        {DSI_CONN_CURRENT_CATALOG, [] { return Text(u"tpch"); }, [] { return Text(u"memory"); }},
        {4711, [] { return Text(u"one"); }, [] { return Text(u"two"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_key);
        m_connection.SetProperty(c.m_key, c.m_first());
        const AttributeData* first = m_connection.GetProperty(c.m_key).Get();
        m_connection.SetProperty(c.m_key, c.m_second());
        const AttributeData* second = m_connection.GetProperty(c.m_key).Get();
        ASSERT_NE(first, second);
        EXPECT_FALSE(*first == *second);
        for (int i = 0; i < 100; ++i)
        {
            m_connection.SetProperty(c.m_key, c.m_first());
            ASSERT_EQ(first, m_connection.GetProperty(c.m_key).Get()) << i;
            m_connection.SetProperty(c.m_key, c.m_second());
            ASSERT_EQ(second, m_connection.GetProperty(c.m_key).Get()) << i;
        }
        EXPECT_TRUE(*c.m_first() == *first);
        EXPECT_TRUE(*c.m_second() == *second);
    }
}

// Readers on three threads beside a writer that replaces two properties: every value read is one the writer
// stored, whole, and stays so while its reader holds it (under AddressSanitizer a freed value read fails;
// under ThreadSanitizer a read that is not ordered after the value's making does).
TEST_F(DSIConnectionTest, ReadersBesideAWriterReadOnlyWholeStoredValues)
{
    constexpr int WRITES = 3000;
    const std::vector<std::string> recurring = {"tpch", "memory", "hive", "system"};
    std::vector<std::string> catalogs;
    for (int i = 0; i < WRITES; ++i)
    {
        catalogs.push_back(((i % 3) != 0) ? recurring[static_cast<std::size_t>(i) % recurring.size()]
                                          : "catalog-" + std::to_string(i));
    }
    const auto isStored = [&](const velmo_wstring& in_text)
    {
        const std::string text = in_text.GetAsUTF8();
        return text.empty() || (std::find(catalogs.begin(), catalogs.end(), text) != catalogs.end());
    };
    std::atomic<bool> isWriting{true};
    std::atomic<int> wrongReads{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
    {
        readers.emplace_back(
            [&]
            {
                ConnectionValueRef previous = m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG);
                velmo_wstring heldText = previous->GetWStringValue();
                while (isWriting.load() || (reads.load() < 1000))
                {
                    ConnectionValueRef value = m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG);
                    const std::uint32_t autocommit =
                        m_connection.GetProperty(DSI_CONN_AUTOCOMMIT)->GetUInt32Value();
                    if (!isStored(value->GetWStringValue()) || (autocommit > 1) ||
                        (previous->GetWStringValue() != heldText))
                        wrongReads.fetch_add(1);
                    heldText = value->GetWStringValue();
                    previous = std::move(value);
                    reads.fetch_add(1);
                }
            });
    }
    for (int i = 0; i < WRITES; ++i)
    {
        m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text(catalogs[static_cast<std::size_t>(i)]));
        m_connection.SetProperty(DSI_CONN_AUTOCOMMIT, U32(static_cast<std::uint32_t>(i % 2)));
    }
    isWriting.store(false);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrongReads.load());
    EXPECT_EQ(catalogs.back(),
              m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue().GetAsUTF8());
}

using DSIPropertyUtilitiesDeathTest = DSIConnectionTest;

TEST_F(DSIPropertyUtilitiesDeathTest, ATransactionLevelOutsideTheFiveIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DSIPropertyUtilities::SetTransactionSupport(&m_connection, 5), "Assertion Failed");
}
} // namespace
} // namespace Velmo::DSI::ConnectionTestFile
