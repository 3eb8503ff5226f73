#pragma once
// The failures that every ICU-backed converter of the platform layer reports the same way.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

namespace Velmo::Support
{
// Opens an ICU converter for the encoding; accepts U_ZERO_ERROR and U_AMBIGUOUS_ALIAS_WARNING, otherwise
// closes what ICU returned and throws "ICUCreateUConverterErr" with the encoding's ICU name.
UConverter* OpenICUConverter(EncodingType in_encoding);

// "ICUConvError" with ICU's numeric code and its name.
[[noreturn]] void ThrowICUConvError(UErrorCode in_status);

// "ICUCreateUConverterErr" with the ICU converter name.
[[noreturn]] void ThrowICUCreateConverterError(const char* in_icuName);
} // namespace Velmo::Support
