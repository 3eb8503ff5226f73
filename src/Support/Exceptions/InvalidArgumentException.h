#pragma once
// A caller passed an argument the callee refuses (VE_ERR_INVALID_ARG, VE_ERR_INVALID_ARG_PARAM).

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

#include <vector>

namespace Velmo::Support
{
class InvalidArgumentException : public ErrorException
{
  public:
    explicit InvalidArgumentException(const SupportError& in_error);
    InvalidArgumentException(const SupportError& in_error, std::vector<LocalizableString> in_params);
};
} // namespace Velmo::Support

// VE_ERR_INVALID_ARG with the parameters of its convention: source file, source line.
#define VELMO_THROW_INVALID_ARG()                                                                            \
    VELMO_THROW(::Velmo::Support::InvalidArgumentException(                                                  \
        ::Velmo::Support::VE_ERR_INVALID_ARG,                                                                \
        KEL_LOCALIZABLE_STRING_VEC2(                                                                         \
            __FILE__, ::Velmo::Support::NumberConverter::ConvertIntNativeToWString(__LINE__))))

// VE_ERR_INVALID_ARG_PARAM with the parameters of its convention: parameter name, source file, source line.
#define VELMO_THROW_INVALID_ARG_PARAM(parameterName)                                                         \
    VELMO_THROW(::Velmo::Support::InvalidArgumentException(                                                  \
        ::Velmo::Support::VE_ERR_INVALID_ARG_PARAM,                                                          \
        KEL_LOCALIZABLE_STRING_VEC3(                                                                         \
            (parameterName), __FILE__,                                                                       \
            ::Velmo::Support::NumberConverter::ConvertIntNativeToWString(__LINE__))))
