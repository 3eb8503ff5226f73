#pragma once
// Reentrant scanner of interval literals. It reads a caller-owned buffer in place (the text followed by two
// NUL bytes) and takes all its memory from the context's tracked allocator.

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
class IntervalParserContext;
struct IntervalScanner;
struct IntervalScanBuffer;

// Token codes; single characters are returned as their own code.
enum IntervalTokenCode : int32_t
{
    INTERVAL_TOKEN_END = 0,
    YEAR_T = 258,
    MONTH_T = 259,
    DAY_T = 260,
    HOUR_T = 261,
    MINUTE_T = 262,
    SECOND_T = 263,
    TO_T = 264,
    INTERVAL_T = 265,
    INTERVALVALUE_T = 266,
    PRECISION_T = 267,
    // A NUL byte inside the text: no rule of the grammar accepts it (it must not read as the end).
    INTERVAL_TOKEN_NUL_BYTE = 268,
};

struct IntervalTokenValue
{
    const char* m_text = nullptr; // INTERVALVALUE_T: the whole token, quotes included
    size_t m_length = 0;
    int32_t m_precision = 0; // PRECISION_T
};

// Creates a scanner whose extra data is the context; 0 on success.
int velmo_interval_parser_lex_init_extra(IntervalParserContext* in_context, IntervalScanner** out_scanner);

// Destroys the scanner and any buffer still open on it; 0 on success.
int velmo_interval_parser_lex_destroy(IntervalScanner* in_scanner);

// Opens a buffer over in_base[0, in_size), whose last two bytes must be NUL, and makes it current. Null when
// they are not. Out of memory throws the C string "out of dynamic memory in
// velmo_interval_parser__scan_buffer()".
IntervalScanBuffer* velmo_interval_parser__scan_buffer(char* in_base, int32_t in_size,
                                                       IntervalScanner* in_scanner);

void velmo_interval_parser__delete_buffer(IntervalScanBuffer* in_buffer, IntervalScanner* in_scanner);

// The next token of the current buffer; INTERVAL_TOKEN_END at its end. A precision too large for 32 bits
// throws the number conversion's exception.
int32_t velmo_interval_parser_lex(IntervalTokenValue* out_value, IntervalScanner* in_scanner);

IntervalParserContext* velmo_interval_parser_get_extra(IntervalScanner* in_scanner);
} // namespace Velmo::Support
