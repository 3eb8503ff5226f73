#pragma once
// Where velmo_wstring meets the platform layer that starts later: the platform installs its converter,
// its standard-error log and the settings reader's application encoding here. Until then the string
// converts with ICU's own code-page conversion, logs nothing to standard error and takes the
// application encoding from ICU's default converter.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <string>

namespace Velmo::Support
{
class IWStringConverter;

class WStringConverterRegistry
{
  public:
    // The configured application encoding, or ENC_INVALID when none is configured (may throw).
    using AppCharEncodingSource = EncodingType (*)();
    // Writes one message line to the platform's standard-error log.
    using StdErrLogger = void (*)(const std::string& in_message);

    // Not owned; null uninstalls. Installed once the platform singleton exists.
    static void SetConverter(IWStringConverter* in_converter) noexcept;
    static IWStringConverter* GetConverter() noexcept;

    static void SetAppCharEncodingSource(AppCharEncodingSource in_source) noexcept;
    // ENC_INVALID when no source is installed.
    static EncodingType GetConfiguredAppCharEncoding();

    static void SetStdErrLogger(StdErrLogger in_logger) noexcept;
    static void LogToStdErr(const std::string& in_message);
};
} // namespace Velmo::Support
