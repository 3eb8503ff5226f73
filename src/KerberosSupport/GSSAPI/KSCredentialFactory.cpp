#include "KerberosSupport/GSSAPI/KSCredentialFactory.h"

#include "KerberosSupport/GSSAPI/KSAuthenticatedCredentials.h"
#include "KerberosSupport/GSSAPI/KSLocalCredentials.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"

#include <utility>

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSCredentialFactory";
} // namespace

KSCredentialFactory::KSCredentialFactory(ILogger* in_log, KSGSSAPIWrapper* in_wrapper)
    : m_log(in_log), m_wrapper(in_wrapper), m_acceptorContext(GSS_C_NO_CONTEXT)
{
    ENTRANCE_LOG(m_log, NS, CLS, "KSCredentialFactory");
}

KSCredentialFactory::~KSCredentialFactory()
{
    if (GSS_C_NO_CONTEXT == m_acceptorContext)
        return;
    OM_uint32 minor = 0;
    try
    {
        m_wrapper->Call(&KSGSSAPIFunctions::gss_delete_sec_context, &minor, &m_acceptorContext,
                        GSS_C_NO_BUFFER);
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, NS, CLS, "~KSCredentialFactory");
    }
}

AutoPtr<ICredentials> KSCredentialFactory::GetLocalCredentials()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetLocalCredentials");
    return AutoPtr<ICredentials>(new KSLocalCredentials(m_log, m_wrapper, false));
}

AutoPtr<ICredentials> KSCredentialFactory::GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                                       SecurityToken& out_replyToken)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetAuthenticatedCredentials");
    if (m_acceptorCredentials.IsNull())
        m_acceptorCredentials = AutoPtr<ICredentials>(new KSLocalCredentials(m_log, m_wrapper, true));
    DEBUG_LOG(m_log, NS, CLS, "GetAuthenticatedCredentials",
              "The size of received security token from client is : %llu bytes",
              static_cast<unsigned long long>(in_peerToken.GetCount()));

    const auto acceptor = static_cast<gss_cred_id_t>(
        static_cast<KSLocalCredentials*>(m_acceptorCredentials.Get())->GetCredentialHandle());
    gss_buffer_desc input{in_peerToken.GetCount(), in_peerToken.Get()};
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    KSGSS::BufferReleaser releaser(*m_wrapper, output);
    OM_uint32 minor = 0;
    const OM_uint32 major =
        m_wrapper->Call(&KSGSSAPIFunctions::gss_accept_sec_context, &minor, &m_acceptorContext, acceptor,
                        in_peerToken.Get() ? &input : GSS_C_NO_BUFFER, GSS_C_NO_CHANNEL_BINDINGS,
                        static_cast<gss_name_t*>(nullptr), static_cast<gss_OID*>(nullptr), &output,
                        static_cast<OM_uint32*>(nullptr), static_cast<OM_uint32*>(nullptr),
                        static_cast<gss_cred_id_t*>(nullptr));
    if (KSGSSAPIWrapper::IsError(major))
    {
        // A rejected exchange is over: the next token starts a new one.
        if (GSS_C_NO_CONTEXT != m_acceptorContext)
        {
            OM_uint32 ignored = 0;
            m_wrapper->Call(&KSGSSAPIFunctions::gss_delete_sec_context, &ignored, &m_acceptorContext,
                            GSS_C_NO_BUFFER);
        }
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "GetAuthenticatedCredentials",
                           "Failed to initialize security context: %s", major, minor, VE_ERR_IS_AUTH_FAILED);
    }

    if ((0 != output.length) && (nullptr != output.value))
        DEBUG_LOG(m_log, NS, CLS, "GetAuthenticatedCredentials", "Output token size: %llu",
                  static_cast<unsigned long long>(output.length));
    out_replyToken = KSGSS::CopyToken(output);

    if (0 != (major & GSS_S_CONTINUE_NEEDED))
        return AutoPtr<ICredentials>();
    INFO_LOG(m_log, NS, CLS, "GetAuthenticatedCredentials", "Security context has been established.");
    return AutoPtr<ICredentials>(
        new KSAuthenticatedCredentials(m_log, m_wrapper, std::exchange(m_acceptorContext, GSS_C_NO_CONTEXT)));
}
} // namespace Velmo::KerberosSupport
