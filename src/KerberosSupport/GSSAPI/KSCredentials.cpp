#include "KerberosSupport/GSSAPI/KSCredentials.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <cstring>

namespace Velmo::KerberosSupport::KSGSS
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
}

velmo_wstring DisplayName(KSGSSAPIWrapper& in_wrapper, gss_name_t in_name, OM_uint32& out_major,
                          OM_uint32& out_minor)
{
    gss_buffer_desc text = GSS_C_EMPTY_BUFFER;
    out_major = in_wrapper.Call(&KSGSSAPIFunctions::gss_display_name, &out_minor, in_name, &text,
                                static_cast<gss_OID*>(nullptr));
    if (KSGSSAPIWrapper::IsError(out_major))
        return velmo_wstring();
    BufferReleaser releaser(in_wrapper, text);
    return velmo_wstring(text.value, VELMO_NUMERIC_CAST(std::int32_t, text.length), ENC_LATIN1);
}

gss_name_t ImportName(KSGSSAPIWrapper& in_wrapper, const velmo_wstring& in_name, OM_uint32& out_major,
                      OM_uint32& out_minor)
{
    std::string text = in_name.GetAsAnsiString();
    gss_buffer_desc buffer{text.size(), text.data()};
    gss_name_t name = GSS_C_NO_NAME;
    out_major =
        in_wrapper.Call(&KSGSSAPIFunctions::gss_import_name, &out_minor, &buffer, GSS_C_NO_OID, &name);
    return KSGSSAPIWrapper::IsError(out_major) ? GSS_C_NO_NAME : name;
}

SecurityToken CopyToken(const gss_buffer_desc& in_buffer)
{
    if ((0 == in_buffer.length) || (nullptr == in_buffer.value))
        return SecurityToken();
    SecurityToken token(VELMO_NUMERIC_CAST(std::uint32_t, in_buffer.length));
    std::memcpy(token.Get(), in_buffer.value, in_buffer.length);
    return token;
}

velmo_wstring TakeDisplayName(ILogger* in_log, KSGSSAPIWrapper& in_wrapper, const char* in_className,
                              gss_name_t in_name, SupportErrorType in_error)
{
    NameReleaser releaser(in_wrapper, in_name);
    OM_uint32 major = GSS_S_COMPLETE;
    OM_uint32 minor = 0;
    velmo_wstring result = DisplayName(in_wrapper, in_name, major, minor);
    if (KSGSSAPIWrapper::IsError(major))
        ThrowStatus(in_log, in_wrapper, in_className, "GetName", "Failed to get display name: %s", major,
                    minor, in_error);
    return result;
}

void ThrowStatus(ILogger* in_log, KSGSSAPIWrapper& in_wrapper, const char* in_className,
                 const char* in_functionName, const char* in_logFormat, OM_uint32 in_major,
                 OM_uint32 in_minor, SupportErrorType in_error)
{
    const velmo_wstring statusText = in_wrapper.GetErrorMessage(in_major, in_minor);
    ERROR_LOG(in_log, NS, in_className, in_functionName, in_logFormat, statusText.GetAsAnsiString().c_str());
    VELMO_THROW(SupportException(in_error, {LocalizableString(statusText)}));
}
} // namespace Velmo::KerberosSupport::KSGSS
