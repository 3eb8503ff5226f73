#pragma once
// The credential factory of the Windows-package family, which this platform does not have.

#include "Support/Security/ICredentialFactory.h"

namespace Velmo::Support
{
class ILogger;
class SSPIWrapper;

// Kerberos is reached through the GSSAPI family of the driver instead. Creating the factory and its local
// credentials succeeds, so that connections are still allocated; as with real credentials, failures
// (SupportException VE_ERR_NO_SECURITY_API, "NoSecurityAPI") appear when the credentials are first used.
class VelmoCredentialFactory : public ICredentialFactory
{
  public:
    // Neither pointer is owned; the logger may be null.
    VelmoCredentialFactory(ILogger* in_log, SSPIWrapper* in_securityApi);

    // New VelmoLocalCredentials; nothing is acquired.
    AutoPtr<ICredentials> GetLocalCredentials() override;

    // Fails with "NoSecurityAPI" after consuming the peer's token and emptying the reply token.
    AutoPtr<ICredentials> GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                      SecurityToken& out_replyToken) override;

    SSPIWrapper* GetSecurityApi() const noexcept { return m_securityApi; }

  private:
    ILogger* m_log;
    SSPIWrapper* m_securityApi;
};
} // namespace Velmo::Support
