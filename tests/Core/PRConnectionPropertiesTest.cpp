// The Trino connection's properties against the project's test server: the current catalog, the reset of a
// pooled connection, the settings a prompt offers and the prompt that is not there yet.

#include "Core/PRConnection.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace PRConnectionPropertiesTestFile
{
namespace
{
using Velmo::Ravori::PRConnection;
using Velmo::Support::AttributeData;
using Velmo::Support::AutoPtr;
using Velmo::Support::velmo_wstring;
using VelmoTest::LoggedRequest;

// A Trino connection that refuses the current catalog "refused", as a driver's catalog check may.
class CatalogCheckingConnection : public PRConnection
{
  public:
    using PRConnection::PRConnection;
    bool IsValidCurrentCatalog(const velmo_wstring& in_catalog) override
    {
        return !in_catalog.IsEqual(velmo_wstring(u"refused"));
    }
};

Velmo::DSI::DSIConnSettingRequestMap MakeSettingsMap(const std::map<std::string, std::string>& in_values)
{
    Velmo::DSI::DSIConnSettingRequestMap settings;
    for (const auto& [key, value] : in_values)
        settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
    return settings;
}

// The driver's objects and one connection of the catalog-checking kind.
struct PropertiesFixture
{
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    CatalogCheckingConnection m_trino{m_environment.Get(), nullptr};

    void Connect(const VelmoTest::TrinoTestServer& in_server,
                 const std::map<std::string, std::string>& in_extra)
    {
        std::map<std::string, std::string> values = {{"Host", "127.0.0.1"},
                                                     {"Port", std::to_string(in_server.GetPort())},
                                                     {"UID", "alice"},
                                                     {"TimeZoneID", "UTC"}};
        for (const auto& [key, value] : in_extra)
            values[key] = value;
        m_trino.HandleConnect(MakeSettingsMap(values));
    }

    std::string Text(std::int32_t in_key)
    {
        return m_trino.GetProperty(in_key)->GetWStringValue().GetAsUTF8();
    }
    std::uint32_t Number(std::int32_t in_key) { return m_trino.GetProperty(in_key)->GetUInt32Value(); }

    void SetCatalog(const char16_t* in_catalog)
    {
        m_trino.SetProperty(
            Velmo::DSI::DSI_CONN_CURRENT_CATALOG,
            AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(in_catalog))));
    }

    void SetNumber(std::int32_t in_key, std::uint32_t in_value)
    {
        m_trino.SetProperty(in_key, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value)));
    }
};

// From catalog "memory" and schema "default": what each new current catalog leaves.
TEST(PRConnectionPropertiesTest, TheCurrentCatalogChangesTheRequestsOnlyOnceStored)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    struct Case
    {
        const char16_t* m_catalog;
        bool m_isRefused;
        const char* m_catalogAfter;
        const char* m_schemaAfter;
        const char* m_propertyAfter;
    };
    const Case cases[] = {
        {u"memory", false, "memory", "default", "memory"},
        {u"tpch", false, "tpch", "", "tpch"},
        {u"", false, "memory", "default", ""},
        // Refused by the catalog check: neither the requests' catalog nor the property changes.
        {u"refused", true, "memory", "default", "memory"},
        {u"a\r\nX-Evil: 1", true, "memory", "default", "memory"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(velmo_wstring(test.m_catalog).GetAsUTF8());
        PropertiesFixture connection;
        connection.Connect(server, {{"ConnectionTest", "0"}, {"Catalog", "memory"}, {"Schema", "default"}});
        if (test.m_isRefused)
            EXPECT_THROW(connection.SetCatalog(test.m_catalog), Velmo::Support::ErrorException);
        else
            connection.SetCatalog(test.m_catalog);
        EXPECT_EQ(test.m_catalogAfter, connection.m_trino.GetSettings().m_session.Get()->m_catalog);
        EXPECT_EQ(test.m_schemaAfter, connection.m_trino.GetSettings().m_session.Get()->m_schema);
        EXPECT_EQ(test.m_propertyAfter, connection.Text(Velmo::DSI::DSI_CONN_CURRENT_CATALOG));
    }
}

// A reset after statements and attributes changed the connection: the settings of the end of the connect
// (catalog, schema, roles, transaction id), no prepared statement and no session property, and every property
// the connect published, published again over the DSI defaults. A disconnect leaves no session either.
TEST(PRConnectionPropertiesTest, AResetRestoresTheConnectTimeSettingsAndProperties)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    for (const bool isAutoCommitForced : {false, true})
    {
        SCOPED_TRACE(isAutoCommitForced ? "AutoCommit=1, AutoIPD=0" : "defaults");
        PropertiesFixture connection;
        std::map<std::string, std::string> extra = {
            {"Catalog", "memory"}, {"Schema", "default"}, {"Roles", "memory=ALL"}};
        if (isAutoCommitForced)
        {
            extra["AutoCommit"] = "1";
            extra["AutoIPD"] = "0";
        }
        connection.Connect(server, extra);
        PRConnection& trino = connection.m_trino;

        connection.SetCatalog(u"tpch");
        trino.GetSettings().m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                             { io_state.m_roles["memory"] = "NONE"; });
        trino.GetSettings().m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                             { io_state.m_transactionId = "tx-1"; });
        trino.SetSessionProperty(velmo_wstring(u"query_max_memory"), velmo_wstring(u"1GB"));
        trino.AddPreparedStatement(velmo_wstring(u"p"), velmo_wstring(u"SELECT 1"));
        connection.SetNumber(Velmo::DSI::DSI_CONN_TRANSACTION_ISOLATION, 8);
        connection.SetNumber(Velmo::DSI::DSI_CONN_ACCESS_MODE, 1);

        trino.Reset();

        EXPECT_EQ("memory", trino.GetSettings().m_session.Get()->m_catalog);
        EXPECT_EQ("default", trino.GetSettings().m_session.Get()->m_schema);
        EXPECT_EQ((std::map<std::string, std::string>{{"memory", "ALL"}}),
                  trino.GetSettings().m_session.Get()->m_roles);
        EXPECT_EQ("NONE", trino.GetSettings().m_session.Get()->m_transactionId);
        EXPECT_TRUE(trino.GetSessionPropertiesSnapshot().empty());
        EXPECT_THROW(trino.GetPreparedStatement(velmo_wstring(u"p")), Velmo::Support::ErrorException);
        EXPECT_EQ("memory", connection.Text(Velmo::DSI::DSI_CONN_CURRENT_CATALOG));
        EXPECT_EQ("413", connection.Text(Velmo::DSI::DSI_CONN_DBMS_VER));
        EXPECT_EQ("RAVORI", connection.Text(Velmo::DSI::DSI_CONN_DBMS_NAME));
        EXPECT_EQ("alice", connection.Text(Velmo::DSI::DSI_CONN_USER_NAME));
        EXPECT_EQ("N", connection.Text(Velmo::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY));
        EXPECT_EQ("Y", connection.Text(Velmo::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN));
        EXPECT_EQ(2, trino.GetProperty(Velmo::DSI::DSI_CONN_TXN_CAPABLE)->GetUInt16Value());
        EXPECT_EQ(1, trino.GetProperty(Velmo::DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR)->GetUInt16Value());
        EXPECT_EQ(1u, connection.Number(Velmo::DSI::DSI_CONN_TRANSACTION_ISOLATION));
        EXPECT_EQ(0u, connection.Number(Velmo::DSI::DSI_CONN_ACCESS_MODE));
        EXPECT_EQ(0x2u, connection.Number(Velmo::DSI::DSI_CONN_CONVERT_FUNCTIONS));
        EXPECT_EQ(0x800000u,
                  connection.Number(Velmo::DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS));
        EXPECT_EQ(0u, connection.Number(Velmo::DSI::DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS));
        EXPECT_EQ(1u, connection.Number(Velmo::DSI::DSI_CONN_AUTOCOMMIT));
        EXPECT_EQ(isAutoCommitForced ? 0u : 1u, connection.Number(Velmo::DSI::DSI_CONN_AUTO_IPD));

        // The next request travels with the connect's catalog, schema and role, and without the session.
        ASSERT_TRUE(server.ClearLog());
        trino.ExecuteDirect("SELECT 1");
        const std::vector<LoggedRequest> log = VelmoTest::ReadLog(server);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(std::vector<std::string>{"memory"}, log.front().Values("X-Trino-Catalog"));
        EXPECT_EQ(std::vector<std::string>{"default"}, log.front().Values("X-Trino-Schema"));
        EXPECT_EQ(std::vector<std::string>{"memory=ALL"}, log.front().Values("X-Trino-Role"));
        EXPECT_EQ(std::vector<std::string>{"NONE"}, log.front().Values("X-Trino-Transaction-Id"));
        EXPECT_TRUE(log.front().Values("X-Trino-Session").empty());

        trino.SetSessionProperty(velmo_wstring(u"query_max_memory"), velmo_wstring(u"1GB"));
        trino.AddPreparedStatement(velmo_wstring(u"p"), velmo_wstring(u"SELECT 1"));
        trino.GetSettings().m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                             { io_state.m_transactionId = "tx-2"; });
        trino.Disconnect();
        EXPECT_TRUE(trino.GetSessionPropertiesSnapshot().empty());
        EXPECT_THROW(trino.GetPreparedStatement(velmo_wstring(u"p")), Velmo::Support::ErrorException);
        EXPECT_EQ("NONE", trino.GetSettings().m_session.Get()->m_transactionId);
    }
}

// Which settings a prompt offers: Host required, Port (8080 when absent) and the options optional, the TLS
// and proxy switches, and the credentials by authentication type.
TEST(PRConnectionPropertiesTest, ThePromptRequestFollowsTheAuthenticationType)
{
    struct Case
    {
        std::map<std::string, std::string> m_settings;
        std::vector<std::string> m_required;
        std::vector<std::string> m_optional;
        std::vector<std::string> m_absent;
    };
    const Case cases[] = {
        {{},
         {"Host"},
         {"Port", "AuthenticationType", "Catalog", "CookieJar", "UID", "SSL", "UseProxy"},
         {"PWD"}},
        {{{"Host", "h"}, {"Port", "8080"}, {"AuthenticationType", "LDAP Authentication"}},
         {"UID", "PWD"},
         {"Schema", "Roles"},
         {"Host", "Port"}},
        {{{"Host", "h"}, {"Port", "8080"}, {"AuthenticationType", "ldap authentication"}, {"UID", "u"}},
         {"PWD"},
         {},
         {"UID"}},
        {{{"Host", "h"}, {"Port", "8080"}, {"AuthenticationType", "JWT Authentication"}},
         {},
         {"UID", "AccessToken"},
         {"PWD", "Host"}},
        {{{"Host", "h"}, {"Port", "8080"}, {"UseProxy", "1"}, {"SSL", "1"}, {"TwoWaySSL", "1"}},
         {"ProxyHost", "ProxyPort", "ClientCert", "ClientPrivateKey"},
         {"ProxyUID", "ProxyPWD", "UID"},
         {"PWD"}},
    };
    for (const Case& test : cases)
    {
        PropertiesFixture connection;
        Velmo::DSI::DSIConnSettingRequestMap settings = MakeSettingsMap(test.m_settings);
        Velmo::DSI::ConnectionSettingsRequest request(settings);
        Velmo::DSI::DSIConnSettingResponseMap response;
        connection.m_trino.UpdateConnectionSettings(request, response);
        for (const std::string& name : test.m_required)
        {
            const auto found = response.find(velmo_wstring::FromUTF8(name.c_str()));
            ASSERT_NE(response.end(), found) << name;
            EXPECT_TRUE(found->second->IsRequired()) << name;
        }
        for (const std::string& name : test.m_optional)
        {
            const auto found = response.find(velmo_wstring::FromUTF8(name.c_str()));
            ASSERT_NE(response.end(), found) << name;
            EXPECT_TRUE(found->second->IsOptional()) << name;
        }
        for (const std::string& name : test.m_absent)
            EXPECT_EQ(0u, response.count(velmo_wstring::FromUTF8(name.c_str()))) << name;
    }
}

// No dialog yet: the connection says it cannot prompt, and a prompt leaves the settings as they were.
TEST(PRConnectionPropertiesTest, WithoutAWindowThePromptIsNotOfferedAndLeavesTheSettings)
{
    PropertiesFixture connection;
    Velmo::DSI::DSIConnSettingRequestMap settings = MakeSettingsMap({{"Host", "h"}});
    EXPECT_FALSE(connection.m_trino.CanPromptDialog(settings));
    Velmo::DSI::ConnectionSettingsRequest request(settings);
    Velmo::DSI::DSIConnSettingResponseMap response;
    // Without a set-up able to show the dialog the prompt is an error, never a silent "cancelled".
    EXPECT_THROW(connection.m_trino.PromptDialog(response, request, 0, false), std::exception);
    EXPECT_EQ(1u, settings.size());
    EXPECT_EQ("h", settings.begin()->second.GetWStringValue().GetAsUTF8());
}
} // namespace
} // namespace PRConnectionPropertiesTestFile
