#include "KerberosSupport/GSSAPI/KSSecurityContext.h"

#include "KerberosSupport/GSSAPI/KSCredentials.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSSecurityContext";
constexpr const char* FAILED_FORMAT = "Failed to initialize security context: %s";
} // namespace

KSSecurityContext::KSSecurityContext(ILogger* in_log, KSGSSAPIWrapper* in_wrapper,
                                     gss_cred_id_t in_credentials,
                                     const velmo_wstring& in_servicePrincipalName)
    : m_log(in_log), m_wrapper(in_wrapper), m_credentials(in_credentials), m_targetName(GSS_C_NO_NAME),
      m_context(GSS_C_NO_CONTEXT), m_requestMutualAuthentication(false), m_requestDelegation(false)
{
    ENTRANCE_LOG(m_log, NS, CLS, "KSSecurityContext");
    OM_uint32 major = GSS_S_COMPLETE;
    OM_uint32 minor = 0;
    m_targetName = KSGSS::ImportName(*m_wrapper, in_servicePrincipalName, major, minor);
    if (KSGSSAPIWrapper::IsError(major))
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "KSSecurityContext", FAILED_FORMAT, major, minor,
                           VE_ERR_IS_AUTH_FAILED);
}

KSSecurityContext::~KSSecurityContext()
{
    OM_uint32 minor = 0;
    try
    {
        if (GSS_C_NO_CONTEXT != m_context)
            m_wrapper->Call(&KSGSSAPIFunctions::gss_delete_sec_context, &minor, &m_context, GSS_C_NO_BUFFER);
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, NS, CLS, "~KSSecurityContext");
    }
    KSGSS::NameReleaser releaser(*m_wrapper, m_targetName);
}

SecurityToken KSSecurityContext::GetToken()
{
    return UpdateToken(SecurityToken());
}

SecurityToken KSSecurityContext::UpdateToken(SecurityToken in_peerToken)
{
    ENTRANCE_LOG(m_log, NS, CLS, "UpdateToken");
    gss_buffer_desc input{in_peerToken.GetCount(), in_peerToken.Get()};
    OM_uint32 flags = 0;
    if (m_requestMutualAuthentication)
        flags |= GSS_C_MUTUAL_FLAG;
    if (m_requestDelegation)
        flags |= GSS_C_DELEG_FLAG;

    OM_uint32 minor = 0;
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    KSGSS::BufferReleaser releaser(*m_wrapper, output);
    const OM_uint32 major =
        m_wrapper->Call(&KSGSSAPIFunctions::gss_init_sec_context, &minor, m_credentials, &m_context,
                        m_targetName, GSS_C_NO_OID, flags, GSS_C_INDEFINITE, GSS_C_NO_CHANNEL_BINDINGS,
                        in_peerToken.Get() ? &input : GSS_C_NO_BUFFER, static_cast<gss_OID*>(nullptr),
                        &output, static_cast<OM_uint32*>(nullptr), static_cast<OM_uint32*>(nullptr));
    if (KSGSSAPIWrapper::IsError(major))
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "UpdateToken", FAILED_FORMAT, major, minor,
                           VE_ERR_IS_AUTH_FAILED);

    // Complete once there is nothing more to send, whatever the status says besides success.
    if ((0 != output.length) && (nullptr != output.value))
    {
        DEBUG_LOG(m_log, NS, CLS, "UpdateToken", "Output token size: %llu",
                  static_cast<unsigned long long>(output.length));
        return KSGSS::CopyToken(output);
    }
    INFO_LOG(m_log, NS, CLS, "UpdateToken", "Security context has been established.");
    return SecurityToken();
}

void KSSecurityContext::ThrowIfStarted() const
{
    if (GSS_C_NO_CONTEXT != m_context)
        VELMO_THROW(SupportException(VE_ERR_SEC_CONTEXT_IN_PROGRESS));
}

void KSSecurityContext::SetRequestMutualAuthentication(bool in_request)
{
    ThrowIfStarted();
    m_requestMutualAuthentication = in_request;
}

void KSSecurityContext::SetRequestDelegation(bool in_request)
{
    ThrowIfStarted();
    m_requestDelegation = in_request;
}
} // namespace Velmo::KerberosSupport
