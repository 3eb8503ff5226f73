#include "Support/PlatformAbstraction/ICU/ICUErrors.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
UConverter* OpenICUConverter(EncodingType in_encoding)
{
    const char* name = ICUUtils::GetEncoding(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if ((nullptr != converter) && ((U_ZERO_ERROR == status) || (U_AMBIGUOUS_ALIAS_WARNING == status)))
        return converter;

    if (nullptr != converter)
        ucnv_close(converter);
    VELMO_TRACE(1, "ucnv_open() failed with %s", u_errorName(status));
    ThrowICUCreateConverterError(name);
}

void ThrowICUConvError(UErrorCode in_status)
{
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR,
                               LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICUConvError")
                                   .AddParameter(NumberConverter::ConvertInt64ToWString(in_status))
                                   .AddParameter(u_errorName(in_status))
                                   .Build()));
}

void ThrowICUCreateConverterError(const char* in_icuName)
{
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR,
                               LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICUCreateUConverterErr")
                                   .AddParameter(in_icuName)
                                   .Build()));
}
} // namespace Velmo::Support
