#pragma once
// Decimal text to double and back, with "." as the decimal point whatever the process locale says.

#include <cstdint>

namespace Velmo::Support
{
// Parses a double from [in_start, in_end) like strtod, but independent of the C locale.
// Leading white space (0x09-0x0D, 0x20) and one "+" are skipped. errno is written on every call:
// 0 on success, EINVAL when no number was found, ERANGE when a non-zero number rounds to zero or to
// infinity (the result is then that zero or infinity). *out_end, when given, receives the end of the
// parsed text (the parse start when nothing was parsed). Null range pointers are fatal.
double velmo_strtod(const char* in_start, const char* in_end, const char** out_end = nullptr);

// The minimum buffer size of velmo_dtoa, terminating NUL included.
constexpr int VELMO_DTOA_BUFFER_SIZE = 25;

// Writes finite in_value with at most in_precision significant digits (17 at most) into out_buffer
// (at least VELMO_DTOA_BUFFER_SIZE bytes) in plain notation, without trailing fraction zeros; values
// above 2147483647 or below 10^-precision use "%.*g" notation. Returns the number of characters
// written, not counting the terminating NUL.
std::int32_t velmo_dtoa(double in_value, char* out_buffer, std::uint16_t in_precision);

// Writes finite in_value into out_buffer (at least VELMO_DTOA_BUFFER_SIZE bytes) as the shortest decimal text
// that reads back as the same double, or as the same float when in_isReal (in_value then holds a float's
// value): at most 17 or 9 significant digits, the nearest of the shortest. Plain notation for a decimal
// exponent from -4 to 15 (to 7 for a float), without trailing fraction zeros or a point without digits;
// otherwise one digit before the point and an exponent of at least two digits after its sign, as printf
// writes it ("1e-05", "1.7976931348623157e+308", "1.2345679e+08"). Negative zero is written as zero. Returns
// the number of characters written, not counting the terminating NUL.
std::int32_t velmo_shortest_dtoa(double in_value, bool in_isReal, char* out_buffer);
} // namespace Velmo::Support
