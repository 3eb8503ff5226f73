#pragma once
// The ICU converter name behind each EncodingType, and the lookup of configured encoding names.

#include "Support/PlatformAbstraction/EncodingType.h"

namespace Velmo::Support
{
class ICUUtils
{
  public:
    // ICU converter name of a value in [0, ENC_MAX]; anything else is fatal.
    static const char* GetEncoding(EncodingType in_encType);

    // The encoding of a name (any case), else of the first of ICU's aliases of it that is known;
    // throws ErrorException "EncodingNotRecog" when none is.
    static EncodingType GetEncodingEnum(const char* in_name);

    // Table lookup only (ASCII upper-cased name); ENC_INVALID when the name is not in the table.
    static EncodingType GetEncodingEnum_Internal(const char* in_name) noexcept;

    // GetEncodingEnum of ICU's default converter name.
    static EncodingType GetDefaultEncoding();
};
} // namespace Velmo::Support
