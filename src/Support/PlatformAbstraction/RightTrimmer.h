#pragma once
// Removes trailing blanks (space and tab) from character data in any encoding.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>
#include <utility>

namespace Velmo::Support
{
class RightTrimmer
{
  public:
    // (data, byte length) of the text without its trailing blanks.
    using Result = std::pair<const void*, std::uint32_t>;

    virtual ~RightTrimmer();

    // Stateless kinds answer with the caller's pointer; the copying kind with a pointer into its own buffer,
    // valid until its next call. The copying kind takes the platform converter, so it needs the platform.
    virtual Result RightTrim(const void* in_data, std::uint32_t in_length) = 0;

    static AutoPtr<RightTrimmer> Create(EncodingType in_encoding);
};
} // namespace Velmo::Support
