#pragma once
// Checked integer narrowing: every failed bound check ends in ThrowNumberCastError ("NumberCastError").

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Velmo::Support
{
// Traces "The cast failed: ..." and throws ErrorException (DIAG_GENERAL_ERROR, SUPPORT_ERROR,
// "NumberCastError") with the parameters source value, source type, destination type, failed check, function,
// line, file.
[[noreturn]] void ThrowNumberCastError(const char* in_functionName, int in_line, const char* in_sourceValue,
                                       const char* in_sourceType, const char* in_destinationType,
                                       const char* in_fileName, const char* in_failedCheck);

// The name of an integer type as the cast failure reports it.
template <class T> constexpr const char* NumberCastTypeName()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return "bool";
    else if constexpr (std::is_same_v<U, char>)
        return "char";
    else if constexpr (std::is_same_v<U, signed char>)
        return "signed char";
    else if constexpr (std::is_same_v<U, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<U, char16_t>)
        return "char16_t";
    else if constexpr (std::is_same_v<U, char32_t>)
        return "char32_t";
    else if constexpr (std::is_same_v<U, wchar_t>)
        return "wchar_t";
    else if constexpr (std::is_same_v<U, short>)
        return "short";
    else if constexpr (std::is_same_v<U, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<U, int>)
        return "int";
    else if constexpr (std::is_same_v<U, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<U, long>)
        return "long";
    else if constexpr (std::is_same_v<U, unsigned long>)
        return "unsigned long";
    else if constexpr (std::is_same_v<U, long long>)
        return "long long";
    else if constexpr (std::is_same_v<U, unsigned long long>)
        return "unsigned long long";
    else
        return "integer";
}

namespace NumberCastDetail
{
// a < b for integers of any signedness (also the character types, which std::cmp_less refuses).
template <class A, class B> constexpr bool Less(A in_a, B in_b)
{
    if constexpr (std::is_signed_v<A> == std::is_signed_v<B>)
        return in_a < in_b;
    else if constexpr (std::is_signed_v<A>)
        return (in_a < 0) || (static_cast<std::uintmax_t>(in_a) < static_cast<std::uintmax_t>(in_b));
    else
        return (in_b >= 0) && (static_cast<std::uintmax_t>(in_a) < static_cast<std::uintmax_t>(in_b));
}
} // namespace NumberCastDetail

// One bound check of a cast from TFrom to TTo: when in_checkResult is false, the cast failure is raised.
template <class TFrom, class TTo>
inline void CheckNumberCast(bool in_checkResult, const char* in_functionName, int in_line, TFrom in_value,
                            const char* in_fileName, const char* in_failedCheck)
{
    static_assert(std::is_integral_v<TFrom> && std::is_integral_v<TTo>);
    if (in_checkResult)
        return;

    char valueText[24] = {};
    if constexpr (std::is_same_v<std::remove_cv_t<TFrom>, bool>)
    {
        valueText[0] = in_value ? '1' : '0';
    }
    else
    {
        using Wide = std::conditional_t<std::is_signed_v<TFrom>, std::intmax_t, std::uintmax_t>;
        const auto result =
            std::to_chars(valueText, valueText + sizeof(valueText) - 1, static_cast<Wide>(in_value));
        *result.ptr = '\0';
    }
    ThrowNumberCastError(in_functionName, in_line, valueText, NumberCastTypeName<TFrom>(),
                         NumberCastTypeName<TTo>(), in_fileName, in_failedCheck);
}

// Converts an integer to another integer type, or raises the cast failure when the value does not fit.
template <class TTo, class TFrom>
inline TTo velmo_numeric_cast(TFrom in_value, const char* in_functionName, const char* in_fileName,
                              int in_line)
{
    static_assert(std::is_integral_v<TFrom> && std::is_integral_v<TTo>);
    if constexpr (std::is_signed_v<TFrom> && !std::is_signed_v<TTo>)
    {
        CheckNumberCast<TFrom, TTo>(in_value >= 0, in_functionName, in_line, in_value, in_fileName,
                                    "trying to assign a negative number to an unsigned type.");
    }
    if constexpr (std::is_signed_v<TFrom> && std::is_signed_v<TTo> &&
                  NumberCastDetail::Less(std::numeric_limits<TFrom>::min(), std::numeric_limits<TTo>::min()))
    {
        CheckNumberCast<TFrom, TTo>(!NumberCastDetail::Less(in_value, std::numeric_limits<TTo>::min()),
                                    in_functionName, in_line, in_value, in_fileName,
                                    "in_value >= std::numeric_limits<TTo>::min()");
    }
    if constexpr (NumberCastDetail::Less(std::numeric_limits<TTo>::max(), std::numeric_limits<TFrom>::max()))
    {
        CheckNumberCast<TFrom, TTo>(!NumberCastDetail::Less(std::numeric_limits<TTo>::max(), in_value),
                                    in_functionName, in_line, in_value, in_fileName,
                                    "in_value <= std::numeric_limits<TTo>::max()");
    }
    return static_cast<TTo>(in_value);
}
} // namespace Velmo::Support

// A checked narrowing at the call site: VELMO_NUMERIC_CAST(std::int32_t, length).
#define VELMO_NUMERIC_CAST(TTo, value)                                                                       \
    ::Velmo::Support::velmo_numeric_cast<TTo>((value), __PRETTY_FUNCTION__, __FILE__, __LINE__)
