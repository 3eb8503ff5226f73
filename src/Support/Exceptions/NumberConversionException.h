#pragma once
// Failures of number/text conversion. Catch NumberConversionException for both kinds.

#include "Support/Exceptions/ProductException.h"

namespace Velmo::Support
{
// A grouping base; never thrown as itself.
class NumberConversionException : public ProductException
{
  public:
    using ProductException::ProductException;
};

// The text is no number of the requested kind, or the number does not fit the caller's buffer.
class NumberConversionInvalidDataException : public NumberConversionException
{
  public:
    using NumberConversionException::NumberConversionException;
};

// The number lies outside the range of the requested type.
class NumberConversionOutOfRangeException : public NumberConversionException
{
  public:
    using NumberConversionException::NumberConversionException;
};
} // namespace Velmo::Support
