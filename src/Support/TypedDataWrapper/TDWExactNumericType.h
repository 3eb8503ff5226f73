#pragma once
// Value of the SQL NUMERIC and DECIMAL types: sign x magnitude x 10^exponent, up to 134 significant digits.
// A fixed-size plain object (value holders keep it inline); only ToString allocates.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
class TDWExactNumericType
{
  public:
    // Most significant digits a value holds.
    static constexpr std::int32_t MAX_DIGITS = 134;
    // Size of the buffer ToCharKey needs.
    static constexpr std::size_t CHAR_KEY_SIZE = 134;

    // Zero, exponent 0, positive.
    TDWExactNumericType();

    // Integers: sign from the value, exponent 0 (or -scale).
    explicit TDWExactNumericType(std::int8_t in_value);
    explicit TDWExactNumericType(std::int16_t in_value);
    explicit TDWExactNumericType(std::int32_t in_value);
    explicit TDWExactNumericType(std::int64_t in_value);
    TDWExactNumericType(std::int8_t in_value, std::int32_t in_scale);
    TDWExactNumericType(std::int16_t in_value, std::int32_t in_scale);
    explicit TDWExactNumericType(std::uint8_t in_value);
    explicit TDWExactNumericType(std::uint16_t in_value);
    explicit TDWExactNumericType(std::uint32_t in_value);
    explicit TDWExactNumericType(std::uint64_t in_value);
    // A magnitude with a scale and a sign (negative when in_sign < 0).
    TDWExactNumericType(std::uint8_t in_magnitude, std::int32_t in_scale, std::int16_t in_sign);
    TDWExactNumericType(std::uint16_t in_magnitude, std::int32_t in_scale, std::int16_t in_sign);
    TDWExactNumericType(std::uint32_t in_magnitude, std::int32_t in_scale, std::int16_t in_sign);
    TDWExactNumericType(std::uint64_t in_magnitude, std::int32_t in_scale, std::int16_t in_sign);

    // Binary floating point, rounded to 9 (float) or 17 (double) significant digits. Finite values only.
    explicit TDWExactNumericType(float in_value);
    explicit TDWExactNumericType(double in_value);

    // Decimal text (need not end with a NUL). Without in_throwOnError a rejected text marks the value
    // invalid.
    TDWExactNumericType(const char* in_text, std::size_t in_length, bool in_throwOnError = true);

    // The 16 value bytes of an ODBC numeric, positive when its sign byte is 1, exponent -in_scale; the
    // struct's own precision and scale are not read.
    TDWExactNumericType(const SQL_NUMERIC_STRUCT& in_numeric, std::int16_t in_scale);

    // A copy is always valid; assignment copies the invalid flag too.
    TDWExactNumericType(const TDWExactNumericType& in_other);
    TDWExactNumericType& operator=(const TDWExactNumericType& in_other) = default;

    // Setters (exponent 0 for the integers; the invalid flag is cleared).
    void Set(std::int8_t in_value);
    void Set(std::int16_t in_value);
    void Set(std::int32_t in_value);
    void Set(std::int64_t in_value);
    void Set(std::uint8_t in_value);
    void Set(std::uint16_t in_value);
    void Set(std::uint32_t in_value);
    void Set(std::uint64_t in_value);
    void Set(float in_value);
    void Set(double in_value);
    // NUL-terminated text.
    void Set(const char* in_text, bool in_throwOnError);
    // Little-endian magnitude bytes (at most 56), exponent -in_scale. A rejected length throws
    // VE_ERR_TDW_NUMERIC_RANGE, or without in_throwOnError marks the value invalid and changes nothing else.
    void Set(const std::uint8_t* in_bytes, std::int16_t in_length, bool in_positive, std::int16_t in_scale,
             bool in_throwOnError);
    // Parses decimal text: [sign] digits [. digits] [e|E exponent]. Throws SupportException
    // (VE_ERR_TDW_NUMERIC_STRING, VE_ERR_TDW_NUMERIC_RANGE) with the text and "ToString".
    void FromString(const char* in_text, std::size_t in_length);

    // Queries. Zero is unsigned for all of them.
    int Compare(const TDWExactNumericType& in_other) const;
    bool operator==(std::int32_t in_value) const;
    bool operator<(std::int32_t in_value) const;
    bool operator>=(std::int32_t in_value) const;
    bool IsZero() const { return m_magnitude.IsZero(); }
    bool IsNonNegative() const { return m_sign > 0 || IsZero(); }
    // False only after a rejected non-throwing parse or byte length.
    bool IsValid() const { return !m_isInvalid; }
    bool HasFractionalPart() const;
    std::int32_t GetScale() const { return -m_exponent; }
    std::int32_t GetExponent() const { return m_exponent; }
    // +1 or -1; a zero may carry either.
    std::int8_t GetSign() const { return m_sign; }
    const LargeInteger& GetMagnitude() const { return m_magnitude; }
    // Digits the value needs at its scale (saturates at 32767).
    std::int16_t GetPrecision() const;
    // Buffer size ToCharArray needs, NUL included.
    std::size_t GetCharArraySize(bool in_keepLeadingZero) const;
    // Equal values of moderate size hash alike whatever their scale.
    std::uint64_t Hash(std::uint32_t in_seed) const;

    // Arithmetic and rescaling.
    TDWExactNumericType operator+(const TDWExactNumericType& in_other) const;
    // Truncates to the scale; returns whether digits were dropped. Overflow (or integer digits dropped by a
    // negative scale) throws VE_ERR_TDW_NUMERIC_ARITHMETIC and leaves the value unchanged.
    bool SetScale(std::int16_t in_scale);
    // Rounds half away from zero to the scale (negative scales round to tens, hundreds, ...).
    void Round(std::int16_t in_scale);
    // Truncates to the scale and checks the precision (VE_ERR_TDW_NUMERIC_RANGE when it does not fit).
    void Adjust(std::uint16_t in_precision, std::int16_t in_scale, bool* out_truncated = nullptr);

    // Machine numbers, fractions truncated toward zero. Out of range sets the flag (cleared first); the
    // signed getters then give 0, the unsigned ones what the magnitude's getter gives (callers ignore it).
    std::int8_t GetInt8(bool& out_outOfRange) const;
    std::int16_t GetInt16(bool& out_outOfRange) const;
    std::int32_t GetInt32(bool& out_outOfRange) const;
    std::int64_t GetInt64(bool& out_outOfRange) const;
    std::uint8_t GetUInt8(bool& out_outOfRange) const;
    std::uint16_t GetUInt16(bool& out_outOfRange) const;
    std::uint32_t GetUInt32(bool& out_outOfRange) const;
    std::uint64_t GetUInt64(bool& out_outOfRange) const;
    float GetFloat(bool& out_outOfRange) const;
    double GetDouble(bool& out_outOfRange) const;
    // The first in_digitCount fraction digits as an integer (12.345 with 2 gives 34, truncated).
    std::uint32_t GetFraction(bool& out_truncated, bool& out_overflow, std::int16_t in_digitCount) const;

    // Text of the representation (12.00 stays 12.00). Returns the length; writes a NUL.
    // The buffer must hold GetCharArraySize(in_keepLeadingZero) characters (fatal assertion).
    std::size_t ToCharArray(char* out_buffer, std::size_t in_bufferSize, bool in_keepLeadingZero) const;
    std::string ToString(bool in_keepLeadingZero = false) const;
    // Hash key of the value (12.00 and 12 both give 12), at most CHAR_KEY_SIZE characters, no NUL.
    std::size_t ToCharKey(char* io_char) const;
    // Rescales a copy to in_scale (precision clamped to 0..127, scale to -128..127) and fills the struct;
    // sign byte 1 for a positive sign, else 0. Overflow (more than the precision, or than 38 digits) leaves
    // it untouched.
    void ToSqlNumericStruct(SQL_NUMERIC_STRUCT& out_numeric, std::int16_t in_precision, std::int16_t in_scale,
                            bool& out_overflow, bool& out_truncated) const;

    // Checks raw bytes of a value (type-descriptor callback): VE_ERR_INVALID_NUMERIC for a word count above
    // 14 or a sign byte other than 1 and 255.
    static void Validate(const void* in_data, std::size_t in_length);
    // Whether raw bytes of in_length form a value that every operation can use: a word count of at most 14
    // with the words above it zero, a sign byte of 1 or -1, the invalid flag clear and an exponent within
    // the range of a 16-bit scale. Never throws (application bytes).
    static bool IsValidImage(const void* in_data, std::size_t in_length) noexcept;

  private:
    // in_value rounded to the max_digits10 significant digits that identify it.
    template <typename Float> void SetFromBinary(Float in_value);
    // FromString; without in_throwOnError a rejected text marks the value invalid instead of throwing.
    void Parse(const char* in_text, std::size_t in_length, bool in_throwOnError);
    // Rescales by truncation; returns whether digits were dropped. On overflow the value is left unchanged.
    bool SetScaleTruncating(std::int32_t in_scale, bool& out_overflow);
    std::int32_t GetPrecision32() const;
    bool IsIntegerPartZero() const;
    // The magnitude scaled to exponent 0, truncated; false on overflow.
    bool GetIntegerMagnitude(LargeInteger& out_magnitude) const;

    std::int32_t m_exponent = 0;
    LargeInteger m_magnitude;
    std::int8_t m_sign = 1;
    bool m_isInvalid = false;
    // Named and kept zero, so that the 68-byte image (C BINARY, hashes of the holder's bytes) has no
    // undefined byte: the compiler copies members, not padding.
    std::uint16_t m_spare = 0;
};
// The exponent, the 60-byte magnitude, the sign, the flag and the spare bytes fill the 68 bytes: no padding.
static_assert(sizeof(TDWExactNumericType) == 4 + sizeof(LargeInteger) + 4);
} // namespace Velmo::Support
