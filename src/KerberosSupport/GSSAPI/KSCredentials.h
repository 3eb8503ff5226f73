#pragma once
// What the GSSAPI credentials classes share: the logger, the entry-point table and the handle slots.

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/SecurityToken.h"

#include <utility>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
class KSCredentials : public Support::ICredentials
{
  public:
    // Neither pointer is owned; the logger may be null.
    KSCredentials(Support::ILogger* in_log, KSGSSAPIWrapper* in_wrapper)
        : m_log(in_log), m_wrapper(in_wrapper)
    {
    }

    // A gss_cred_id_t that the credentials keep owning.
    virtual Support::CredentialHandle
    GetCredentialHandle(const Support::velmo_wstring& in_userPrincipalName) = 0;
    virtual Support::CredentialHandle GetCredentialHandle() = 0;

  protected:
    Support::ILogger* m_log;
    KSGSSAPIWrapper* m_wrapper;
};

// Helpers of the GSSAPI classes.
namespace KSGSS
{
// The name's display text, its bytes read as ISO-8859-1. Releases nothing.
Support::velmo_wstring DisplayName(KSGSSAPIWrapper& in_wrapper, gss_name_t in_name, OM_uint32& out_major,
                                   OM_uint32& out_minor);

// Imports a principal or service name given as text in the application encoding (the mechanism's default
// name type). GSS_C_NO_NAME on failure, with the statuses set.
gss_name_t ImportName(KSGSSAPIWrapper& in_wrapper, const Support::velmo_wstring& in_name,
                      OM_uint32& out_major, OM_uint32& out_minor);

// A copy of a library output buffer as a token (its length through the checked cast); empty for none.
Support::SecurityToken CopyToken(const gss_buffer_desc& in_buffer);

// Hands a library object to its release entry point at the end of a scope, unless Detach took it back.
// Failures of the release are only traced.
template <class TObject, auto TRelease> class ScopedRelease
{
  public:
    ScopedRelease(KSGSSAPIWrapper& in_wrapper, TObject& in_object)
        : m_wrapper(in_wrapper), m_object(in_object)
    {
    }
    ~ScopedRelease()
    {
        if (IsEmpty(m_object))
            return;
        OM_uint32 minor = 0;
        try
        {
            m_wrapper.Call(TRelease, &minor, &m_object);
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
    }
    ScopedRelease(const ScopedRelease&) = delete;
    ScopedRelease& operator=(const ScopedRelease&) = delete;

    TObject Detach() noexcept { return std::exchange(m_object, TObject{}); }

  private:
    static bool IsEmpty(const gss_buffer_desc& in_buffer) noexcept { return nullptr == in_buffer.value; }
    template <class THandle> static bool IsEmpty(THandle* in_handle) noexcept { return nullptr == in_handle; }

    KSGSSAPIWrapper& m_wrapper;
    TObject& m_object;
};

using BufferReleaser = ScopedRelease<gss_buffer_desc, &KSGSSAPIFunctions::gss_release_buffer>;
using NameReleaser = ScopedRelease<gss_name_t, &KSGSSAPIFunctions::gss_release_name>;
using CredentialReleaser = ScopedRelease<gss_cred_id_t, &KSGSSAPIFunctions::gss_release_cred>;

// The display text of a name that the caller got from the library, which is then released; a failure is
// logged ("Failed to get display name: %s") and throws in_error with the library's text.
Support::velmo_wstring TakeDisplayName(Support::ILogger* in_log, KSGSSAPIWrapper& in_wrapper,
                                       const char* in_className, gss_name_t in_name,
                                       Support::SupportErrorType in_error);

// Logs "<in_logFormat>" with the status text at error level and throws the SupportException of in_error
// with the status text as its parameter.
[[noreturn]] void ThrowStatus(Support::ILogger* in_log, KSGSSAPIWrapper& in_wrapper, const char* in_className,
                              const char* in_functionName, const char* in_logFormat, OM_uint32 in_major,
                              OM_uint32 in_minor, Support::SupportErrorType in_error);
} // namespace KSGSS
} // namespace Velmo::KerberosSupport
