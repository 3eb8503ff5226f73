#pragma once
// The credentials of a client whose GSSAPI context this side accepted.

#include "KerberosSupport/GSSAPI/KSCredentials.h"

namespace Velmo::KerberosSupport
{
// Only the client's name can be asked; every other operation throws InvalidOperationException
// "InvalidOperation" naming it.
class KSAuthenticatedCredentials : public KSCredentials
{
  public:
    // Takes over the established context.
    KSAuthenticatedCredentials(Support::ILogger* in_log, KSGSSAPIWrapper* in_wrapper,
                               gss_ctx_id_t in_context);

    // Deletes the context.
    ~KSAuthenticatedCredentials() override;

    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_userPrincipalName,
                       const Support::velmo_wstring& in_targetName) override;
    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_targetName) override;

    // The client's principal. Throws "FailedToAcquireCredentials" when it cannot be read.
    Support::velmo_wstring GetName() override;

    std::int32_t ExecuteAs(Support::IExecutable& in_executable) override;
    Support::CredentialHandle
    GetCredentialHandle(const Support::velmo_wstring& in_userPrincipalName) override;
    Support::CredentialHandle GetCredentialHandle() override;

  private:
    gss_ctx_id_t m_context;
};
} // namespace Velmo::KerberosSupport
