#include "KerberosSupport/KSKrb5API.h"

#include "KerberosSupport/KSUtilities.h"

namespace Velmo::KerberosSupport
{
KSKrb5API::KSKrb5API(KSLibraryLoader& in_loader) : m_loader(in_loader), m_isLoaded(false) {}

KSKrb5API& KSKrb5API::GetInstance()
{
    // Never destroyed: another thread may be inside a krb5 call while the process exits.
    static KSKrb5API* const instance = new KSKrb5API(KSUtilities::GetKrb5Loader());
    return *instance;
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
