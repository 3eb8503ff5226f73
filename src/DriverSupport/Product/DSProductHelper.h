#pragma once
// The driver's identity for the whole process: vendor, driver name, version and the library's location,
// each identity value overridable by a product property of the driver identity file; the product flags other
// parts consult; the driver-wide settings (the machine's registry key of the driver plus the "Driver" section
// of the product's INI file); and the names of the driver and connection log files.
//
// Start-up order: the library sets the module handle, then the driver calls SetProductInfo before anything
// reads a driver-wide setting (the settings reader keeps the first INI file it loaded); from then on every
// accessor may be called from any thread. Lock order: the product lock before the settings reader's lock.

#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/Settings/ConfigurationMap.h"
#include "Support/PlatformAbstraction/Settings/ModuleHandle.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>

namespace Velmo::DriverSupport
{
// Product property keys of the identity file.
inline constexpr char PRODUCT_VENDOR_NAME[] = "vendor-name";
inline constexpr char PRODUCT_DRIVER_NAME[] = "driver-name";
inline constexpr char PRODUCT_VERSION_NUMBER[] = "version-number";
inline constexpr char PRODUCT_ACCESS_MODE[] = "access-mode";
inline constexpr char PRODUCT_CONNECTION_LOG_FILE_NAME_PREFIX[] = "connection-log-file-name-prefix";
inline constexpr char PRODUCT_DRIVER_LOG_FILE_NAME_PREFIX[] = "driver-log-file-name-prefix";
inline constexpr char PRODUCT_CHECK_CERT_REVOCATION[] = "check-cert-revocation";
inline constexpr char PRODUCT_USE_SYSTEM_TRUST_STORE[] = "use-system-trust-store";
inline constexpr char PRODUCT_DISABLE_NONBINARY_SETCCR_ALLOWUNDETERMINEDREVOKE[] =
    "disable-nonbinary-setccr-allowundeterminedrevoke";
inline constexpr char PRODUCT_DISABLE_CALLINGAPPNAME[] = "disable-callingappname";
inline constexpr char PRODUCT_DISABLE_MAXPREPAREDSTMT[] = "disable-maxpreparedstmt";
inline constexpr char PRODUCT_USE_DRIVER_WIDE_CONFIGURATIONS[] = "UseDriverWideConfigurations";
inline constexpr char PRODUCT_MIN_TLS[] = "min-tls";
inline constexpr char PRODUCT_ALLOW_SSL2_AND_SSL3[] = "allow-ssl2-and-ssl3";

// The vendor name until the driver registers another default.
inline constexpr char DEFAULT_VENDOR_NAME[] = "Velmo";

// Which driver-wide map GetDriverWideSettings answers from: keys compared in the default locale, or
// locale-neutrally (for Turkish and Azeri default locales, where the case mapping of i differs).
enum DriverWideMapSelector : std::int32_t
{
    DRIVER_WIDE_MAP_DEFAULT_LOCALE = 0,
    DRIVER_WIDE_MAP_LOCALE_NEUTRAL = 1
};

class DSProductHelper
{
  public:
    // ---- Identity
    // Registers the identity at start-up: the identity-file name (looked for in the driver's directory), the
    // driver name and version, the INI file name (null for none) and the default vendor name. Gives the
    // settings reader its branding (vendor\driver), the product's INI file name and the module handle.
    static void SetProductInfo(const Support::velmo_wstring& in_identityFileName,
                               const Support::velmo_wstring& in_driverName,
                               const Support::velmo_wstring& in_versionNumber,
                               const Support::velmo_wstring& in_iniFileName,
                               const Support::velmo_wstring& in_defaultVendorName);

    // An address inside the driver library (the library's start-up sets it).
    static void SetModuleHandle(Support::ModuleHandle in_moduleHandle);
    // Null until set.
    static Support::ModuleHandle GetModuleHandle();

    // The identity property when not empty, else the registered value.
    static Support::velmo_wstring GetVendorName();
    static Support::velmo_wstring GetDriverName();
    static Support::velmo_wstring GetVersionNumber();

    // The identity file's property (the file is read on the first call after SetProductInfo); a null string
    // when the key is absent, when its element had no text, or before SetProductInfo.
    static Support::velmo_wstring GetProductProperty(const Support::velmo_wstring& in_key);

    // Whether the property holds a boolean ("1"/"true" or "0"/"false", any case); when it does, io_value
    // takes it, otherwise io_value is left unchanged.
    static bool GetBooleanProductProperty(const Support::velmo_wstring& in_key, bool& io_value);

    // "check-cert-revocation": false only for exactly "0".
    static bool GetDefaultCheckCertRevocation();
    // These are true only for exactly "1".
    static bool GetDefaultUseSystemTrustStore();
    static bool GetDisableNonBinarySetCcrAllowUndeterminedRevoke();
    static bool GetDisableCallingAppName();
    static bool GetDisableMaxPreparedStmt();

    // The product lines at the top of a log, at info level; and a warning when the product's INI file came
    // too late to be read (driver-wide settings were loaded before SetProductInfo).
    static void LogProductInfo(Support::ILogger* in_logger);

    // ---- Log file names
    // "driver-log-file-name-prefix", else the file-safe driver name; then ".log".
    static Support::velmo_wstring GetDriverLogFileName();
    // "connection-log-file-name-prefix", else the file-safe driver name and "_connection_"; then the number
    // and ".log".
    static Support::velmo_wstring GetConnectionLogFileName(std::uint64_t in_connectionNumber);

    // ---- The driver library
    // Its directory with a trailing '/'; null when unknown.
    static Support::velmo_wstring GetDriverDirectory();
    // Its file name; null when unknown.
    static Support::velmo_wstring GetDriverFileName();

    // True for an absolute path without a ".." component (the token cache's folder must be one).
    static bool IsSafeDirectoryPath(const std::string& in_path);

    // ---- Driver-wide settings
    // Loaded on the first call from the machine's registry key SOFTWARE\<vendor>\<driver>\Driver, then the
    // "Driver" section of the product's INI file, whose values win. Never reloaded. A malformed INI file
    // throws and leaves them unloaded.
    static const Support::ConfigurationMap& GetDriverWideSettings(DriverWideMapSelector in_selector);
    // The value's text; null when the key is absent.
    static Support::velmo_wstring GetDriverWideSetting(const Support::velmo_wstring& in_key,
                                                       DriverWideMapSelector in_selector);
    // The value's text, or in_default when the key is absent or its value null.
    static Support::velmo_wstring GetDriverWideSetting(const Support::velmo_wstring& in_key,
                                                       const Support::velmo_wstring& in_default,
                                                       DriverWideMapSelector in_selector);

    // Back to the state at load, with the identity file forgotten too. For tests: no other thread may use
    // the product identity meanwhile.
    static void Reset();

  private:
    struct State;
    static State& GetState();
};
} // namespace Velmo::DriverSupport
