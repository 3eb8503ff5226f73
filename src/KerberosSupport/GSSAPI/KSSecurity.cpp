#include "KerberosSupport/GSSAPI/KSSecurity.h"

#include "KerberosSupport/GSSAPI/KSCredentialFactory.h"
#include "KerberosSupport/KSUtilities.h"
#include "Support/LibraryStatic.h"

namespace Velmo::KerberosSupport
{
KSSecurity& KSSecurity::GetInstance()
{
    // The wrapper is made first, so it is released after the security object that refers to it.
    static constinit Support::LibraryStatic<KSGSSAPIWrapper> s_wrapper(
        [] { return new KSGSSAPIWrapper(KSUtilities::GetGssapiLoader()); });
    static constinit Support::LibraryStatic<KSSecurity> s_instance(
        [] { return new KSSecurity(s_wrapper.Get()); });
    return s_instance.Get();
}

KSSecurity::KSSecurity(KSGSSAPIWrapper& in_wrapper) : m_wrapper(in_wrapper) {}

Support::AutoPtr<Support::ICredentialFactory> KSSecurity::CreateCredentialFactory(Support::ILogger* in_log)
{
    return Support::AutoPtr<Support::ICredentialFactory>(new KSCredentialFactory(in_log, &m_wrapper));
}
} // namespace Velmo::KerberosSupport
