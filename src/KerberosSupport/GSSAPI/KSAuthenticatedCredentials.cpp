#include "KerberosSupport/GSSAPI/KSAuthenticatedCredentials.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Logging.h"

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSAuthenticatedCredentials";
} // namespace

KSAuthenticatedCredentials::KSAuthenticatedCredentials(ILogger* in_log, KSGSSAPIWrapper* in_wrapper,
                                                       gss_ctx_id_t in_context)
    : KSCredentials(in_log, in_wrapper), m_context(in_context)
{
    ENTRANCE_LOG(m_log, NS, CLS, "KSAuthenticatedCredentials");
}

KSAuthenticatedCredentials::~KSAuthenticatedCredentials()
{
    OM_uint32 minor = 0;
    try
    {
        m_wrapper->Call(&KSGSSAPIFunctions::gss_delete_sec_context, &minor, &m_context, GSS_C_NO_BUFFER);
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, NS, CLS, "~KSAuthenticatedCredentials");
    }
}

AutoPtr<ISecurityContext> KSAuthenticatedCredentials::GetSecurityContext(const velmo_wstring&,
                                                                         const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    VELMO_THROW_INVALID_OPR("KSAuthenticatedCredentials::GetSecurityContext");
}

AutoPtr<ISecurityContext> KSAuthenticatedCredentials::GetSecurityContext(const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    VELMO_THROW_INVALID_OPR("KSAuthenticatedCredentials::GetSecurityContext");
}

std::int32_t KSAuthenticatedCredentials::ExecuteAs(IExecutable&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "ExecuteAs");
    VELMO_THROW_INVALID_OPR("KSAuthenticatedCredentials::ExecuteAs");
}

CredentialHandle KSAuthenticatedCredentials::GetCredentialHandle(const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    VELMO_THROW_INVALID_OPR("KSAuthenticatedCredentials::GetCredentialHandle");
}

CredentialHandle KSAuthenticatedCredentials::GetCredentialHandle()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    VELMO_THROW_INVALID_OPR("KSAuthenticatedCredentials::GetCredentialHandle");
}

velmo_wstring KSAuthenticatedCredentials::GetName()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetName");
    OM_uint32 minor = 0;
    gss_name_t name = GSS_C_NO_NAME;
    OM_uint32 major = m_wrapper->Call(&KSGSSAPIFunctions::gss_inquire_context, &minor, m_context, &name,
                                      static_cast<gss_name_t*>(nullptr), static_cast<OM_uint32*>(nullptr),
                                      static_cast<gss_OID*>(nullptr), static_cast<OM_uint32*>(nullptr),
                                      static_cast<int*>(nullptr), static_cast<int*>(nullptr));
    if (KSGSSAPIWrapper::IsError(major))
    {
        KSGSS::ThrowStatus(m_log, *m_wrapper, CLS, "GetName", "Failed to inquire context for name: %s", major,
                           minor, VE_ERR_IS_ACQUIRE_CRED_FAILED);
    }
    return KSGSS::TakeDisplayName(m_log, *m_wrapper, CLS, name, VE_ERR_IS_ACQUIRE_CRED_FAILED);
}
} // namespace Velmo::KerberosSupport
