#pragma once
// Fatal-error path of the whole program: a report to stderr and the trace, then the process ends.

namespace Velmo
{
// Writes the reason (printf-style), a stack trace and the list of loaded modules, then ends the process.
[[noreturn]] void velmo_abort(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
    __attribute__((format(printf, 4, 5)));
} // namespace Velmo

// Every assertion of the program: "Assertion Failed: %s" with the source text of the check.
#define VELMO_ASSERT(expr)                                                                                        \
    do                                                                                                            \
    {                                                                                                             \
        if (!(expr))                                                                                              \
            ::Velmo::velmo_abort(__PRETTY_FUNCTION__, __FILE__, __LINE__, "Assertion Failed: %s", #expr);         \
    } while (0)

// A fatal error with a message of its own (no "Assertion Failed" prefix).
#define VELMO_FATAL(...) ::Velmo::velmo_abort(__PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
