#pragma once
// Obtaining a ticket-granting ticket into the default credential cache, as kinit does: from a keytab or from
// a password, through the krb5 entry points loaded at run time.

#include "KerberosSupport/KSKrb5API.h"

#include <string>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
// Kinit calls of the whole process run one at a time (one process-wide lock, taken before the krb5 lock).
class KSKinitSupport
{
  public:
    // The table is not owned and must outlive this object.
    KSKinitSupport(Support::ILogger* in_log, KSKrb5API& in_krb5);

    KSKinitSupport(const KSKinitSupport&) = delete;
    KSKinitSupport& operator=(const KSKinitSupport&) = delete;

    // The process-wide object over KSKrb5API::GetInstance, made on first use and kept until the library is
    // unloaded (see Support::LibraryStatic).
    static KSKinitSupport& GetInstance(Support::ILogger* in_log);

    // Keytab form. The principal is the one the mapping file gives for in_user (when in_mappingFile is not
    // empty and names one), else in_user. The keytab is in_keytab, replaced by the one the mapping file
    // gives; when still empty, the library's default keytab (KRB5_KTNAME, else its profile). The ticket
    // lives 24 hours and is forwardable when asked. The default credential cache is emptied and then holds
    // this ticket. Kerberos failures throw ErrorException "KSKrbError" (component 300) with the library's
    // text; a missing library throws "GSSAPILoadFailed"; a mapping file that cannot be read throws the file
    // error.
    void Kinit(Support::ILogger* in_log, const std::string& in_mappingFile, const std::string& in_user,
               const std::string& in_keytab, bool in_forwardable);

    // Password form, for the principal as given.
    void Kinit(Support::ILogger* in_log, const std::string& in_userPrincipal, const char* in_password,
               bool in_forwardable);

    // Fills principal and keytab from the JSON mapping file where its member named in_user has them (members
    // "principal", and "keytab" or else "keytabfile"; empty values are ignored). Text after the last "}"
    // is ignored. A parse error, a missing user or an entry of the wrong shape changes nothing and is logged
    // at info level.
    static void LookupKinitInfo(const std::string& in_mappingFile, const std::string& in_user,
                                std::string& io_principal, std::string& io_keytab, Support::ILogger* in_log);

    // The name of the library's default keytab, however long.
    void GetDefaultKeytab(Support::ILogger* in_log, krb5_context in_context, std::string& out_keytab);

    // False for 0. Otherwise true, with out_message holding the prefix (may be null) and the library's text
    // for the code, which has been logged at error level.
    bool CheckAndLogKrbError(Support::ILogger* in_log, krb5_error_code in_code, krb5_context in_context,
                             std::string& out_message, const char* in_prefix = nullptr);

    // Returns for 0, else throws ErrorException "KSKrbError" (component 300) with the prefixed text.
    void CheckAndThrowKrbError(Support::ILogger* in_log, krb5_error_code in_code, krb5_context in_context,
                               const char* in_prefix = nullptr);

    KSKrb5API& GetKrb5API() noexcept { return m_krb5; }

  private:
    // Options, the ticket from in_getCredentials, and the default cache re-initialised with it.
    template <class TGetCredentials>
    void ObtainAndStoreTicket(Support::ILogger* in_log, krb5_context in_context, krb5_principal in_principal,
                              bool in_forwardable, TGetCredentials&& in_getCredentials);

    KSKrb5API& m_krb5;
};
} // namespace Velmo::KerberosSupport
