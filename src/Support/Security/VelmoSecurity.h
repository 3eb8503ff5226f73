#pragma once
// Process-wide security singleton: owns the security-API object and makes default credential factories.

#include "Support/AutoPtr.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/Security/SSPIWrapper.h"

namespace Velmo::Support
{
class ILogger;

// Installed in SingletonWrapperT<VelmoSecurity> by the first start-up and deleted at the last shut-down.
// No lock: it changes no state after construction. Factories it made keep a pointer to its SSPIWrapper
// and must be destroyed before it.
class VelmoSecurity
{
  public:
    VelmoSecurity();
    ~VelmoSecurity();

    VelmoSecurity(const VelmoSecurity&) = delete;
    VelmoSecurity& operator=(const VelmoSecurity&) = delete;

    // A new factory owned by the caller; in_log may be null.
    AutoPtr<ICredentialFactory> CreateCredentialFactory(ILogger* in_log);

    SSPIWrapper* GetSecurityApi() const noexcept { return m_securityApi.Get(); }

  private:
    AutoPtr<SSPIWrapper> m_securityApi;
};
} // namespace Velmo::Support
