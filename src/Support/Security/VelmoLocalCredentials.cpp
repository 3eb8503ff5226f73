#include "Support/Security/VelmoLocalCredentials.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
namespace
{
constexpr const char* NS = "Velmo::Support";
constexpr const char* CLS = "VelmoLocalCredentials";

[[noreturn]] void ThrowNoSecurityApi()
{
    VELMO_THROW(SupportException(VE_ERR_NO_SECURITY_API));
}
} // namespace

VelmoLocalCredentials::VelmoLocalCredentials(ILogger* in_log, SSPIWrapper* in_securityApi)
    : AbstractCredentials(in_log, in_securityApi)
{
    ENTRANCE_LOG(m_log, NS, CLS, "VelmoLocalCredentials");
}

AutoPtr<ISecurityContext> VelmoLocalCredentials::GetSecurityContext(const velmo_wstring&,
                                                                    const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    ThrowNoSecurityApi();
}

AutoPtr<ISecurityContext> VelmoLocalCredentials::GetSecurityContext(const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetSecurityContext");
    ThrowNoSecurityApi();
}

velmo_wstring VelmoLocalCredentials::GetName()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetName");
    ThrowNoSecurityApi();
}

std::int32_t VelmoLocalCredentials::ExecuteAs(IExecutable& in_executable)
{
    ENTRANCE_LOG(m_log, NS, CLS, "ExecuteAs");
    return in_executable.Execute();
}

CredentialHandle VelmoLocalCredentials::GetCredentialHandle(const velmo_wstring&)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    ThrowNoSecurityApi();
}

CredentialHandle VelmoLocalCredentials::GetCredentialHandle()
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetCredentialHandle");
    ThrowNoSecurityApi();
}

velmo_wstring VelmoLocalCredentials::GetName(CredentialHandle)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetName");
    ThrowNoSecurityApi();
}
} // namespace Velmo::Support
