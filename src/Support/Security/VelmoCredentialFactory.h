#pragma once
// The credential factory of the Windows-package family, which this platform does not have.

#include "Support/Security/ICredentialFactory.h"

namespace Velmo::Support
{
class ILogger;
class SSPIWrapper;

// Every request fails with SupportException VE_ERR_NO_SECURITY_API ("NoSecurityAPI"): Kerberos is
// reached through the GSSAPI family of the driver instead. Creating the factory succeeds, so that, as
// with real credentials, failures appear when credentials are first used.
class VelmoCredentialFactory : public ICredentialFactory
{
  public:
    // Neither pointer is owned; the logger may be null.
    VelmoCredentialFactory(ILogger* in_log, SSPIWrapper* in_securityApi);

    AutoPtr<ICredentials> GetLocalCredentials() override;

    // Consumes the peer's token and empties the reply token before failing.
    AutoPtr<ICredentials> GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                      SecurityToken& out_replyToken) override;

    SSPIWrapper* GetSecurityApi() const noexcept { return m_securityApi; }

  private:
    ILogger* m_log;
    SSPIWrapper* m_securityApi;
};
} // namespace Velmo::Support
