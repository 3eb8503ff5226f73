#pragma once
// The process-wide base of the Support library: a counted start and stop that creates the string converters,
// records ICU's default locale, holds the OpenSSL wrapper and the driver type and starts the socket layer.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
class ODBCStringConverter;
class OpenSslWrapper;
class OpenSslWrapperSingleton;
class WideStreamConverterFactory;
class WideStringConverter;

// Start values of the driver-manager characteristics record.
inline constexpr const char PLATFORM_OS_NAME[] = "Linux";
inline constexpr const char PLATFORM_UNKNOWN[] = "Unknown";

class Platform
{
  public:
    // Driver type bits; the server type cannot be combined with any other.
    static constexpr std::int32_t DRIVER_TYPE_SERVER = 1;

    // Makes the OpenSSL wrapper on its first request.
    class OpenSSLWrapperFactory
    {
      public:
        virtual ~OpenSSLWrapperFactory();
        virtual const OpenSslWrapper* CreateOpenSslWrapper() const = 0;
    };

    // The first call creates the platform; every call counts. With in_logToStdErr set, also turns the copy of
    // start-up messages to standard error on.
    static Platform* InitializePlatform(bool in_logToStdErr, std::int32_t in_driverType);
    // The last call destroys the platform; an unmatched call is fatal.
    static void UninitializePlatform();
    // The platform while started, else null.
    static Platform* GetPlatform() noexcept;

    // Adds type bits; combining the server type with another is fatal.
    void AddDriverType(std::int32_t in_type);
    bool HasDriverType(std::int32_t in_type) const noexcept;

    // Created on first use.
    ODBCStringConverter* GetODBCStringConverter();
    WideStringConverter* GetWStringConverter() const noexcept { return m_wideStringConverter.Get(); }
    WideStreamConverterFactory* GetStreamConverterFactory() const noexcept
    {
        return m_streamConverterFactory.Get();
    }

    // Full name of ICU's default locale when the platform was created.
    const velmo_wstring& GetDefaultLocaleName() const noexcept { return m_defaultLocaleName; }

    // The process's OpenSSL wrapper, made by the factory on the first request (a null factory is fatal then).
    const OpenSslWrapper* GetOpenSslWrapper(const OpenSSLWrapperFactory* in_factory);

    // Traces the message at level 1 and, while the flag is set, writes it and an end of line to standard
    // error.
    static void LogToStdErr(const std::string& in_message);
    // Returns the previous value.
    static bool SetLogToStdErr(bool in_logToStdErr) noexcept;
    static bool GetLogToStdErr() noexcept;

    // The effective user's login name; empty (and traced) when it cannot be read.
    static velmo_wstring GetCurrentUserName();
    static velmo_wstring GetProcessExecutablePath();
    static velmo_wstring GetProcessIdString();
    // Language code of ICU's current default locale.
    static velmo_wstring GetLocaleLanguage();

  private:
    explicit Platform(std::int32_t in_driverType);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    AutoPtr<ODBCStringConverter> m_odbcStringConverter;
    // m_odbcStringConverter once made, for readers that take no lock.
    std::atomic<ODBCStringConverter*> m_odbcStringConverterPointer{nullptr};
    AutoPtr<WideStringConverter> m_wideStringConverter;
    AutoPtr<WideStreamConverterFactory> m_streamConverterFactory;
    velmo_wstring m_defaultLocaleName;
    AutoPtr<OpenSslWrapperSingleton> m_openSslWrapper;
    std::int32_t m_driverType;
};
} // namespace Velmo::Support
