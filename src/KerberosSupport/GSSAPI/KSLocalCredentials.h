#pragma once
// Kerberos credentials of the current user through GSSAPI, from the default credential cache (initiating) or
// the default keytab (accepting).

#include "KerberosSupport/GSSAPI/KSCredentials.h"
#include "Support/CaseInsensitiveWStringLess.h"

#include <map>
#include <mutex>

namespace Velmo::KerberosSupport
{
// Nothing is acquired until a handle, a name or a context is first asked for; a handle once acquired is kept
// for the life of the object and serves every later context. The handles and the default are guarded by a
// lock, so the statements of one connection may share the object from several threads; GSSAPI calls on the
// acquired handles (contexts, names) run outside it.
class KSLocalCredentials : public KSCredentials
{
  public:
    // in_isAcceptor selects credentials to accept contexts with (the factory's) instead of initiating them.
    KSLocalCredentials(Support::ILogger* in_log, KSGSSAPIWrapper* in_wrapper, bool in_isAcceptor);

    // Releases every acquired handle.
    ~KSLocalCredentials() override;

    // A new KSSecurityContext for the service, with the credentials of that principal.
    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_userPrincipalName,
                       const Support::velmo_wstring& in_targetName) override;

    // The same with the default credentials.
    Support::AutoPtr<Support::ISecurityContext>
    GetSecurityContext(const Support::velmo_wstring& in_targetName) override;

    // The principal of the default credentials. Throws "FailedToGetUsername" when it cannot be read.
    Support::velmo_wstring GetName() override;

    // Runs the task as the current user.
    std::int32_t ExecuteAs(Support::IExecutable& in_executable) override;

    // The handle acquired for the principal (names differing only in letter case are one). Throws
    // "FailedToAcquireCredentials" with the library's text.
    Support::CredentialHandle
    GetCredentialHandle(const Support::velmo_wstring& in_userPrincipalName) override;

    // The handle of the default principal.
    Support::CredentialHandle GetCredentialHandle() override;

    // The principal a handle stands for.
    Support::velmo_wstring GetName(Support::CredentialHandle in_handle);

  private:
    // Acquires for the principal, or for the default principal when in_principal is null, and stores the
    // handle. The caller holds m_lock.
    gss_cred_id_t DelayAcquireCredentials(const Support::velmo_wstring& in_principal);

    bool m_isAcceptor;
    std::mutex m_lock;
    // Also in m_handles, which owns it.
    gss_cred_id_t m_defaultHandle;
    std::map<Support::velmo_wstring, gss_cred_id_t, Support::CaseInsensitiveWStringLess> m_handles;
};
} // namespace Velmo::KerberosSupport
