#pragma once
// Chain used inside exception constructors: construct with component and key, AddParameter per parameter,
// Build.

#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class LocalizableDiagnosticBuilder
{
  public:
    // A null key throws InvalidOperationException.
    LocalizableDiagnosticBuilder(std::int32_t in_componentId, velmo_wstring in_messageKey,
                                 std::size_t in_reserve = 0);

    // Each throws InvalidOperationException once the builder is spent (or was built from a null key).
    LocalizableDiagnosticBuilder& AddParameter(const std::string& in_string);
    LocalizableDiagnosticBuilder& AddParameter(const char* in_string);
    LocalizableDiagnosticBuilder& AddParameter(const char* in_buffer, std::int32_t in_lengthInBytes,
                                               EncodingType in_encoding);
    LocalizableDiagnosticBuilder& AddParameter(const char16_t* in_buffer, std::int32_t in_length);
    LocalizableDiagnosticBuilder& AddParameter(velmo_wstring in_string);
    LocalizableDiagnosticBuilder& AddParameter(const LocalizableString& in_string);

    // With in_copy clear, moves key and parameters into the diagnostic and leaves the builder spent;
    // with it set, copies them and the builder stays usable.
    LocalizableDiagnostic Build(bool in_copy = false);

  private:
    LocalizableDiagnosticBuilder& Append(LocalizableString in_parameter);

    velmo_wstring m_messageKey;
    std::int32_t m_componentId;
    std::vector<LocalizableString> m_params;
};
} // namespace Velmo::Support
