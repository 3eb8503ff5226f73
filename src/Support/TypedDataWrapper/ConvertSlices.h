#pragma once
// Splits a text at given separator positions and converts each slice to an unsigned 32-bit number.

#include "Support/NumberConverter.h"
#include "Tools/Abort.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Velmo::Support
{
// Converts the text before in_indices[0], between consecutive positions and after the last one into
// *out_values[0], [1], ... with NumberConverter::ConvertStringToUInt32 (whose exceptions pass on); outputs
// beyond the slices receive 0. With no separator the whole text goes to the first output.
template <size_t N>
void ConvertSlices(const char* in_source, size_t in_length, const size_t* in_indices, size_t in_count,
                   uint32_t* const (&out_values)[N])
{
    VELMO_ASSERT(in_source);
    VELMO_ASSERT(in_indices || (0 == in_count));
    VELMO_ASSERT(N > in_count);
    size_t start = 0;
    for (size_t slice = 0; slice < N; ++slice)
    {
        if (slice > in_count)
        {
            *out_values[slice] = 0;
            continue;
        }
        const size_t end = (slice < in_count) ? in_indices[slice] : in_length;
        VELMO_ASSERT((start <= end) && (end <= in_length));
        VELMO_ASSERT((end - start) <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
        *out_values[slice] = NumberConverter::ConvertStringToUInt32(in_source + start,
                                                                    static_cast<int32_t>(end - start), true);
        start = end + 1;
    }
}
} // namespace Velmo::Support
