#pragma once
// Constant tables for writing and scaling decimal numbers, shared by the number converters.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Velmo::Support::DecimalTables
{
namespace Impl
{
template <typename T, std::size_t Count> constexpr std::array<T, Count> PowersOfTen()
{
    std::array<T, Count> powers{};
    T power = 1;
    for (std::size_t i = 0; i < Count; ++i)
    {
        powers[i] = power;
        if (i + 1 < Count)
            power *= 10;
    }
    return powers;
}
} // namespace Impl

// 10^n for n in [0, 9]: every power of ten an unsigned 32-bit integer holds.
inline constexpr std::array<std::uint32_t, 10> POWERS_OF_TEN_U32 = Impl::PowersOfTen<std::uint32_t, 10>();

// 10^n for n in [0, 19]: every power of ten an unsigned 64-bit integer holds.
inline constexpr std::array<std::uint64_t, 20> POWERS_OF_TEN_U64 = Impl::PowersOfTen<std::uint64_t, 20>();

// 10^n for n in [0, 22]: the powers of ten a double holds exactly (5^22 < 2^53), so each product above is
// exact too.
inline constexpr std::array<double, 23> EXACT_POWERS_OF_TEN = Impl::PowersOfTen<double, 23>();

// "00" to "99": two digits are written per division by 100.
inline constexpr char DIGIT_PAIRS[201] = "00010203040506070809"
                                         "10111213141516171819"
                                         "20212223242526272829"
                                         "30313233343536373839"
                                         "40414243444546474849"
                                         "50515253545556575859"
                                         "60616263646566676869"
                                         "70717273747576777879"
                                         "80818283848586878889"
                                         "90919293949596979899";

static_assert(POWERS_OF_TEN_U32[9] == 1000000000U);
static_assert(POWERS_OF_TEN_U64[19] == 10000000000000000000ULL);
static_assert(EXACT_POWERS_OF_TEN[22] == 1e22);
} // namespace Velmo::Support::DecimalTables
