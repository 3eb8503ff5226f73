#pragma once
// The GSSAPI credential factory: local credentials of the current user, and the accepting side of an
// exchange.

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "Support/Security/ICredentialFactory.h"

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
// Used by one thread at a time.
class KSCredentialFactory : public Support::ICredentialFactory
{
  public:
    // Neither pointer is owned; the logger may be null.
    KSCredentialFactory(Support::ILogger* in_log, KSGSSAPIWrapper* in_wrapper);

    // Deletes an unfinished acceptor context and the acceptor credentials.
    ~KSCredentialFactory() override;

    KSCredentialFactory(const KSCredentialFactory&) = delete;
    KSCredentialFactory& operator=(const KSCredentialFactory&) = delete;

    // New KSLocalCredentials of the current user for initiating; nothing is acquired yet.
    Support::AutoPtr<Support::ICredentials> GetLocalCredentials() override;

    // One gss_accept_sec_context step with the acceptor credentials of the default keytab (acquired on the
    // first call). Null while the exchange needs another client token; KSAuthenticatedCredentials holding
    // the context once complete, after which the next call starts a new exchange. A rejected token throws
    // "IntegratedSecurityAuthFailed" with the library's text.
    Support::AutoPtr<Support::ICredentials>
    GetAuthenticatedCredentials(Support::SecurityToken in_peerToken,
                                Support::SecurityToken& out_replyToken) override;

  private:
    Support::ILogger* m_log;
    KSGSSAPIWrapper* m_wrapper;
    Support::AutoPtr<Support::ICredentials> m_acceptorCredentials;
    gss_ctx_id_t m_acceptorContext;
};
} // namespace Velmo::KerberosSupport
