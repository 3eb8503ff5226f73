#pragma once
// Credentials of the current user in the Windows-package family, which this platform does not have.

#include "Support/Security/AbstractCredentials.h"

namespace Velmo::Support
{
// Made by VelmoCredentialFactory::GetLocalCredentials, which therefore succeeds as it does where the package
// exists (nothing is acquired at creation). Acquisition, and so every handle, name and context request, fails
// with SupportException VE_ERR_NO_SECURITY_API ("NoSecurityAPI"); ExecuteAs runs the task as the current
// user.
class VelmoLocalCredentials : public AbstractCredentials
{
  public:
    // Neither pointer is owned; the logger may be null.
    VelmoLocalCredentials(ILogger* in_log, SSPIWrapper* in_securityApi);

    AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring& in_userPrincipalName,
                                                 const velmo_wstring& in_targetName) override;
    AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring& in_targetName) override;
    velmo_wstring GetName() override;
    std::int32_t ExecuteAs(IExecutable& in_executable) override;
    CredentialHandle GetCredentialHandle(const velmo_wstring& in_userPrincipalName) override;
    CredentialHandle GetCredentialHandle() override;
    velmo_wstring GetName(CredentialHandle in_handle);
};
} // namespace Velmo::Support
