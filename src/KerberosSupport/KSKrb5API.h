#pragma once
// The krb5 entry points of the MIT Kerberos library that kinit needs, resolved at run time.

#include "KerberosSupport/KSLibraryLoader.h"

#include <krb5.h>

#include <mutex>

// In the order they are resolved; krb5_cc_get_principal is required although nothing calls it.
#define VELMO_KS_KRB5_ENTRY_POINTS(X)                                                                        \
    X(krb5_cc_close)                                                                                         \
    X(krb5_cc_default)                                                                                       \
    X(krb5_cc_initialize)                                                                                    \
    X(krb5_cc_store_cred)                                                                                    \
    X(krb5_free_context)                                                                                     \
    X(krb5_free_cred_contents)                                                                               \
    X(krb5_free_error_message)                                                                               \
    X(krb5_free_principal)                                                                                   \
    X(krb5_get_error_message)                                                                                \
    X(krb5_get_init_creds_keytab)                                                                            \
    X(krb5_get_init_creds_password)                                                                          \
    X(krb5_get_init_creds_opt_alloc)                                                                         \
    X(krb5_get_init_creds_opt_free)                                                                          \
    X(krb5_get_init_creds_opt_set_forwardable)                                                               \
    X(krb5_get_init_creds_opt_set_tkt_life)                                                                  \
    X(krb5_init_context)                                                                                     \
    X(krb5_kt_default_name)                                                                                  \
    X(krb5_kt_close)                                                                                         \
    X(krb5_kt_resolve)                                                                                       \
    X(krb5_parse_name)                                                                                       \
    X(krb5_cc_get_principal)

namespace Velmo::KerberosSupport
{
struct KSKrb5Functions
{
    VELMO_KS_KRB5_ENTRY_POINTS(VELMO_KS_ENTRY_POINT_MEMBER)

    template <class TVisit> void ForEach(TVisit&& in_visit)
    {
        VELMO_KS_KRB5_ENTRY_POINTS(VELMO_KS_ENTRY_POINT_VISIT)
    }
};

// Every call into the library, its loading included, runs under the one lock of the object, so no two krb5
// calls run at once. Until the table is complete every call loads the library again; a loaded library is
// never freed, and nothing is cleared at exit.
class KSKrb5API
{
  public:
    // The loader is not owned and must live as long as this object.
    explicit KSKrb5API(KSLibraryLoader& in_loader);

    KSKrb5API(const KSKrb5API&) = delete;
    KSKrb5API& operator=(const KSKrb5API&) = delete;

    // The process-wide table over libkrb5.so.3, made on first use and kept until the library is unloaded.
    static KSKrb5API& GetInstance();

    // Under the lock: makes sure every entry point is resolved (a missing library or entry point throws
    // "GSSAPILoadFailed" naming the library), then calls through the table:
    // Call(&KSKrb5Functions::krb5_parse_name, ...).
    template <class TEntry, class... TArgs> auto Call(TEntry KSKrb5Functions::*in_entry, TArgs... in_args)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        CheckDelayLoad();
        return (m_functions.*in_entry)(in_args...);
    }

  private:
    // The caller holds m_lock.
    void CheckDelayLoad();

    KSLibraryLoader& m_loader;
    std::mutex m_lock;
    bool m_isLoaded;
    KSKrb5Functions m_functions;
};
} // namespace Velmo::KerberosSupport
