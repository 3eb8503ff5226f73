#pragma once
// The initiating side of a GSSAPI (Kerberos) exchange with one service.

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "Support/Security/ISecurityContext.h"

namespace Velmo::Support
{
class ILogger;
class velmo_wstring;
} // namespace Velmo::Support

namespace Velmo::KerberosSupport
{
// Used by one thread. The credential handle is borrowed: the credentials must outlive the context.
class KSSecurityContext : public Support::ISecurityContext
{
  public:
    // Imports the service principal name (for example "HTTP/host"); a failure throws
    // "IntegratedSecurityAuthFailed" with the library's text.
    KSSecurityContext(Support::ILogger* in_log, KSGSSAPIWrapper* in_wrapper, gss_cred_id_t in_credentials,
                      const Support::velmo_wstring& in_servicePrincipalName);

    // Deletes the context and releases the imported name.
    ~KSSecurityContext() override;

    KSSecurityContext(const KSSecurityContext&) = delete;
    KSSecurityContext& operator=(const KSSecurityContext&) = delete;

    Support::SecurityToken GetToken() override;

    // One step of gss_init_sec_context; the empty token once nothing more is to be sent. A failed step
    // throws "IntegratedSecurityAuthFailed" with the library's text.
    Support::SecurityToken UpdateToken(Support::SecurityToken in_peerToken) override;

    // The setters throw "SecurityContextInProgress" once a step has made the context.
    void SetRequestMutualAuthentication(bool in_request) override;
    bool GetRequestMutualAuthentication() const override { return m_requestMutualAuthentication; }
    void SetRequestDelegation(bool in_request) override;
    bool GetRequestDelegation() const override { return m_requestDelegation; }

  private:
    void ThrowIfStarted() const;

    Support::ILogger* m_log;
    KSGSSAPIWrapper* m_wrapper;
    gss_cred_id_t m_credentials;
    gss_name_t m_targetName;
    gss_ctx_id_t m_context;
    bool m_requestMutualAuthentication;
    bool m_requestDelegation;
};
} // namespace Velmo::KerberosSupport
