#pragma once
// Low-level trace, switched on only by the environment variable "TR4CE" (level digits, option letters,
// ":path").

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Velmo
{
// Trace word: bits 0-7 the level (0 off), then the option bits.
inline constexpr int32_t VELMO_TRACE_LEVEL_MASK = 0xFF;
inline constexpr int32_t VELMO_TRACE_OPT_FLUSH = 0x100;   // f
inline constexpr int32_t VELMO_TRACE_OPT_SECONDS = 0x200; // s
inline constexpr int32_t VELMO_TRACE_OPT_THREAD = 0x400;  // t
inline constexpr int32_t VELMO_TRACE_OPT_NOFILE = 0x800;  // n
inline constexpr int32_t VELMO_TRACE_OPT_PID = 0x1000;    // p
inline constexpr int32_t VELMO_TRACE_OPT_LOCK = 0x2000;   // l
inline constexpr int32_t VELMO_TRACE_OPT_TIME = 0x8000;   // T
// Value before the environment has been read.
inline constexpr int32_t VELMO_TRACE_UNREAD = 0x7FFFFFFF;

extern std::atomic<int32_t> g_velmo_trace;

// Cheap test for call sites: non-zero when the trace may be on (also before the environment has been read).
inline bool velmo_trace_maybe_on() noexcept
{
    return g_velmo_trace.load(std::memory_order_relaxed) != 0;
}

void velmo_trace(int in_level, const char* in_function, const char* in_file, int in_line,
                 const char* in_format, ...) noexcept __attribute__((format(printf, 5, 6)));
void velmo_trace_v(int in_level, const char* in_function, const char* in_file, int in_line,
                   const char* in_format, va_list in_args) noexcept __attribute__((format(printf, 5, 0)));

// Level byte (0-255), reading the environment on first use.
int velmo_trace_level() noexcept;

// "Current stack trace:" then the stack frames and loaded modules, when the level admits it.
void velmo_trace_stacktrace(int in_level, const char* in_function, const char* in_file, int in_line) noexcept;

// Hex dump of a byte range with a header line "(name) [length]".
void velmo_tdump(int in_level, const char* in_function, const char* in_file, int in_line,
                 const void* in_bytes, size_t in_length, const char* in_name) noexcept;

// Throw trace: "Throwing: %s" with the source text of the throw expression, then a stack trace, both at
// level 1.
void velmo_trace_throw(const char* in_function, const char* in_file, int in_line,
                       const char* in_exprText) noexcept;

// Reads "TR4CE" and sets the trace up.
void _velmo_trace_init() noexcept;
// Parses a setting value (null: off) and sets the trace up; a second call changes level and options only.
void _velmo_trace_check(const char* in_value) noexcept;
// Writes bytes to the trace stream as one block; failures end the process.
void velmo_trace_write(const void* in_bytes, size_t in_length, bool in_flush) noexcept;

// Thread id folded to 16 bits, as printed by " #%04X".
unsigned velmo_thread_tag() noexcept;
} // namespace Velmo

#define VELMO_TRACE(level, ...)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::velmo_trace((level), __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__);             \
    } while (0)

#define VELMO_TRACE_STACK(level)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::velmo_trace_stacktrace((level), __PRETTY_FUNCTION__, __FILE__, __LINE__);               \
    } while (0)

#define VELMO_TDUMP(level, bytes, length, name)                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::velmo_tdump((level), __PRETTY_FUNCTION__, __FILE__, __LINE__, (bytes), (length),        \
                                 (name));                                                                    \
    } while (0)

// Every throw of the program: the throw trace when the trace is on, then `throw expr;`.
#define VELMO_THROW(expr)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::velmo_trace_throw(__PRETTY_FUNCTION__, __FILE__, __LINE__, #expr);                      \
        throw expr;                                                                                          \
    } while (0)
