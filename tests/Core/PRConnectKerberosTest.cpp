// The connect under Kerberos against the test server that accepts Negotiate tokens only when GSSAPI accepts
// them with the KDC fixture's service keytab: through libcurl, and through the driver's GSSAPI with kinit by
// keytab and by password.

#include "Core/PRConnection.h"
#include "Core/PRDriver.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "KerberosSupport/KSUtilities.h"
#include "KerberosSupport/KdcTestUtils.h"
#include "Support/Security/ICredentialFactory.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace PRConnectKerberosTestFile
{
namespace
{
using Velmo::Ravori::PRConnection;
using Velmo::Support::AutoPtr;
using Velmo::Support::velmo_wstring;
using VelmoTest::LoggedRequest;
using VelmoTest::ReadLog;
namespace KdcTest = Velmo::KerberosSupport::KdcTest;

class PRConnectKerberosTest : public KdcTest::KdcTestBase
{
  protected:
    // A connection with the driver's local credentials, connected to the server as "localhost".
    void Connect(const VelmoTest::TrinoTestServer& in_server,
                 const std::map<std::string, std::string>& in_extra)
    {
        m_factory = m_driver->CreateCredentialFactory();
        m_credentials = m_factory->GetLocalCredentials();
        m_connection = m_environment->CreateConnection(m_credentials.Get());
        std::map<std::string, std::string> values = {{"Host", "localhost"},
                                                     {"Port", std::to_string(in_server.GetPort())},
                                                     {"TimeZoneID", "UTC"},
                                                     {"AuthenticationType", "Kerberos Authentication"}};
        for (const auto& [key, value] : in_extra)
            values[key] = value;
        Velmo::DSI::DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : values)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
        Trino().HandleConnect(settings);
    }

    PRConnection& Trino() { return dynamic_cast<PRConnection&>(*m_connection); }

    static std::size_t CountNegotiate(const std::vector<LoggedRequest>& in_log)
    {
        std::size_t count = 0;
        for (const LoggedRequest& request : in_log)
        {
            for (const std::string& value : request.Values("Authorization"))
                count += (0 == value.rfind("Negotiate ", 0)) ? 1 : 0;
        }
        return count;
    }

    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::Support::ICredentialFactory> m_factory;
    AutoPtr<Velmo::Support::ICredentials> m_credentials;
    AutoPtr<Velmo::DSI::IConnection> m_connection;
};

TEST_F(PRConnectKerberosTest, LibcurlNegotiatesWithTheTicketOfTheCredentialCache)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "negotiate", "--keytab", KdcTest::KdcFile("service.keytab")}));
    Velmo::KerberosSupport::KSUtilities::Kinit(nullptr, std::string(), KdcTest::ALICE,
                                               KdcTest::KdcFile("alice.keytab"), false);
    Connect(server, {{"UseGSSAPI", "0"}});
    EXPECT_EQ("413", Trino().GetProperty(Velmo::DSI::DSI_CONN_DBMS_VER)->GetWStringValue().GetAsUTF8());
    EXPECT_EQ(Velmo::Ravori::PR_KERBEROS_NOTHING_TO_REPORT,
              Trino().GetSettings().m_session.Get()->m_kerberosProbe);
    EXPECT_LT(0u, CountNegotiate(ReadLog(server)));
}

TEST_F(PRConnectKerberosTest, TheDriversGssapiKinitsByKeytabOrPasswordAndSendsItsOwnTokens)
{
    const std::map<std::string, std::string> kinits[] = {
        {{"KinitType", "Kinit with Keytab"}, {"KerberosKeytab", KdcTest::KdcFile("alice.keytab")}},
        {{"KinitType", "Kinit with Password"}, {"KerberosPassword", KdcTest::AlicePassword()}},
    };
    for (const std::map<std::string, std::string>& kinit : kinits)
    {
        SCOPED_TRACE(kinit.at("KinitType"));
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start({"--auth", "negotiate", "--keytab", KdcTest::KdcFile("service.keytab")}));
        std::map<std::string, std::string> settings = kinit;
        settings["UseGSSAPI"] = "1";
        settings["KerberosUsername"] = KdcTest::ALICE;
        Connect(server, settings);
        // The test statement went without Kerberos and was refused; the server's information came with it.
        EXPECT_EQ(Velmo::Ravori::PR_KERBEROS_NOTHING_TO_REPORT,
                  Trino().GetSettings().m_session.Get()->m_kerberosProbe);
        EXPECT_TRUE(Trino().GetSettings().m_useKerberos);
        ASSERT_TRUE(server.ClearLog());
        Trino().ExecuteDirect("SELECT 1");
        const std::vector<LoggedRequest> log = ReadLog(server);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.size(), CountNegotiate(log));
    }
}

TEST_F(PRConnectKerberosTest, GssapiAgainstAServerWithoutAuthenticationIsReportedAndDropped)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Velmo::KerberosSupport::KSUtilities::Kinit(nullptr, std::string(), KdcTest::ALICE,
                                               KdcTest::KdcFile("alice.keytab"), false);
    Connect(server, {{"UseGSSAPI", "1"}, {"UseExistingKrbCreds", "1"}, {"UID", "alice"}});
    EXPECT_EQ(Velmo::Ravori::PR_KERBEROS_REPORTED, Trino().GetSettings().m_session.Get()->m_kerberosProbe);
    EXPECT_FALSE(Trino().GetSettings().m_useKerberos);
    EXPECT_EQ(0u, CountNegotiate(ReadLog(server)));
}
} // namespace
} // namespace PRConnectKerberosTestFile
