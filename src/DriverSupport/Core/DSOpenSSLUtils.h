#pragma once
// Small pieces shared by the code that calls OpenSSL's cipher interface: an owned cipher context and the
// driver-support errors of failed calls.

#include "Support/Exceptions/ErrorException.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace Velmo::DriverSupport
{
struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* in_context) const noexcept { EVP_CIPHER_CTX_free(in_context); }
};
using CipherContextPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// A new cipher context; throws "DSOpenSSLOutofMemory" ("EVP_CIPHER_CTX") when OpenSSL can't make one.
CipherContextPtr NewCipherContext();

// The text of the oldest error OpenSSL queued on this thread (ERR_error_string_n), empty when none.
std::string TakeOpenSslErrorText();

// "DSOpenSSLError" with the failed call's text and TakeOpenSslErrorText.
Support::ErrorException OpenSslCallError(const char* in_callText);
} // namespace Velmo::DriverSupport
