#pragma once
// What the GSSAPI credentials classes share: the logger, the entry-point table and the handle slots.

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/SecurityToken.h"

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

// Releases a library output buffer at the end of a scope.
class BufferReleaser
{
  public:
    BufferReleaser(KSGSSAPIWrapper& in_wrapper, gss_buffer_desc& in_buffer)
        : m_wrapper(in_wrapper), m_buffer(in_buffer)
    {
    }
    ~BufferReleaser();
    BufferReleaser(const BufferReleaser&) = delete;
    BufferReleaser& operator=(const BufferReleaser&) = delete;

  private:
    KSGSSAPIWrapper& m_wrapper;
    gss_buffer_desc& m_buffer;
};

// Releases a name at the end of a scope.
class NameReleaser
{
  public:
    NameReleaser(KSGSSAPIWrapper& in_wrapper, gss_name_t& in_name) : m_wrapper(in_wrapper), m_name(in_name) {}
    ~NameReleaser();
    NameReleaser(const NameReleaser&) = delete;
    NameReleaser& operator=(const NameReleaser&) = delete;

  private:
    KSGSSAPIWrapper& m_wrapper;
    gss_name_t& m_name;
};

// Logs "<in_logFormat>" with the status text at error level and throws the SupportException of in_error
// with the status text as its parameter.
[[noreturn]] void ThrowStatus(Support::ILogger* in_log, KSGSSAPIWrapper& in_wrapper, const char* in_className,
                              const char* in_functionName, const char* in_logFormat, OM_uint32 in_major,
                              OM_uint32 in_minor, Support::SupportErrorType in_error);
} // namespace KSGSS
} // namespace Velmo::KerberosSupport
