#include "KerberosSupport/GSSAPI/KSSecurity.h"

#include "KerberosSupport/GSSAPI/KSCredentialFactory.h"
#include "KerberosSupport/KSUtilities.h"

namespace Velmo::KerberosSupport
{
KSSecurity& KSSecurity::GetInstance()
{
    static KSSecurity* const instance = new KSSecurity(*new KSGSSAPIWrapper(KSUtilities::GetGssapiLoader()));
    return *instance;
}

KSSecurity::KSSecurity(KSGSSAPIWrapper& in_wrapper) : m_wrapper(in_wrapper) {}

Support::AutoPtr<Support::ICredentialFactory> KSSecurity::CreateCredentialFactory(Support::ILogger* in_log)
{
    return Support::AutoPtr<Support::ICredentialFactory>(new KSCredentialFactory(in_log, &m_wrapper));
}
} // namespace Velmo::KerberosSupport
