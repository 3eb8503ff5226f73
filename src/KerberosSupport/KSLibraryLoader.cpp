#include "KerberosSupport/KSLibraryLoader.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <dlfcn.h>

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSLibraryLoader";

std::string LastDlError()
{
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}
} // namespace

KSLibraryLoader::KSLibraryLoader(std::string in_fileName, bool in_retryAfterFailure)
    : m_fileName(std::move(in_fileName)), m_retryAfterFailure(in_retryAfterFailure), m_isLoadAttempted(false),
      m_handle(nullptr)
{
}

void* KSLibraryLoader::GetModuleHandle(ILogger* in_log, bool in_throwOnFailure)
{
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if ((nullptr == m_handle) && (!m_isLoadAttempted || m_retryAfterFailure))
        {
            m_isLoadAttempted = true;
            m_handle = ::dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (nullptr == m_handle)
            {
                const std::string reason = LastDlError();
                ERROR_LOG(in_log, NS, CLS, "GetModuleHandle", "Failed to load %s: %s", m_fileName.c_str(),
                          reason.c_str());
            }
        }
        handle = m_handle;
    }
    if ((nullptr == handle) && in_throwOnFailure)
        ThrowLoadFailed();
    return handle;
}

void KSLibraryLoader::ThrowLoadFailed() const
{
    VELMO_THROW(
        SupportException(VE_ERR_GSSAPI_DELAY_LOAD_FAILED, {LocalizableString(velmo_wstring(m_fileName))}));
}

void* KSLibraryLoader::ResolveSymbol(void* in_handle, const char* in_name, ILogger* in_log) const
{
    ::dlerror();
    void* address = ::dlsym(in_handle, in_name);
    if (nullptr == address)
    {
        const std::string reason = LastDlError();
        ERROR_LOG(in_log, NS, CLS, "ResolveSymbol", "Failed to find %s in %s: %s", in_name,
                  m_fileName.c_str(), reason.c_str());
        ThrowLoadFailed();
    }
    return address;
}
} // namespace Velmo::KerberosSupport
