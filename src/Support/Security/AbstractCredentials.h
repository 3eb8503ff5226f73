#pragma once
// What the credentials classes of one security library share.

#include "Support/Security/ICredentials.h"
#include "Support/Security/SecurityToken.h"

namespace Velmo::Support
{
class ILogger;
class SSPIWrapper;

class AbstractCredentials : public ICredentials
{
  public:
    // Neither pointer is owned; the logger may be null.
    AbstractCredentials(ILogger* in_log, SSPIWrapper* in_securityApi)
        : m_log(in_log), m_securityApi(in_securityApi)
    {
    }

    // Derived classes release their own handles before this runs.
    ~AbstractCredentials() override = default;

    virtual CredentialHandle GetCredentialHandle(const velmo_wstring& in_userPrincipalName) = 0;
    virtual CredentialHandle GetCredentialHandle() = 0;

  protected:
    ILogger* m_log;
    SSPIWrapper* m_securityApi;
};
} // namespace Velmo::Support
