// Hand-written scanner of interval literals: longest match, and among equal lengths the earlier rule.
//   keywords INTERVAL YEAR MONTH DAY HOUR MINUTE SECOND TO (any case), a quoted value ('' stays inside),
//   ( ) , + - . { } as themselves, digits as a precision, blank/tab/newline skipped, any other byte as
//   itself.

#include "Support/IntervalParser/IntervalLexer.h"

#include "Support/IntervalParser/IntervalParserContext.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <new>

namespace Velmo::Support
{
struct IntervalScanBuffer
{
    const char* m_base;
    size_t m_length; // the text, without the two final NULs
    size_t m_position;
};

struct IntervalScanner
{
    IntervalParserContext* m_extra;
    IntervalScanBuffer* m_buffer;
};

namespace
{
struct Keyword
{
    const char* m_text;
    size_t m_length;
    IntervalTokenCode m_code;
};

constexpr Keyword KEYWORDS[] = {
    {"INTERVAL", 8, INTERVAL_T}, {"YEAR", 4, YEAR_T},     {"MONTH", 5, MONTH_T},   {"DAY", 3, DAY_T},
    {"HOUR", 4, HOUR_T},         {"MINUTE", 6, MINUTE_T}, {"SECOND", 6, SECOND_T}, {"TO", 2, TO_T},
};

inline char ToUpperAscii(char in_char)
{
    return ((in_char >= 'a') && (in_char <= 'z')) ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

inline bool IsDigit(char in_char)
{
    return (in_char >= '0') && (in_char <= '9');
}

// Allocation from the tracked allocator, failing the way the scanner reports a lack of memory.
void* ScannerAlloc(IntervalParserContext& io_context, size_t in_size, const char* in_failure)
{
    try
    {
        return io_context.m_allocator.Malloc(in_size);
    }
    catch (const std::bad_alloc&)
    {
        VELMO_THROW(in_failure);
    }
}

// Length of the longest quoted value starting at in_start (a quote), 0 when no closing quote follows.
// The body is any run of non-quote bytes and doubled quotes.
size_t MatchQuotedValue(const char* in_text, size_t in_start, size_t in_end)
{
    size_t longest = 0;
    size_t i = in_start + 1;
    while (i < in_end)
    {
        if ('\'' != in_text[i])
        {
            ++i;
            continue;
        }
        // A quote here may close the value; a second one right after it continues the body.
        longest = i - in_start + 1;
        if ((i + 1 < in_end) && ('\'' == in_text[i + 1]))
        {
            i += 2;
            continue;
        }
        break;
    }
    return longest;
}
} // namespace

int velmo_interval_parser_lex_init_extra(IntervalParserContext* in_context, IntervalScanner** out_scanner)
{
    if ((nullptr == in_context) || (nullptr == out_scanner))
    {
        return 1;
    }
    void* memory = nullptr;
    try
    {
        memory = in_context->m_allocator.Malloc(sizeof(IntervalScanner));
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    *out_scanner = new (memory) IntervalScanner{in_context, nullptr};
    in_context->m_scanner = *out_scanner;
    return 0;
}

int velmo_interval_parser_lex_destroy(IntervalScanner* in_scanner)
{
    if (nullptr == in_scanner)
    {
        return 1;
    }
    IntervalParserContext* context = in_scanner->m_extra;
    if (nullptr != in_scanner->m_buffer)
    {
        velmo_interval_parser__delete_buffer(in_scanner->m_buffer, in_scanner);
    }
    if (context->m_scanner == in_scanner)
    {
        context->m_scanner = nullptr;
    }
    in_scanner->~IntervalScanner();
    context->m_allocator.Free(in_scanner);
    return 0;
}

IntervalScanBuffer* velmo_interval_parser__scan_buffer(char* in_base, int32_t in_size,
                                                       IntervalScanner* in_scanner)
{
    VELMO_ASSERT(in_scanner);
    if ((nullptr == in_base) || (in_size < 2) || ('\0' != in_base[in_size - 2]) ||
        ('\0' != in_base[in_size - 1]))
    {
        return nullptr;
    }
    void* memory = ScannerAlloc(*in_scanner->m_extra, sizeof(IntervalScanBuffer),
                                "out of dynamic memory in velmo_interval_parser__scan_buffer()");
    IntervalScanBuffer* buffer =
        new (memory) IntervalScanBuffer{in_base, static_cast<size_t>(in_size) - 2, 0};
    if (nullptr != in_scanner->m_buffer)
    {
        velmo_interval_parser__delete_buffer(in_scanner->m_buffer, in_scanner);
    }
    in_scanner->m_buffer = buffer;
    return buffer;
}

void velmo_interval_parser__delete_buffer(IntervalScanBuffer* in_buffer, IntervalScanner* in_scanner)
{
    if (nullptr == in_buffer)
    {
        return;
    }
    VELMO_ASSERT(in_scanner);
    if (in_scanner->m_buffer == in_buffer)
    {
        in_scanner->m_buffer = nullptr;
    }
    in_buffer->~IntervalScanBuffer();
    in_scanner->m_extra->m_allocator.Free(in_buffer);
}

IntervalParserContext* velmo_interval_parser_get_extra(IntervalScanner* in_scanner)
{
    VELMO_ASSERT(in_scanner);
    return in_scanner->m_extra;
}

int32_t velmo_interval_parser_lex(IntervalTokenValue* out_value, IntervalScanner* in_scanner)
{
    VELMO_ASSERT(in_scanner);
    VELMO_ASSERT(in_scanner->m_buffer);
    VELMO_ASSERT(out_value);
    IntervalScanBuffer& buffer = *in_scanner->m_buffer;
    const char* const text = buffer.m_base;
    const size_t end = buffer.m_length;
    size_t& pos = buffer.m_position;

    while ((pos < end) && ((' ' == text[pos]) || ('\t' == text[pos]) || ('\n' == text[pos])))
    {
        ++pos;
    }
    if (pos >= end)
    {
        return INTERVAL_TOKEN_END;
    }

    const char first = text[pos];

    // Keywords (no keyword is a prefix of another, so at most one matches).
    for (const Keyword& keyword : KEYWORDS)
    {
        if (end - pos < keyword.m_length)
        {
            continue;
        }
        bool matches = true;
        for (size_t i = 0; matches && (i < keyword.m_length); ++i)
        {
            matches = (ToUpperAscii(text[pos + i]) == keyword.m_text[i]);
        }
        if (matches)
        {
            pos += keyword.m_length;
            return keyword.m_code;
        }
    }

    if ('\'' == first)
    {
        const size_t length = MatchQuotedValue(text, pos, end);
        if (0 != length)
        {
            out_value->m_text = text + pos;
            out_value->m_length = length;
            pos += length;
            return INTERVALVALUE_T;
        }
    }

    if (IsDigit(first))
    {
        size_t length = 1;
        while ((pos + length < end) && IsDigit(text[pos + length]))
        {
            ++length;
        }
        // The buffer length was checked to fit 32 bits, so the digit count does too.
        out_value->m_precision =
            NumberConverter::ConvertStringToInt32(text + pos, static_cast<int32_t>(length), true);
        pos += length;
        return PRECISION_T;
    }

    ++pos;
    if ('\0' == first)
    {
        return INTERVAL_TOKEN_NUL_BYTE;
    }
    return static_cast<unsigned char>(first);
}
} // namespace Velmo::Support
