#pragma once
// The process's handle on OpenSSL 3: made once through the platform, it starts the library and answers what
// TLS code needs to report about it.

#include <string>

namespace Velmo::Support
{
class OpenSslWrapper
{
  public:
    // Starts libssl and libcrypto (error strings included); throws std::runtime_error when that fails.
    OpenSslWrapper();
    virtual ~OpenSslWrapper();

    OpenSslWrapper(const OpenSslWrapper&) = delete;
    OpenSslWrapper& operator=(const OpenSslWrapper&) = delete;

    // "OpenSSL 3.x.y  <date>".
    std::string GetVersionText() const;
    unsigned long GetVersionNumber() const noexcept;

    // The texts of the errors queued on this thread, oldest first, separated by "; " (the queue is emptied);
    // empty when none is queued.
    std::string TakeErrorText() const;
};

// Release policy of the platform's wrapper holder.
struct OpenSslWrapperDeleter
{
    static void Deallocate(const OpenSslWrapper* in_wrapper) noexcept { delete in_wrapper; }
};
} // namespace Velmo::Support
