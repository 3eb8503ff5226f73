#include "KerberosSupport/KSUtilities.h"

#include "KerberosSupport/KSKinitSupport.h"
#include "KerberosSupport/KSLibraryLoader.h"
#include "Support/LibraryStatic.h"
#include "Support/Logging.h"
#include "Support/Security/KerberosLibraryNames.h"

namespace Velmo::KerberosSupport
{
namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSUtilities";
} // namespace

KSLibraryLoader& KSUtilities::GetGssapiLoader()
{
    static constinit Support::LibraryStatic<KSLibraryLoader> s_loader(
        [] { return new KSLibraryLoader(Support::GSSAPI_LIBRARY_NAME, false); });
    return s_loader.Get();
}

KSLibraryLoader& KSUtilities::GetKrb5Loader()
{
    static constinit Support::LibraryStatic<KSLibraryLoader> s_loader(
        [] { return new KSLibraryLoader(Support::KRB5_LIBRARY_NAME, true); });
    return s_loader.Get();
}

void* KSUtilities::GetGssapiModuleHandle(bool in_throwOnFailure)
{
    return GetGssapiLoader().GetModuleHandle(nullptr, in_throwOnFailure);
}

void KSUtilities::Kinit(Support::ILogger* in_log, const std::string& in_mappingFile,
                        const std::string& in_user, const std::string& in_keytab, bool in_forwardable)
{
    ENTRANCE_LOG(in_log, NS, CLS, "Kinit");
    KSKinitSupport::GetInstance(in_log).Kinit(in_log, in_mappingFile, in_user, in_keytab, in_forwardable);
}

void KSUtilities::Kinit(Support::ILogger* in_log, const std::string& in_userPrincipal,
                        const char* in_password, bool in_forwardable)
{
    ENTRANCE_LOG(in_log, NS, CLS, "Kinit");
    KSKinitSupport::GetInstance(in_log).Kinit(in_log, in_userPrincipal, in_password, in_forwardable);
}
} // namespace Velmo::KerberosSupport
