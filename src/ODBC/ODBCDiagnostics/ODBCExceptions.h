#pragma once
// Exceptions of the ODBC layer's own making, all of its component (ODBC_ERROR) with no row or column:
// - ODBCInternalException: an inconsistency an application can cause, reported as HY000 with a key;
// - NoDataException: a read that finds nothing; the frames answer SQL_NO_DATA and post no record;
// - CallRefusedException: HY010 for a call refused because another call, an end or an asynchronous task is
//   under way on its handle (or on what the handle belongs to); the frames post it as the refusing thread's
//   own record (DiagManager::PostThreadError), never among the records of the call under way;
// - InvalidTypeException and its C and SQL forms: a concise type a descriptor record refuses
//   ("IllegalDescConciseType"), which the frames report as HY021.

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
using Support::velmo_wstring;

class ODBCInternalException : public Support::ErrorException
{
  public:
    explicit ODBCInternalException(const velmo_wstring& in_messageKey);
    ODBCInternalException(const velmo_wstring& in_messageKey,
                          const std::vector<velmo_wstring>& in_messageParams);
    explicit ODBCInternalException(Support::LocalizableDiagnostic in_diagnostic);
};

class NoDataException : public Support::ErrorException
{
  public:
    explicit NoDataException(const velmo_wstring& in_messageKey);
};

class CallRefusedException : public Support::ErrorException
{
  public:
    CallRefusedException();
};

// Throws a CallRefusedException, traced as every throw is.
[[noreturn]] void ThrowCallRefused();

class InvalidTypeException : public ODBCInternalException
{
  public:
    // The refused code is the message's parameter.
    explicit InvalidTypeException(std::int16_t in_type);
};

class InvalidCTypeException : public InvalidTypeException
{
  public:
    using InvalidTypeException::InvalidTypeException;
};

class InvalidSQLTypeException : public InvalidTypeException
{
  public:
    using InvalidTypeException::InvalidTypeException;
};

// The parameters of a message whose text names one number (an attribute, field, type or index).
std::vector<velmo_wstring> NumberParameter(std::int64_t in_value);

// Throws a copy of the exception, traced as every throw is.
[[noreturn]] void ThrowODBCInternalException(const ODBCInternalException& in_exception);

// Only inside a handler: the exception being handled as the error an application reads: an ErrorException as
// it is, memory exhaustion as HY001 "MemAllocErr", and any other exception, whose text is the program's and
// not the user's (a library's or a check's), as HY000 "InternalErr"; its text belongs in the log.
Support::ErrorException GetCurrentExceptionAsDiagnostic();

// Only inside a handler: the exception being handled as a general error: HY000 "GenErr1" with the message of
// an ErrorException or of memory exhaustion, "InternalErr" for any other exception.
Support::ErrorException GetCurrentExceptionAsGeneralError();

// Whether the error's message would show the program's inside (a source file, a function, a failed check):
// a general error whose key is one of the Support layer's checks of the program itself. The diagnostics
// show "InternalErr" in its place.
bool IsInternalFailure(const Support::ErrorException& in_exception);
} // namespace Velmo::ODBC
