#pragma once
// Exceptions built from a Support error code: its diag state and key (component SUPPORT_ERROR), no row or
// column.

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableString.h"
#include "Support/Exceptions/SupportError.h"

#include <vector>

namespace Velmo::Support
{
// The diagnostic of a Support error with its parameters.
LocalizableDiagnostic MakeSupportDiagnostic(const SupportError& in_error,
                                            std::vector<LocalizableString> in_params);

class SupportException : public ErrorException
{
  public:
    explicit SupportException(const SupportError& in_error);
    SupportException(const SupportError& in_error, std::vector<LocalizableString> in_params);
};

// A grouping base for metadata failures; never thrown as itself.
class BadTypeMetadataException : public SupportException
{
  public:
    using SupportException::SupportException;
};

// VE_ERR_PREC_LESS_THAN_ZERO, or VE_ERR_PREC_EXCEEDED with parameters.
class BadPrecisionException : public BadTypeMetadataException
{
  public:
    using BadTypeMetadataException::BadTypeMetadataException;
};

// VE_ERR_SCALE_LESS_THAN_ZERO.
class BadScaleException : public BadTypeMetadataException
{
  public:
    using BadTypeMetadataException::BadTypeMetadataException;
};

// VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED with parameters.
class InvalidTypeConversionException : public SupportException
{
  public:
    using SupportException::SupportException;
};
} // namespace Velmo::Support
