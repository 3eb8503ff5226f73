#pragma once
// Hash of a value's byte image: its fields written little-endian one after another, whatever the host's
// byte order, then Murmur3Hash64 over those bytes.

#include "Support/Murmur3Hash.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Velmo::Support
{
namespace Impl
{
template <typename T> inline void AppendLittleEndian(uint8_t*& io_out, T in_value)
{
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(in_value);
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        *io_out++ = static_cast<uint8_t>(bits & 0xFFu);
        if constexpr (sizeof(T) > 1)
        {
            bits = static_cast<U>(bits >> 8);
        }
    }
}
} // namespace Impl

template <typename... TFields> uint64_t HashImage(uint32_t in_seed, TFields... in_fields)
{
    constexpr size_t SIZE = (sizeof(TFields) + ...);
    uint8_t image[SIZE];
    uint8_t* out = image;
    (Impl::AppendLittleEndian(out, in_fields), ...);
    return Murmur3Hash64(image, static_cast<uint32_t>(SIZE), in_seed);
}
} // namespace Velmo::Support
