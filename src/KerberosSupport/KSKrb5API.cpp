#include "KerberosSupport/KSKrb5API.h"

#include "KerberosSupport/KSUtilities.h"
#include "Support/LibraryStatic.h"

namespace Velmo::KerberosSupport
{
KSKrb5API::KSKrb5API(KSLibraryLoader& in_loader) : m_loader(in_loader), m_isLoaded(false) {}

KSKrb5API& KSKrb5API::GetInstance()
{
    // Kept until the unload: another thread may be inside a krb5 call while the process exits.
    static constinit Support::LibraryStatic<KSKrb5API> s_instance(
        [] { return new KSKrb5API(KSUtilities::GetKrb5Loader()); });
    return s_instance.Get();
}

void KSKrb5API::CheckDelayLoad()
{
    if (m_isLoaded)
        return;
    void* const handle = m_loader.GetModuleHandle(nullptr, true);
    m_loader.ResolveTable(handle, nullptr, m_functions);
    m_isLoaded = true;
}
} // namespace Velmo::KerberosSupport
