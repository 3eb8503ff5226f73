// The bodies of SQLGetDiagRec and SQLGetDiagField. They never post a diagnostic, so reading the diagnostics
// never changes them; their own failures are only logged.

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceReporting.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "";
constexpr const char LOG_CLASS[] = "CInterface";

// A cut text of an ANSI diagnostics call: logged with the text of "StrRightTruncWarn", never posted.
void LogTruncation(const char* in_functionName)
{
    ILogger* log = GetDriverLog();
    if (!Impl::IsLogOrTr4ceEnabled(log, LOG_WARNING))
        return;
    velmo_wstring message;
    DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
    if ((nullptr != dsiDriver) && (nullptr != log))
        dsiDriver->GetMessageSource()->LoadMessage(log->GetLocale(), velmo_wstring(OdbcErrStrRightTruncWarn),
                                                   ODBC_ERROR, message);
    WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, in_functionName, "%s", message.GetAsUTF8().c_str());
}

// The failure of a diagnostics call, logged only.
SQLRETURN LogDiagnosticsFailure(const char* in_functionName) noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        EXCEPTION_LOG(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName,
                      ErrorException(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, velmo_wstring(OdbcErrMemAllocErr)));
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName);
    }
    return SQL_ERROR;
}

// The wide bodies first check that the handle has diagnostics at all.
bool HasDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName)
{
    Driver* driver = Driver::GetDriverUnlocked();
    if (nullptr != CInterfaceUtilities::GetDiagManager(driver, in_handleType, in_handle))
        return true;
    ERROR_LOG(driver->GetLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName, "Invalid handle.");
    return false;
}

bool IsTextDiagField(SQLSMALLINT in_diagIdentifier)
{
    switch (in_diagIdentifier)
    {
    case SQL_DIAG_SQLSTATE:
    case SQL_DIAG_MESSAGE_TEXT:
    case SQL_DIAG_DYNAMIC_FUNCTION:
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
        return true;
    default:
        return false;
    }
}
} // namespace

namespace CInterface
{
SQLRETURN SQLGetDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                        SQLCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLCHAR* out_messageText,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    ProfileLogger profile("SQLGetDiagRec");
    try
    {
        // Room for five characters and a terminator in any Driver Manager encoding.
        std::vector<SQLWCHAR> wideState(16, 0);
        AnsiOutputText message(out_messageText, in_bufferLength, false, INT16_MAX, nullptr != out_textLength);
        SQLSMALLINT textLength = (nullptr != out_textLength) ? *out_textLength : 0;
        SQLSMALLINT* const textLengthCell = (nullptr != out_textLength) ? &textLength : nullptr;
        const auto run = [&]()
        {
            return CInterfaceUtilities::DoGetDiagRecW(in_handleType, in_handle, in_recNumber,
                                                      (nullptr == out_sqlState) ? nullptr : wideState.data(),
                                                      out_nativeError, message.GetWideBuffer(),
                                                      static_cast<SQLSMALLINT>(message.GetWideBufferLength()),
                                                      textLengthCell);
        };
        SQLRETURN result = run();
        // The length reported is that of the whole message in ANSI bytes: a message cut in the wide buffer
        // is read again whole.
        if (DeliversOutput(result) && (nullptr != out_textLength) && message.GrowForWholeText(textLength))
            result = run();
        if (nullptr != out_textLength)
            *out_textLength = textLength;
        if (!DeliversOutput(result))
            return result;
        const EncodingType encoding = velmo_wstring::GetAppCharEncoding();
        if (nullptr != out_sqlState)
        {
            SQLCHAR state[8] = {};
            SQLINTEGER length = 0;
            bool isTruncated = false;
            CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(wideState.data(), SQL_NTS, state, sizeof state,
                                                          &length, false, encoding, &isTruncated);
            if (5 != length)
                return SQL_ERROR;
            std::memcpy(out_sqlState, state, 6);
        }
        if (message.Deliver(encoding, out_textLength))
        {
            LogTruncation("SQLGetDiagRec");
            result = SQL_SUCCESS_WITH_INFO;
        }
        return result;
    }
    catch (...)
    {
        return LogDiagnosticsFailure("SQLGetDiagRec");
    }
}

SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                         SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    ProfileLogger profile("SQLGetDiagRecW");
    try
    {
        if (!HasDiagnostics(in_handleType, in_handle, "SQLGetDiagRecW"))
            return SQL_INVALID_HANDLE;
        return CInterfaceUtilities::DoGetDiagRecW(in_handleType, in_handle, in_recNumber, out_sqlState,
                                                  out_nativeError, out_messageText, in_bufferLength,
                                                  out_textLength);
    }
    catch (...)
    {
        return LogDiagnosticsFailure("SQLGetDiagRecW");
    }
}

SQLRETURN SQLGetDiagField(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                          SQLSMALLINT* out_stringLength)
{
    ProfileLogger profile("SQLGetDiagField");
    try
    {
        if (!IsTextDiagField(in_diagIdentifier))
        {
            return CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber,
                                                        in_diagIdentifier, out_diagInfo, in_bufferLength,
                                                        out_stringLength);
        }
        if (in_bufferLength < 0)
            return SQL_ERROR;
        AnsiOutputText text(out_diagInfo, in_bufferLength, true, INT16_MAX, nullptr != out_stringLength);
        SQLSMALLINT wideLength = -1;
        const auto run = [&]()
        {
            wideLength = -1;
            const SQLRETURN fieldResult = CInterfaceUtilities::DoGetDiagFieldW(
                in_handleType, in_handle, in_recNumber, in_diagIdentifier, text.GetWideBuffer(),
                static_cast<SQLSMALLINT>(text.GetWideBufferLength()), &wideLength);
            AnsiOutputText::BytesToCharacters(&wideLength);
            return fieldResult;
        };
        SQLRETURN result = run();
        // The length reported is that of the whole text in ANSI bytes: a text cut in the wide buffer is read
        // again whole.
        if (DeliversOutput(result) && (-1 != wideLength) && (nullptr != out_stringLength) &&
            text.GrowForWholeText(wideLength))
            result = run();
        if (!DeliversOutput(result) || (-1 == wideLength))
            return result;
        if (nullptr != out_stringLength)
            *out_stringLength = wideLength;
        if (text.Deliver(velmo_wstring::GetAppCharEncoding(), out_stringLength))
        {
            LogTruncation("SQLGetDiagField");
            result = SQL_SUCCESS_WITH_INFO;
        }
        return result;
    }
    catch (...)
    {
        return LogDiagnosticsFailure("SQLGetDiagField");
    }
}

SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    ProfileLogger profile("SQLGetDiagFieldW");
    try
    {
        if (!HasDiagnostics(in_handleType, in_handle, "SQLGetDiagFieldW"))
            return SQL_INVALID_HANDLE;
        return CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber, in_diagIdentifier,
                                                    out_diagInfo, in_bufferLength, out_stringLength);
    }
    catch (...)
    {
        return LogDiagnosticsFailure("SQLGetDiagFieldW");
    }
}
} // namespace CInterface
} // namespace Velmo::ODBC
