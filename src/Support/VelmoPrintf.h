#pragma once
// Bounded printf family of the support library: the output is always NUL-terminated and truncation is
// reported, never silent.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace Velmo::Support
{
// -1 when in_bufferSize is 0 (nothing written); otherwise formats into the buffer, truncating if need be
// (the buffer always ends with NUL), and returns the characters written, or -1 when the output was
// truncated or formatting failed.
int velmo_sprintf(char* out_buffer, size_t in_bufferSize, const char* in_format, ...)
    __attribute__((format(printf, 3, 4)));

// -1 without writing when in_count is not below in_bufferSize; otherwise as velmo_sprintf with the list.
int velmo_vsnprintf(char* out_buffer, size_t in_bufferSize, size_t in_count, const char* in_format,
                    va_list in_args) __attribute__((format(printf, 4, 0)));

// Formatted output to a stream.
int velmo_vfprintf(FILE* in_stream, const char* in_format, va_list in_args)
    __attribute__((format(printf, 2, 0)));
} // namespace Velmo::Support
