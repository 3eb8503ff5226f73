#pragma once
// Credentials for the ODBC layer's credential handling: the factory either hands out owned test credentials
// (their destruction is logged, so a test can check that they outlive the DSI connection) or reports that
// the platform has no security API, as the platform's own factory does when credentials are acquired.

#include "Support/Security/ICredentialFactory.h"

namespace Velmo::TestDSIDriver
{
class TestCredentials : public Support::ICredentials
{
  public:
    TestCredentials();
    ~TestCredentials() override;

    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_userPrincipalName,
                       const Support::velmo_wstring& in_targetName) override;
    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_targetName) override;
    Support::velmo_wstring GetName() override;
    std::int32_t ExecuteAs(Support::IExecutable& in_executable) override;
};

class TestCredentialFactory : public Support::ICredentialFactory
{
  public:
    // in_hasSecurityApi false: every request throws SupportException VE_ERR_NO_SECURITY_API.
    explicit TestCredentialFactory(bool in_hasSecurityApi) : m_hasSecurityApi(in_hasSecurityApi) {}

    Support::AutoPtr<Support::ICredentials> GetLocalCredentials() override;
    Support::AutoPtr<Support::ICredentials>
    GetAuthenticatedCredentials(Support::SecurityToken in_peerToken,
                                Support::SecurityToken& out_replyToken) override;

  private:
    bool m_hasSecurityApi;
};
} // namespace Velmo::TestDSIDriver
