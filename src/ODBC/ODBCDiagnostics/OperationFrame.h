#pragma once
// The frame of every ODBC operation of a handle object: clear the handle's diagnostics, run the body, turn
// SQL_SUCCESS into SQL_SUCCESS_WITH_INFO when a record was posted, and let no exception out. The catch
// ladder: a NoDataException gives SQL_NO_DATA without a record (where the operation reads); a
// CallRefusedException is posted as the thread's own record; an ErrorException is posted as it is; memory
// exhaustion posts HY001 "MemAllocErr"; anything else posts HY000
// "InternalErr", the exception's own text going only to the log. Each failure is traced and logged and gives
// SQL_ERROR.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class DiagManager;

// DiagManager.h.
extern thread_local constinit std::uint32_t t_threadPostedRecords __attribute__((tls_model("initial-exec")));

enum OperationFrameFlags : std::uint32_t
{
    FRAME_NONE = 0,
    // Clear the handle's diagnostics before the body runs.
    FRAME_CLEAR_DIAGNOSTICS = 1u << 0,
    // A NoDataException gives SQL_NO_DATA.
    FRAME_NO_DATA = 1u << 1,
    // Every exception is posted as HY000: an ErrorException or memory exhaustion as "GenErr1" with its
    // text, any other as "InternalErr".
    FRAME_ONLY_GENERAL_ERROR = 1u << 2,
    // Other calls on the handle run beside this one and clear and post its records too: a body that
    // succeeded gives SQL_SUCCESS_WITH_INFO only when this thread posted a record while it ran.
    FRAME_OWN_RECORDS = 1u << 3
};

// Only inside a handler: posts the exception being handled on the diagnostics as the ladder says, logs it,
// and returns SQL_ERROR (SQL_NO_DATA for a NoDataException with FRAME_NO_DATA). Never throws.
SQLRETURN HandleOperationException(DiagManager& io_diagnostics, Support::ILogger* in_log,
                                   const char* in_className, const char* in_functionName,
                                   std::uint32_t in_flags) noexcept;

// Returns every record of the handle to the pool and resets its error and warning flags.
void ClearDiagnostics(DiagManager& io_diagnostics);

// The code of a body that succeeded: SQL_SUCCESS_WITH_INFO instead of SQL_SUCCESS after a warning, or after
// an error record (a failed set of a parameter array whose other sets ran) when the records are all the
// call's own (in_isOwnRecords: the diagnostics were cleared before it).
SQLRETURN WithWarnings(DiagManager& in_diagnostics, SQLRETURN in_result, bool in_isOwnRecords);

// The number of records the calling thread has posted on any handle so far (it wraps).
inline std::uint32_t CountThreadRecords() noexcept
{
    return t_threadPostedRecords;
}

// Runs in_body (returning SQLRETURN) in the frame.
template <typename TBody>
SQLRETURN RunODBCOperation(DiagManager& io_diagnostics, Support::ILogger* in_log, const char* in_className,
                           const char* in_functionName, std::uint32_t in_flags, TBody&& in_body) noexcept
{
    try
    {
        if (0 != (in_flags & FRAME_CLEAR_DIAGNOSTICS))
            ClearDiagnostics(io_diagnostics);
        if (0 != (in_flags & FRAME_OWN_RECORDS))
        {
            const std::uint32_t posted = CountThreadRecords();
            const SQLRETURN result = in_body();
            return ((SQL_SUCCESS == result) && (posted != CountThreadRecords())) ? SQL_SUCCESS_WITH_INFO
                                                                                 : result;
        }
        return WithWarnings(io_diagnostics, in_body(), 0 != (in_flags & FRAME_CLEAR_DIAGNOSTICS));
    }
    catch (...)
    {
        return HandleOperationException(io_diagnostics, in_log, in_className, in_functionName, in_flags);
    }
}

// The failure of an operation that is not built: HYC00 "FuncNotSupported".
[[noreturn]] void ThrowFuncNotSupported();
} // namespace Velmo::ODBC
