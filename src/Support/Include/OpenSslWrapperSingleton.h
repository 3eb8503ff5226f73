#pragma once
// Lazy holder of the process's OpenSSL wrapper, created by the platform's factory on first request.

#include "Support/Include/ThreadSafeLazy.h"
#include "Support/PlatformAbstraction/OpenSslWrapper.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
class OpenSslWrapperSingleton final
    : public ThreadSafeLazy<const OpenSslWrapper, OpenSslWrapperSingleton, OpenSslWrapperDeleter,
                            Platform::OpenSSLWrapperFactory>
{
  public:
    OpenSslWrapperSingleton() = default;
    ~OpenSslWrapperSingleton() = default;

  protected:
    // A request without a factory lands here: creating the wrapper needs one.
    const OpenSslWrapper* DoCreateInstance() override { return DoCreateInstance(nullptr); }

    const OpenSslWrapper*
    DoCreateInstance(const Platform::OpenSSLWrapperFactory* in_openSSLWrapperFactory) override
    {
        VELMO_ASSERT(in_openSSLWrapperFactory);
        return in_openSSLWrapperFactory->CreateOpenSslWrapper();
    }
};
} // namespace Velmo::Support
