#include "Support/PlatformAbstraction/OpenSslWrapper.h"

#include "Tools/Trace.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <stdexcept>

namespace Velmo::Support
{
OpenSslWrapper::OpenSslWrapper()
{
    if (1 != OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr))
        VELMO_THROW(std::runtime_error("OPENSSL_init_ssl() failed: " + TakeErrorText()));
}

// OpenSSL 3 cleans up at process exit by itself; stopping it earlier would break other users in the process.
OpenSslWrapper::~OpenSslWrapper() = default;

std::string OpenSslWrapper::GetVersionText() const
{
    return OpenSSL_version(OPENSSL_VERSION);
}

unsigned long OpenSslWrapper::GetVersionNumber() const noexcept
{
    return OpenSSL_version_num();
}

std::string OpenSslWrapper::TakeErrorText() const
{
    std::string text;
    char line[256];
    for (unsigned long error = ERR_get_error(); 0 != error; error = ERR_get_error())
    {
        ERR_error_string_n(error, line, sizeof(line));
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}
} // namespace Velmo::Support
