#pragma once
// The GSSAPI entry points of the MIT Kerberos library, resolved at run time, and the text of GSSAPI status
// codes.

#include "KerberosSupport/KSLibraryLoader.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <gssapi/gssapi.h>

#include <atomic>
#include <mutex>

#define VELMO_KS_GSSAPI_ENTRY_POINTS(X)                                                                      \
    X(gss_acquire_cred)                                                                                      \
    X(gss_release_cred)                                                                                      \
    X(gss_display_status)                                                                                    \
    X(gss_release_buffer)                                                                                    \
    X(gss_init_sec_context)                                                                                  \
    X(gss_accept_sec_context)                                                                                \
    X(gss_delete_sec_context)                                                                                \
    X(gss_import_name)                                                                                       \
    X(gss_display_name)                                                                                      \
    X(gss_release_name)                                                                                      \
    X(gss_inquire_cred)                                                                                      \
    X(gss_inquire_context)

namespace Velmo::KerberosSupport
{
struct KSGSSAPIFunctions
{
    VELMO_KS_GSSAPI_ENTRY_POINTS(VELMO_KS_ENTRY_POINT_MEMBER)

    template <class TVisit> void ForEach(TVisit&& in_visit)
    {
        VELMO_KS_GSSAPI_ENTRY_POINTS(VELMO_KS_ENTRY_POINT_VISIT)
    }
};

// Resolves its table once, on first use, from the library of its loader; a failed resolution is tried again
// on the next use. Nothing is ever cleared: the table stays valid while any thread may still call through
// it.
class KSGSSAPIWrapper
{
  public:
    // The loader is not owned and must live as long as the wrapper.
    explicit KSGSSAPIWrapper(KSLibraryLoader& in_loader);

    KSGSSAPIWrapper(const KSGSSAPIWrapper&) = delete;
    KSGSSAPIWrapper& operator=(const KSGSSAPIWrapper&) = delete;

    // Makes sure every entry point is resolved; a missing library or entry point throws "GSSAPILoadFailed"
    // naming the library.
    void CheckDelayLoad();

    // CheckDelayLoad, then the call through the table: Call(&KSGSSAPIFunctions::gss_release_name, ...).
    template <class TEntry, class... TArgs> auto Call(TEntry KSGSSAPIFunctions::*in_entry, TArgs... in_args)
    {
        CheckDelayLoad();
        return (m_functions.*in_entry)(in_args...);
    }

    // The readable text of a major and a minor status: the routine error, calling error, supplementary
    // information and mechanism information with the library's messages for each (only the non-zero ones),
    // then "Major: <major> Minor: <minor>", sections joined by "\n".
    Support::velmo_wstring GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus);

    // The GSSAPI test for failure: a routine or calling error.
    static bool IsError(OM_uint32 in_majorStatus) noexcept { return 0 != GSS_ERROR(in_majorStatus); }

  private:
    // Appends "\n" and each message of one status value to io_text.
    void AppendStatusMessages(OM_uint32 in_status, int in_statusType, std::string& io_text);

    KSLibraryLoader& m_loader;
    std::mutex m_lock;
    // Set with release order once m_functions is complete; read with acquire order.
    std::atomic<bool> m_isLoaded;
    KSGSSAPIFunctions m_functions;
};
} // namespace Velmo::KerberosSupport
