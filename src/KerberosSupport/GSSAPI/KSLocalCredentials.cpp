#include "KerberosSupport/GSSAPI/KSLocalCredentials.h"

#include "KerberosSupport/GSSAPI/KSSecurityContext.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSLocalCredentials";
} // namespace

KSLocalCredentials::KSLocalCredentials(ILogger* in_log, KSGSSAPIWrapper* in_wrapper, bool in_isAcceptor)
    : KSCredentials(in_log, in_wrapper), m_isAcceptor(in_isAcceptor), m_defaultHandle(GSS_C_NO_CREDENTIAL),
      m_handles(CaseInsensitiveWStringLess(1))
{
    ENTRANCE_LOG(m_log, NS, CLS, "KSLocalCredentials");
}

KSLocalCredentials::~KSLocalCredentials()
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, NS, CLS, "~KSLocalCredentials");
    for (auto& entry : m_handles)
    {
        OM_uint32 minor = 0;
        try
        {
            m_wrapper->Call(&KSGSSAPIFunctions::gss_release_cred, &minor, &entry.second);
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, NS, CLS, "~KSLocalCredentials");
        }
    }
}

AutoPtr<ISecurityContext> KSLocalCredentials::GetSecurityContext(const velmo_wstring& in_userPrincipalName,
                                                                 const velmo_wstring& in_targetName)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    return AutoPtr<ISecurityContext>(new KSSecurityContext(
        m_log, m_wrapper, static_cast<gss_cred_id_t>(GetCredentialHandle(in_userPrincipalName)),
        in_targetName));
}

AutoPtr<ISecurityContext> KSLocalCredentials::GetSecurityContext(const velmo_wstring& in_targetName)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    return AutoPtr<ISecurityContext>(new KSSecurityContext(
        m_log, m_wrapper, static_cast<gss_cred_id_t>(GetCredentialHandle()), in_targetName));
}

velmo_wstring KSLocalCredentials::GetName()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetName");
    return GetName(GetCredentialHandle());
}

std::int32_t KSLocalCredentials::ExecuteAs(IExecutable& in_executable)
{
    ENTRANCE_LOG(m_log, NS, CLS, "ExecuteAs");
    return in_executable.Execute();
}

CredentialHandle KSLocalCredentials::GetCredentialHandle(const velmo_wstring& in_userPrincipalName)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_handles.find(in_userPrincipalName);
    if (found != m_handles.end())
        return found->second;
    return DelayAcquireCredentials(in_userPrincipalName);
}

CredentialHandle KSLocalCredentials::GetCredentialHandle()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    std::lock_guard<std::mutex> lock(m_lock);
    if (GSS_C_NO_CREDENTIAL != m_defaultHandle)
        return m_defaultHandle;
    return DelayAcquireCredentials(velmo_wstring());
}

velmo_wstring KSLocalCredentials::GetName(CredentialHandle in_handle)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetName");
    OM_uint32 minor = 0;
    gss_name_t name = GSS_C_NO_NAME;
    OM_uint32 major =
        m_wrapper->Call(&KSGSSAPIFunctions::gss_inquire_cred, &minor, static_cast<gss_cred_id_t>(in_handle),
                        &name, static_cast<OM_uint32*>(nullptr), static_cast<gss_cred_usage_t*>(nullptr),
                        static_cast<gss_OID_set*>(nullptr));
    if (KSGSSAPIWrapper::IsError(major))
    {
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "GetName", "Failed to inquire credentials for name: %s",
                           major, minor, VE_ERR_FAILED_GET_USERNAME);
    }
    return KSGSS::TakeDisplayName(m_log, *m_wrapper, CLS, name, VE_ERR_FAILED_GET_USERNAME);
}

gss_cred_id_t KSLocalCredentials::DelayAcquireCredentials(const velmo_wstring& in_principal)
{
    ENTRANCE_LOG(m_log, NS, CLS, "DelayAcquireCredentials");
    OM_uint32 major = GSS_S_COMPLETE;
    OM_uint32 minor = 0;
    gss_name_t name = GSS_C_NO_NAME;
    if (!in_principal.IsNull())
    {
        name = KSGSS::ImportName(*m_wrapper, in_principal, major, minor);
        if (KSGSSAPIWrapper::IsError(major))
        {
            KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "DelayAcquireCredentials", "Failed to import name: %s",
                               major, minor, VE_ERR_IS_ACQUIRE_CRED_FAILED);
        }
    }
    KSGSS::NameReleaser nameReleaser(*m_wrapper, name);

    gss_cred_id_t handle = GSS_C_NO_CREDENTIAL;
    major = m_wrapper->Call(&KSGSSAPIFunctions::gss_acquire_cred, &minor, name, GSS_C_INDEFINITE,
                            GSS_C_NO_OID_SET, m_isAcceptor ? GSS_C_ACCEPT : GSS_C_INITIATE, &handle,
                            static_cast<gss_OID_set*>(nullptr), static_cast<OM_uint32*>(nullptr));
    if (KSGSSAPIWrapper::IsError(major))
    {
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "DelayAcquireCredentials",
                           "Failed to acquire credentials: %s", major, minor, VE_ERR_IS_ACQUIRE_CRED_FAILED);
    }
    KSGSS::CredentialReleaser releaser(*m_wrapper, handle);
    INFO_LOG(m_log, NS, CLS, "DelayAcquireCredentials",
             "Successfully acquired credentials for current user.");

    if (!in_principal.IsNull())
    {
        m_handles.emplace(in_principal, handle);
        return releaser.Detach();
    }

    const velmo_wstring principal = GetName(handle);
    const auto known = m_handles.find(principal);
    if (known != m_handles.end())
    {
        // Already acquired by name: that handle becomes the default and the new one is released.
        m_defaultHandle = known->second;
        return m_defaultHandle;
    }
    m_handles.emplace(principal, handle);
    m_defaultHandle = releaser.Detach();
    return m_defaultHandle;
}
} // namespace Velmo::KerberosSupport
