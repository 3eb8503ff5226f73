#pragma once
// Fatal-error path of the whole program: a report to stderr and the trace, then the process ends.

#include <cstdarg>

namespace Velmo
{
// Writes the reason (printf-style), a stack trace and the list of loaded modules, then ends the process.
[[noreturn]] void velmo_abort(const char* in_function, const char* in_file, int in_line,
                              const char* in_format, ...) __attribute__((format(printf, 4, 5)));

// The same with an argument list.
[[noreturn]] void velmo_abort_v(const char* in_function, const char* in_file, int in_line,
                                const char* in_format, va_list in_args) noexcept
    __attribute__((format(printf, 4, 0)));

// Fatal reporter of the tools library's own checks. Construction announces the failure on stderr, Print gives
// the reason, and the end of the object's life ends the process (abort(), no unwinding, no exit handlers).
class TAbort
{
  public:
    TAbort(const char* in_function, const char* in_file, int in_line, const char* in_checkText) noexcept;

    TAbort(const TAbort&) = delete;
    TAbort& operator=(const TAbort&) = delete;

    void Print(const char* in_format, ...) noexcept __attribute__((format(printf, 2, 3)));
    void PrintV(const char* in_format, va_list in_args) noexcept __attribute__((format(printf, 2, 0)));

    // Stack trace, module list, flush, abort().
    [[noreturn]] void Finish() noexcept;

    ~TAbort();

    // One-shot form: construct, print, finish.
    [[noreturn]] static void Fail(const char* in_function, const char* in_file, int in_line,
                                  const char* in_checkText, const char* in_format, ...) noexcept
        __attribute__((format(printf, 5, 6)));

  private:
    const char* m_function;
    const char* m_file;
    int m_line;
    const char* m_checkText;
    bool m_printed = false;
};
} // namespace Velmo

// Every assertion of the program: "Assertion Failed: %s" with the source text of the check.
#define VELMO_ASSERT(expr)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expr))                                                                                         \
            ::Velmo::velmo_abort(__PRETTY_FUNCTION__, __FILE__, __LINE__, "Assertion Failed: %s", #expr);    \
    } while (0)

// A fatal error with a message of its own (no "Assertion Failed" prefix).
#define VELMO_FATAL(...) ::Velmo::velmo_abort(__PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)

// The tools library's own checks: "Assertion failed: %s" (lower-case f) through TAbort.
#define VELMO_TASSERT(expr)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expr))                                                                                         \
            ::Velmo::TAbort::Fail(__PRETTY_FUNCTION__, __FILE__, __LINE__, #expr, "Assertion failed: %s",    \
                                  #expr);                                                                    \
    } while (0)

// A TAbort with a reason of its own; check is the text reported if printing the reason fails.
#define VELMO_TABORT(check, ...)                                                                             \
    ::Velmo::TAbort::Fail(__PRETTY_FUNCTION__, __FILE__, __LINE__, check, __VA_ARGS__)
