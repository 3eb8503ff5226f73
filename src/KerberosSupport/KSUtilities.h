#pragma once
// Entry points of the Kerberos support library: loading the GSSAPI library, and kinit.

#include <string>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
class KSLibraryLoader;

class KSUtilities
{
  public:
    // The handle of libgssapi_krb5.so.2. The library is loaded at most once per process, on the first
    // call; its outcome stands until the process ends. When it cannot be loaded: null, or with
    // in_throwOnFailure a SupportException "GSSAPILoadFailed" naming the library.
    static void* GetGssapiModuleHandle(bool in_throwOnFailure);

    // The process-wide loaders of libgssapi_krb5.so.2 (loaded once) and libkrb5.so.3 (loaded again on each
    // use until it loads). Kept until the library is unloaded; a library they loaded stays loaded.
    static KSLibraryLoader& GetGssapiLoader();
    static KSLibraryLoader& GetKrb5Loader();

    // Obtains a ticket-granting ticket for in_user (or the principal the mapping file names for it) from the
    // keytab (empty: the one the mapping file names, else the library's default keytab) and stores it as the
    // only ticket of the default credential cache. An empty in_mappingFile reads no mapping file. Kerberos
    // failures throw ErrorException "KSKrbError" (component 300) with the library's text.
    static void Kinit(Support::ILogger* in_log, const std::string& in_mappingFile, const std::string& in_user,
                      const std::string& in_keytab, bool in_forwardable);

    // The same from a password, for the principal as given.
    static void Kinit(Support::ILogger* in_log, const std::string& in_userPrincipal, const char* in_password,
                      bool in_forwardable);
};
} // namespace Velmo::KerberosSupport
