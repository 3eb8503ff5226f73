#pragma once
// Maps an EncodingType to the numbering of the transcoding kernels.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Tools/veconv.h"

namespace Velmo::Support
{
// The seven kernel encodings keep their number; ibm-5348 is Windows-1252 under another name; every other
// encoding gets VECONV_TYPE_COUNT, for which no kernel exists.
constexpr int ToVeconvEncoding(EncodingType in_encoding) noexcept
{
    if ((0 <= in_encoding) && (in_encoding < VECONV_TYPE_COUNT))
        return static_cast<int>(in_encoding);
    if (ENC_IBM_5348 == in_encoding)
        return VECONV_CP1252;
    return VECONV_TYPE_COUNT;
}
} // namespace Velmo::Support
