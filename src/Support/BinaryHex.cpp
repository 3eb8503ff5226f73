#include "Support/BinaryHex.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
namespace
{
// The value of a hex digit, or -1.
int HexValue(char in_char) noexcept
{
    if (in_char >= '0' && in_char <= '9')
        return in_char - '0';
    if (in_char >= 'A' && in_char <= 'F')
        return in_char - 'A' + 10;
    if (in_char >= 'a' && in_char <= 'f')
        return in_char - 'a' + 10;
    return -1;
}
} // namespace

bool FromBinaryHex(const char* in_source, size_t in_sourceLength, unsigned char* in_target, bool in_reverse)
{
    VELMO_ASSERT(in_source);
    VELMO_ASSERT(in_target);
    VELMO_ASSERT(0 == (in_sourceLength % 2));
    const size_t count = in_sourceLength / 2;
    for (size_t i = 0; i < count; ++i)
    {
        const char* pair = in_reverse ? in_source + in_sourceLength - 2 * (i + 1) : in_source + 2 * i;
        const int high = HexValue(pair[0]);
        const int low = HexValue(pair[1]);
        if (high < 0 || low < 0)
            return false;
        in_target[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

void ToBinaryHex(const unsigned char* in_source, size_t in_count, char* in_target, bool in_reverse)
{
    VELMO_ASSERT(in_source);
    VELMO_ASSERT(in_target);
    ConvertBinaryToHexChars(in_source, in_count, in_target, in_reverse);
}

void ConvertBinaryToHexChars(const unsigned char* in_source, size_t in_count, char* out_target,
                             bool in_reverse)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < in_count; ++i)
    {
        const unsigned char byte = in_reverse ? in_source[in_count - 1 - i] : in_source[i];
        *out_target++ = digits[byte >> 4];
        *out_target++ = digits[byte & 0x0F];
    }
}
} // namespace Velmo::Support
