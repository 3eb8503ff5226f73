#pragma once
// Refusals of the callbacks through which a data-store driver reaches the ODBC layer's parameter data
// (reading input values, writing output values, asking for parameter metadata). Each is an ErrorException of
// the general-error state (SQLSTATE HY000) that adds nothing: the class only tells a catcher which refusal it
// is. BadDefaultParamException is thrown by a driver's Execute for a parameter that asks for its default
// value where the driver has none.

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
using Support::velmo_row_t;
using Support::velmo_wstring;

class CallbackException : public Support::ErrorException
{
  public:
    // The key of a component with its parameters, at a record's row and column (-1: none).
    CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                      const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                      std::int32_t in_columnNumber);

    CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                      velmo_row_t in_rowNumber, std::int32_t in_columnNumber);

    // No row or column.
    CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey);

    CallbackException(Support::LocalizableDiagnostic in_diagnostic, velmo_row_t in_rowNumber,
                      std::int32_t in_columnNumber);
};

// A callback made in a state that does not allow it.
class BadStateException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};

// Reading the input value of an output parameter.
class ReadFromOutputParamException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};

// Reading an input parameter that has no data here (sent in pieces, or a default).
class NoDataInputParamException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};

// Writing to a parameter that uses its default value.
class WriteToDefaultParamException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};

// Writing to an input parameter.
class WriteToInputParamException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};

// A parameter asking for a default value the driver does not have.
class BadDefaultParamException : public CallbackException
{
  public:
    using CallbackException::CallbackException;
};
} // namespace Velmo::DSI
