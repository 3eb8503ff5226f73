#pragma once
// A failure named by a message key of component SUPPORT_ERROR, without parameters.

#include "Support/Exceptions/ErrorException.h"

namespace Velmo::Support
{
class ProductException : public ErrorException
{
  public:
    // Diag state DIAG_GENERAL_ERROR, the key with no parameters, row and column unknown.
    explicit ProductException(const velmo_wstring& in_messageKey);

    // Diag state DIAG_GENERAL_ERROR with a diagnostic of the caller's making.
    explicit ProductException(LocalizableDiagnostic in_diagnostic);
};
} // namespace Velmo::Support
