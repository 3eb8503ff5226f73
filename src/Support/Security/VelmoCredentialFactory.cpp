#include "Support/Security/VelmoCredentialFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Support/Security/VelmoLocalCredentials.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
VelmoCredentialFactory::VelmoCredentialFactory(ILogger* in_log, SSPIWrapper* in_securityApi)
    : m_log(in_log), m_securityApi(in_securityApi)
{
    ENTRANCE_LOG(m_log, "Velmo::Support", "VelmoCredentialFactory", "VelmoCredentialFactory");
}

AutoPtr<ICredentials> VelmoCredentialFactory::GetLocalCredentials()
{
    ENTRANCE_LOG(m_log, "Velmo::Support", "VelmoCredentialFactory", "GetLocalCredentials");
    return AutoPtr<ICredentials>(new VelmoLocalCredentials(m_log, m_securityApi));
}

AutoPtr<ICredentials> VelmoCredentialFactory::GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                                          SecurityToken& out_replyToken)
{
    ENTRANCE_LOG(m_log, "Velmo::Support", "VelmoCredentialFactory", "GetAuthenticatedCredentials");
    in_peerToken.Clear();
    out_replyToken.Clear();
    VELMO_THROW(SupportException((VE_ERR_NO_SECURITY_API)));
}
} // namespace Velmo::Support
