#include "Support/Security/VelmoCredentialFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
VelmoCredentialFactory::VelmoCredentialFactory(ILogger* in_log, SSPIWrapper* in_securityApi)
    : m_log(in_log), m_securityApi(in_securityApi)
{
}

AutoPtr<ICredentials> VelmoCredentialFactory::GetLocalCredentials()
{
    VELMO_THROW(SupportException((VE_ERR_NO_SECURITY_API)));
}

AutoPtr<ICredentials> VelmoCredentialFactory::GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                                          SecurityToken& out_replyToken)
{
    in_peerToken.Clear();
    out_replyToken.Clear();
    VELMO_THROW(SupportException((VE_ERR_NO_SECURITY_API)));
}
} // namespace Velmo::Support
