#include "Tools/Abort.h"

#include "Tools/Buf.h"
#include "Tools/Stack.h"
#include "Tools/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Velmo
{
namespace
{
// Never returns and never lets an exception out: any failure on the way still ends in abort().
[[noreturn]] void velmo_abort_impl(const char* in_function, const char* in_file, int in_line,
                                   const char* in_format, va_list in_args) noexcept
{
    try
    {
        AutoBuf<516> reason;
        AutoBuf<516> header;
        buf_vprintf(reason, in_format, in_args);
        // Both texts are NUL-terminated: the formatter writes the NUL just after put.
        const char* reasonText = reinterpret_cast<const char*>(buf_data(reason));
        // __PRETTY_FUNCTION__ already carries its parameter list. The whole report is formatted here, so
        // that a '%' in the function or file name is printed as such instead of being read as a directive.
        const bool addParens = in_function && !strchr(in_function, '(');
        buf_printf(header, "velmo_abort() called from %s%s at %s:%d for reason: %s",
                   in_function ? in_function : "<UNKNOWN>", addParens ? "()" : "", in_file ? in_file : "?",
                   in_line, reasonText);
        const char* headerText = reinterpret_cast<const char*>(buf_data(header));
        velmo_trace(1, "`anonymous-namespace'::velmo_abort_impl", in_file, in_line, "%s", headerText);
        fputs(headerText, stderr);
        fputc('\n', stderr);
        if (velmo_trace_level() > 0)
            velmo_trace_stacktrace(1, "`anonymous-namespace'::velmo_abort_impl", in_file, in_line);
    }
    catch (...)
    {
    }
    DumpStackToStream(stderr);
    fflush(nullptr);
    abort();
}
} // namespace

void velmo_abort(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    velmo_abort_impl(in_function, in_file, in_line, in_format, args);
}

void velmo_abort_v(const char* in_function, const char* in_file, int in_line, const char* in_format,
                   va_list in_args) noexcept
{
    velmo_abort_impl(in_function, in_file, in_line, in_format, in_args);
}

TAbort::TAbort(const char* in_function, const char* in_file, int in_line, const char* in_checkText) noexcept
    : m_function(in_function), m_file(in_file), m_line(in_line), m_checkText(in_checkText)
{
    fprintf(stderr, "TABORT called at %s:%d in %s: ", in_file ? in_file : "?", in_line,
            in_function ? in_function : "?");
}

void TAbort::Print(const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    PrintV(in_format, args);
    va_end(args);
}

void TAbort::PrintV(const char* in_format, va_list in_args) noexcept
{
    try
    {
        fputs("\n\n", stderr);
        AutoBuf<> reason;
        buf_vprintf(reason, in_format, in_args);
        const char* text = reinterpret_cast<const char*>(buf_data(reason));
        velmo_trace(1, m_function, m_file, m_line, "%s", text);
        fprintf(stderr, "%s\n", text);
        m_printed = true;
    }
    catch (...)
    {
    }
}

void TAbort::Finish() noexcept
{
    if (!m_printed)
        fprintf(stderr, "Exception occurred while attempting to print/trace [%s]\n",
                m_checkText ? m_checkText : "?");
    if (velmo_trace_level() > 0)
        velmo_trace_stacktrace(1, m_function, m_file, m_line);
    DumpStackToStream(stderr);
    fflush(nullptr);
    abort();
}

TAbort::~TAbort()
{
    Finish();
}

void TAbort::Fail(const char* in_function, const char* in_file, int in_line, const char* in_checkText,
                  const char* in_format, ...) noexcept
{
    TAbort reporter(in_function, in_file, in_line, in_checkText);
    va_list args;
    va_start(args, in_format);
    reporter.PrintV(in_format, args);
    va_end(args);
    reporter.Finish();
}
} // namespace Velmo
