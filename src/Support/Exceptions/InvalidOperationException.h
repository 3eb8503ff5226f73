#pragma once
// An operation refused in the object's current state (VE_ERR_INVALID_OPR).

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

#include <vector>

namespace Velmo::Support
{
class InvalidOperationException : public ErrorException
{
  public:
    explicit InvalidOperationException(const SupportError& in_error);
    InvalidOperationException(const SupportError& in_error, std::vector<LocalizableString> in_params);
};
} // namespace Velmo::Support

// VE_ERR_INVALID_OPR with the parameters of its convention: refusing function, source file, source line.
#define VELMO_THROW_INVALID_OPR(functionName)                                                                \
    VELMO_THROW(::Velmo::Support::InvalidOperationException(                                                 \
        ::Velmo::Support::VE_ERR_INVALID_OPR,                                                                \
        KEL_LOCALIZABLE_STRING_VEC3(                                                                         \
            (functionName), __FILE__,                                                                        \
            ::Velmo::Support::NumberConverter::ConvertIntNativeToWString(__LINE__))))
