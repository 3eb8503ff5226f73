#pragma once
// Throw helpers of the typed data values: a Support error whose one parameter is the rejected text.

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Tools/Trace.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Velmo::Support::Impl
{
// The rejected text (narrow, application encoding) as a wide message parameter; empty for a null text.
inline velmo_wstring MakeTextParameter(const char* in_text, size_t in_length)
{
    if (nullptr == in_text)
    {
        return velmo_wstring("");
    }
    const size_t maxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return velmo_wstring(in_text, static_cast<int32_t>((in_length < maxLength) ? in_length : maxLength));
}
} // namespace Velmo::Support::Impl

// Throws SupportException(code) with the text as its parameter, through the throw trace.
#define TDW_THROW_TEXT_ERROR(code, text, length)                                                             \
    VELMO_THROW(::Velmo::Support::SupportException(                                                          \
        ::Velmo::Support::SupportError(::Velmo::Support::code),                                              \
        KEL_LOCALIZABLE_STRING_VEC1(::Velmo::Support::Impl::MakeTextParameter((text), (length)))))
