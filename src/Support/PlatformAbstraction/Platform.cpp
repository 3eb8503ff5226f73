#include "Support/PlatformAbstraction/Platform.h"

#include "Support/Include/OpenSslWrapperSingleton.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"
#include "Tools/sock.h"

#include <unicode/locid.h>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace Velmo::Support
{
namespace
{
// Guards s_initCount, s_platform and the lazy ODBC string converter. Not re-entrant.
std::mutex s_platformMutex;
std::atomic<int> s_initCount{0};
std::atomic<Platform*> s_platform{nullptr};
std::atomic<bool> s_logToStdErr{false};
} // namespace

Platform::OpenSSLWrapperFactory::~OpenSSLWrapperFactory() = default;

Platform::Platform(std::int32_t in_driverType)
    : m_wideStringConverter(new WideStringConverter()),
      m_streamConverterFactory(new WideStreamConverterFactory(true)),
      m_defaultLocaleName(velmo_wstring::FromUTF8(icu::Locale::getDefault().getName())),
      m_openSslWrapper(new OpenSslWrapperSingleton()), m_driverType(in_driverType)
{
}

Platform::~Platform() = default;

Platform* Platform::InitializePlatform(bool in_logToStdErr, std::int32_t in_driverType)
{
    if (in_logToStdErr)
    {
        std::fprintf(stderr, "Entering Velmo::Platform::InitializePlatform(true) with s_initCount ==%d.\n",
                     s_initCount.load(std::memory_order_relaxed));
    }

    std::lock_guard<std::mutex> lock(s_platformMutex);
    if (0 < s_initCount.load(std::memory_order_relaxed))
    {
        if (in_logToStdErr)
        {
            VELMO_ASSERT(s_platform);
            s_logToStdErr.store(true);
        }
    }
    else
    {
        VELMO_ASSERT(!s_platform);
        Platform* platform = new Platform(in_driverType);
        s_logToStdErr.store(in_logToStdErr);
        try
        {
            sock_init();
        }
        catch (...)
        {
            delete platform;
            throw;
        }
        s_platform.store(platform);
        // From here on every conversion of velmo_wstring goes through the pooled converter.
        WStringConverterRegistry::SetStdErrLogger(&Platform::LogToStdErr);
        WStringConverterRegistry::SetConverter(platform->m_wideStringConverter.Get());
    }
    s_initCount.fetch_add(1, std::memory_order_relaxed);
    return s_platform.load();
}

void Platform::UninitializePlatform()
{
    if (s_logToStdErr.load())
    {
        std::fprintf(stderr, "Entering Velmo::Platform::UninitializePlatform() with s_initCount ==%d.\n",
                     s_initCount.load(std::memory_order_relaxed));
    }

    std::lock_guard<std::mutex> lock(s_platformMutex);
    VELMO_ASSERT(s_initCount);
    VELMO_ASSERT(s_platform);
    if (0 == s_initCount.fetch_sub(1, std::memory_order_relaxed) - 1)
    {
        sock_exit();
        WStringConverterRegistry::SetConverter(nullptr);
        WStringConverterRegistry::SetStdErrLogger(nullptr);
        Platform* platform = s_platform.exchange(nullptr);
        delete platform;
    }
}

Platform* Platform::GetPlatform() noexcept
{
    return s_platform.load(std::memory_order_acquire);
}

void Platform::AddDriverType(std::int32_t in_type)
{
    if (DRIVER_TYPE_SERVER == m_driverType)
    {
        if (DRIVER_TYPE_SERVER != in_type)
            VELMO_FATAL("Platform DriverType is already set to SERVER");
    }
    else if (0 != (in_type & DRIVER_TYPE_SERVER))
    {
        VELMO_FATAL("Platform DriverType::SERVER can't be combined with other driver types.");
    }
    m_driverType |= in_type;
}

bool Platform::HasDriverType(std::int32_t in_type) const noexcept
{
    return in_type == (m_driverType & in_type);
}

ODBCStringConverter* Platform::GetODBCStringConverter()
{
    // Every string answer asks for it: after the first call a load, no lock.
    if (ODBCStringConverter* converter = m_odbcStringConverterPointer.load(std::memory_order_acquire))
        return converter;
    std::lock_guard<std::mutex> lock(s_platformMutex);
    if (m_odbcStringConverter.IsNull())
    {
        m_odbcStringConverter.Reset(new ODBCStringConverter());
        m_odbcStringConverterPointer.store(m_odbcStringConverter.Get(), std::memory_order_release);
    }
    return m_odbcStringConverter.Get();
}

const OpenSslWrapper* Platform::GetOpenSslWrapper(const OpenSSLWrapperFactory* in_factory)
{
    return m_openSslWrapper->GetInstance(in_factory);
}

void Platform::LogToStdErr(const std::string& in_message)
{
    VELMO_TRACE(1, "%s", in_message.c_str());
    if (s_logToStdErr.load())
    {
        std::fputs(in_message.c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

bool Platform::SetLogToStdErr(bool in_logToStdErr) noexcept
{
    return s_logToStdErr.exchange(in_logToStdErr);
}

bool Platform::GetLogToStdErr() noexcept
{
    return s_logToStdErr.load();
}

velmo_wstring Platform::GetCurrentUserName()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>((suggested > 0) ? suggested : 1024));
    passwd entry;
    passwd* result = nullptr;
    int error;
    while (ERANGE == (error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result)))
    {
        if (buffer.size() >= (1u << 20))
            break;
        buffer.resize(buffer.size() * 2);
    }
    if ((0 != error) || (nullptr == result))
    {
        // No entry for the user is not an errno failure of its own.
        const std::string text = GetErrorText((0 != error) ? error : ENOENT).GetAsUTF8();
        VELMO_TRACE(1, "Failed to retrieve username (Error: %s); using empty string instead", text.c_str());
        return velmo_wstring::GetEmptyString();
    }
    return velmo_wstring::FromUTF8(result->pw_name);
}

velmo_wstring Platform::GetProcessExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return velmo_wstring::GetEmptyString();
        if (static_cast<std::size_t>(length) < buffer.size())
            return velmo_wstring::FromUTF8(buffer.data(), static_cast<std::int32_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

velmo_wstring Platform::GetProcessIdString()
{
    return velmo_wstring::FromUTF8(std::to_string(getpid()).c_str());
}

velmo_wstring Platform::GetLocaleLanguage()
{
    return velmo_wstring::FromUTF8(icu::Locale::getDefault().getLanguage());
}
} // namespace Velmo::Support
