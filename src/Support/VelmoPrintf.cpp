#include "Support/VelmoPrintf.h"

#include <climits>

namespace Velmo::Support
{
namespace
{
// Formats at most in_count characters and a NUL into a buffer of at least in_count + 1 bytes. C99 vsnprintf
// returns the length the whole text needs, so a result above in_count means the text was cut.
int FormatBounded(char* out_buffer, size_t in_count, const char* in_format, va_list in_args)
{
    const int needed = std::vsnprintf(out_buffer, in_count + 1, in_format, in_args);
    if (needed < 0)
    {
        out_buffer[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(needed) > in_count)
        return -1;
    return needed;
}
} // namespace

int velmo_sprintf(char* out_buffer, size_t in_bufferSize, const char* in_format, ...)
{
    if (in_bufferSize == 0)
        return -1;
    va_list args;
    va_start(args, in_format);
    const int result = FormatBounded(out_buffer, in_bufferSize - 1, in_format, args);
    va_end(args);
    return result;
}

int velmo_vsnprintf(char* out_buffer, size_t in_bufferSize, size_t in_count, const char* in_format,
                    va_list in_args)
{
    if (in_count >= in_bufferSize)
        return -1;
    return FormatBounded(out_buffer, in_count, in_format, in_args);
}

int velmo_vfprintf(FILE* in_stream, const char* in_format, va_list in_args)
{
    return std::vfprintf(in_stream, in_format, in_args);
}
} // namespace Velmo::Support
