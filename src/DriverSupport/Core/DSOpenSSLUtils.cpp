#include "DriverSupport/Core/DSOpenSSLUtils.h"

#include "DriverSupport/Core/DSErrors.h"
#include "Tools/Trace.h"

#include <openssl/err.h>

namespace Velmo::DriverSupport
{
CipherContextPtr NewCipherContext()
{
    CipherContextPtr context(EVP_CIPHER_CTX_new());
    if (!context)
        VELMO_THROW(DSError("DSOpenSSLOutofMemory", {Support::velmo_wstring("EVP_CIPHER_CTX")}));
    return context;
}

std::string TakeOpenSslErrorText()
{
    const unsigned long error = ERR_get_error();
    if (0 == error)
        return std::string();
    char text[256];
    ERR_error_string_n(error, text, sizeof(text));
    return text;
}

Support::ErrorException OpenSslCallError(const char* in_callText)
{
    return DSError("DSOpenSSLError", {Support::velmo_wstring(in_callText),
                                      Support::velmo_wstring::FromUTF8(TakeOpenSslErrorText().c_str())});
}
} // namespace Velmo::DriverSupport
