#include "Support/Exceptions/SupportException.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/StartupInitException.h"

#include <utility>

namespace Velmo::Support
{
LocalizableDiagnostic MakeSupportDiagnostic(const SupportError& in_error,
                                            std::vector<LocalizableString> in_params)
{
    return LocalizableDiagnostic(SUPPORT_ERROR, in_error.GetMessageKey(), std::move(in_params));
}

SupportException::SupportException(const SupportError& in_error)
    : SupportException(in_error, std::vector<LocalizableString>())
{
}

SupportException::SupportException(const SupportError& in_error, std::vector<LocalizableString> in_params)
    : ErrorException(in_error.GetDiagState(), MakeSupportDiagnostic(in_error, std::move(in_params)),
                     in_error.GetRowNumber(), in_error.GetColumnNumber())
{
}

InvalidArgumentException::InvalidArgumentException(const SupportError& in_error)
    : InvalidArgumentException(in_error, std::vector<LocalizableString>())
{
}

InvalidArgumentException::InvalidArgumentException(const SupportError& in_error,
                                                   std::vector<LocalizableString> in_params)
    : ErrorException(in_error.GetDiagState(), MakeSupportDiagnostic(in_error, std::move(in_params)),
                     in_error.GetRowNumber(), in_error.GetColumnNumber())
{
}

InvalidOperationException::InvalidOperationException(const SupportError& in_error)
    : InvalidOperationException(in_error, std::vector<LocalizableString>())
{
}

InvalidOperationException::InvalidOperationException(const SupportError& in_error,
                                                     std::vector<LocalizableString> in_params)
    : ErrorException(in_error.GetDiagState(), MakeSupportDiagnostic(in_error, std::move(in_params)),
                     in_error.GetRowNumber(), in_error.GetColumnNumber())
{
}

ProductException::ProductException(const velmo_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, in_messageKey, -1, -1)
{
}

ProductException::ProductException(LocalizableDiagnostic in_diagnostic)
    : ErrorException(DIAG_GENERAL_ERROR, std::move(in_diagnostic), -1, -1)
{
}

StartupInitException::StartupInitException(velmo_wstring in_messageText)
    : ProductException(LocalizableDiagnostic(std::move(in_messageText), 0))
{
}
} // namespace Velmo::Support
