#pragma once
// Exceptions of the ODBC layer's own making, all of its component (ODBC_ERROR) with no row or column:
// - ODBCInternalException: an inconsistency an application can cause, reported as HY000 with a key;
// - NoDataException: a read that finds nothing; the frames answer SQL_NO_DATA and post no record;
// - InvalidTypeException and its C and SQL forms: a concise type a descriptor record refuses
//   ("IllegalDescConciseType"), which the frames report as HY021.

#include "Support/Exceptions/ErrorException.h"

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

class InvalidTypeException : public ODBCInternalException
{
  public:
    InvalidTypeException();
};

class InvalidCTypeException : public InvalidTypeException
{
};

class InvalidSQLTypeException : public InvalidTypeException
{
};

// Throws a copy of the exception, traced as every throw is.
[[noreturn]] void ThrowODBCInternalException(const ODBCInternalException& in_exception);
} // namespace Velmo::ODBC
