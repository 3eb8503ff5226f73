#pragma once
// An error that is raised as a standard exception inside the driver-support code and becomes an ODBC
// diagnostic only when someone asks for it.

#include <string>

namespace Velmo::DriverSupport
{
class ITranslatableException
{
  public:
    virtual ~ITranslatableException() = default;

    // Throws the error as an ErrorException carrying its message key and parameters.
    [[noreturn]] virtual void ThrowAsErrorException() const = 0;

    // The error's text.
    virtual std::string GenerateMessage() const = 0;
};
} // namespace Velmo::DriverSupport
