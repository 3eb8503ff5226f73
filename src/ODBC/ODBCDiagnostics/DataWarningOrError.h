#pragma once
// A conversion problem found while data moves between the data source and application buffers (for example
// 22002 "NullIndPtrNotSupplied"), posted through DiagManager::PostDataWarningOrError as an error or, when it
// is not one, as a warning.

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>

namespace Velmo::ODBC
{
class DataWarningOrError : public Support::ErrorException
{
  public:
    // A key of the ODBC component.
    DataWarningOrError(bool in_isError, Support::DiagState in_diagState,
                       const Support::velmo_wstring& in_messageKey, Support::velmo_row_t in_rowNumber,
                       std::int32_t in_columnNumber)
        : ErrorException(in_diagState, Support::ODBC_ERROR, in_messageKey, in_rowNumber, in_columnNumber),
          m_isError(in_isError)
    {
    }

    bool IsError() const { return m_isError; }

  private:
    bool m_isError;
};
} // namespace Velmo::ODBC
