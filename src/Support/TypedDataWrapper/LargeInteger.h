#pragma once
// Unsigned magnitude of at most 448 bits under every exact numeric value: fixed capacity, no allocation.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace Velmo::Support
{
class LargeInteger
{
  public:
    static constexpr std::uint16_t WORD_ARRAY_SIZE = 14;
    // 2^448 - 1 has 135 decimal digits; 10^134 is the largest power of ten that fits.
    static constexpr std::uint16_t MAX_DIGITS = 135;
    static constexpr std::uint16_t POWERS_OF_TEN_COUNT = 134;
    static constexpr std::uint16_t POWERS_OF_FIVE_COUNT = 165;
    // Size of the value bytes of an ODBC SQL_NUMERIC_STRUCT.
    static constexpr std::size_t SQL_NUMERIC_VAL_SIZE = 16;

    // Zero.
    constexpr LargeInteger() = default;

    constexpr explicit LargeInteger(std::uint8_t in_value)
        : LargeInteger(static_cast<std::uint32_t>(in_value))
    {
    }
    constexpr explicit LargeInteger(std::uint16_t in_value)
        : LargeInteger(static_cast<std::uint32_t>(in_value))
    {
    }
    constexpr explicit LargeInteger(std::uint32_t in_value)
    {
        m_words[0] = in_value;
        m_wordCount = (0 != in_value) ? 1 : 0;
    }
    // The absolute value.
    constexpr explicit LargeInteger(std::int32_t in_value)
        : LargeInteger(static_cast<std::uint32_t>(in_value < 0 ? 0U - static_cast<std::uint32_t>(in_value)
                                                               : static_cast<std::uint32_t>(in_value)))
    {
    }
    constexpr explicit LargeInteger(std::uint64_t in_value)
    {
        m_words[0] = static_cast<std::uint32_t>(in_value);
        m_words[1] = static_cast<std::uint32_t>(in_value >> 32);
        m_wordCount = (0 != m_words[1]) ? 2 : ((0 != m_words[0]) ? 1 : 0);
    }
    // The absolute value.
    constexpr explicit LargeInteger(std::int64_t in_value)
        : LargeInteger(static_cast<std::uint64_t>(in_value < 0 ? std::uint64_t{0} -
                                                                     static_cast<std::uint64_t>(in_value)
                                                               : static_cast<std::uint64_t>(in_value)))
    {
    }

    // Copies in_wordCount words (least significant first); zero words at the top are not counted.
    // More than WORD_ARRAY_SIZE words is a fatal assertion.
    LargeInteger(const std::uint32_t* in_words, std::uint16_t in_wordCount);

    // A constant: the word count and the words, least significant first (table entries and tests).
    constexpr LargeInteger(std::uint16_t in_wordCount, std::initializer_list<std::uint32_t> in_words)
    {
        std::uint16_t i = 0;
        for (std::uint32_t w : in_words)
        {
            if (i < WORD_ARRAY_SIZE)
                m_words[i] = w;
            ++i;
        }
        m_wordCount = in_wordCount;
        Normalize();
    }

    constexpr LargeInteger(const LargeInteger&) = default;
    constexpr LargeInteger& operator=(const LargeInteger&) = default;

    // Queries.
    constexpr std::uint16_t GetWordCount() const { return m_wordCount; }
    constexpr const std::uint32_t* GetWords() const { return m_words; }
    // Zero is held with count 0; a count of 1 with a zero word is accepted as zero too.
    constexpr bool IsZero() const { return 0 == m_wordCount || (1 == m_wordCount && 0 == m_words[0]); }
    // Decimal digit count; 1 for zero.
    std::uint16_t GetNumberOfDigits() const;
    // -1, 0 or 1.
    int Compare(const LargeInteger& in_other) const;
    bool operator>(const LargeInteger& in_other) const { return Compare(in_other) > 0; }
    bool operator>(std::int32_t in_value) const;
    bool operator==(const LargeInteger& in_other) const { return 0 == Compare(in_other); }
    // Throws SupportException VE_ERR_INVALID_NUMERIC when the word count is above WORD_ARRAY_SIZE.
    void Validate() const;

    // Arithmetic on magnitudes; results beyond 448 bits throw VE_ERR_TDW_NUMERIC_ARITHMETIC.
    LargeInteger operator+(const LargeInteger& in_other) const;
    // The left operand must not be the smaller (InvalidArgumentException "Subtract" otherwise).
    LargeInteger operator-(const LargeInteger& in_other) const;
    LargeInteger& operator*=(const LargeInteger& in_other);
    // Adds a value below 2^64 in place (rounding increments, remainder pieces).
    void AddUInt64(std::uint64_t in_value);

    // Multiplies by 10^exponent (exponent > 0) or divides, truncating (exponent < 0). On division the dropped
    // low part (value mod 10^-exponent) is added into io_remainder when one is given. Returns true when a
    // multiplication overflows; the value is then unusable (callers scale copies).
    bool ScaleByPow10(std::int32_t in_exponent, LargeInteger* io_remainder = nullptr);
    // As ScaleByPow10, but a division rounds half up on the first dropped digit.
    bool RoundedScaleByPow10(std::int32_t in_exponent);

    // Decimal digits only ('0' to '9'), leading zeros allowed, at most 135 digits.
    void FromString(const char* in_digits, std::size_t in_length);
    // Writes the digits with a '.' placed so that in_fracDigitCount digits follow it (none when <= 0), then a
    // NUL. The buffer holds max(digit count, in_fracDigitCount) + 2 characters. Returns the length before the
    // NUL.
    std::size_t ToString(char* out_buffer, std::int32_t in_fracDigitCount) const;
    // The 16 little-endian value bytes of SQL_NUMERIC_STRUCT and the digit count. More than 4 words:
    // overflow, nothing written; more than 38 digits: overflow, bytes and digit count written.
    void ToSqlNumericVal(std::uint8_t* out_val, std::uint8_t& out_precision, bool& out_overflow) const;

    // Machine integers; the signed getters negate when asked. Out of range sets out_overflow (signed getters
    // then return 0, unsigned ones the low bits).
    std::int8_t GetInt8(bool in_negate, bool& out_overflow) const;
    std::int16_t GetInt16(bool in_negate, bool& out_overflow) const;
    std::int32_t GetInt32(bool in_negate, bool& out_overflow) const;
    std::int64_t GetInt64(bool in_negate, bool& out_overflow) const;
    std::uint8_t GetUInt8(bool& out_overflow) const;
    std::uint16_t GetUInt16(bool& out_overflow) const;
    std::uint32_t GetUInt32(bool& out_overflow) const;
    std::uint64_t GetUInt64(bool& out_overflow) const;

    // Stores in_mantissa * 2^in_binaryExponent as this integer times 10^(returned decimal exponent). Exact
    // while the value stays within 19 significant digits between steps; extreme exponents are carried at 19
    // digits.
    std::int16_t SetFromBinary(std::uint64_t in_mantissa, std::int16_t in_binaryExponent);
    // The 24-bit float significand of this * 10^in_decimalExponent (bit 23 is the implicit bit of a normal
    // float) and its binary exponent (-127 for zero and subnormals). Meant for decimal exponents that keep
    // the value near the float range (callers check the magnitude first).
    std::uint32_t GetFloatMantissa(std::int32_t in_decimalExponent, std::int16_t& out_binaryExponent) const;
    // Reduction step of GetFloatMantissa: on return
    // in value * 10^in_decimalExponent ~= out value * 2^(32 * (out_wordExponent + 2 - out word count)).
    static void AdjustLargeIntegerToScale(LargeInteger& io_value, std::int32_t in_decimalExponent,
                                          std::int16_t& out_wordExponent);

    // 10^k for k = 1 to 134, 5^k for k = 1 to 165 (fatal assertion outside).
    static const LargeInteger& GetPowerOfTen(std::uint16_t in_power);
    static const LargeInteger& GetPowerOfFive(std::uint16_t in_power);

  private:
    constexpr void Normalize()
    {
        while (m_wordCount > 0 && 0 == m_words[m_wordCount - 1])
            --m_wordCount;
    }

    // Moves the (at most two) low words to words 12 and 13, that is multiplies by 2^384.
    void MoveToTopWords();

    friend struct LargeIntegerTables;

    std::uint32_t m_words[WORD_ARRAY_SIZE] = {};
    std::uint16_t m_wordCount = 0;
    // Named and kept zero, so that the value has no padding: copies of its bytes carry nothing undefined.
    std::uint16_t m_spare = 0;
};
static_assert(std::has_unique_object_representations_v<LargeInteger>);
} // namespace Velmo::Support
