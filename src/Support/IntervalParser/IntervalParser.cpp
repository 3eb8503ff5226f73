// Recursive-descent parser of interval literals over the scanner of IntervalLexer. Grammar:
//   literal    : INTERVAL sign VALUE qualifier | '{' INTERVAL sign VALUE qualifier '}'
//   sign       : '+' | '-' | (empty)
//   qualifier  : nonsecond ['(' p ')']
//              | SECOND ['(' p [',' q] ')']
//              | nonsecond ['(' p ')'] TO (nonsecond | SECOND ['(' q ')'])
//   nonsecond  : YEAR | MONTH | DAY | HOUR | MINUTE
// and the whole text must be consumed. The grammar nests no deeper than one level, so no parse stack is
// kept and the only memory used is the scanner's, from the tracked allocator.

#include "Support/IntervalParser/IntervalParser.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/IntervalParser/IntervalLexer.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Velmo::Support
{
namespace
{
// Field codes of the datetime keywords.
constexpr int32_t FIELD_MONTH = 0;
constexpr int32_t FIELD_YEAR = 1;
constexpr int32_t FIELD_DAY = 3;
constexpr int32_t FIELD_HOUR = 4;
constexpr int32_t FIELD_MINUTE = 5;
constexpr int32_t FIELD_SECOND = 6;

int32_t FieldCode(int32_t in_token)
{
    switch (in_token)
    {
    case YEAR_T:
        return FIELD_YEAR;
    case MONTH_T:
        return FIELD_MONTH;
    case DAY_T:
        return FIELD_DAY;
    case HOUR_T:
        return FIELD_HOUR;
    case MINUTE_T:
        return FIELD_MINUTE;
    case SECOND_T:
        return FIELD_SECOND;
    default:
        return -1;
    }
}

struct FieldPair
{
    int32_t m_start;
    int32_t m_end;
    int32_t m_type;
};

constexpr FieldPair FIELD_PAIRS[] = {
    {FIELD_YEAR, FIELD_MONTH, INTERVAL_TYPE_YEAR_TO_MONTH},
    {FIELD_DAY, FIELD_HOUR, INTERVAL_TYPE_DAY_TO_HOUR},
    {FIELD_DAY, FIELD_MINUTE, INTERVAL_TYPE_DAY_TO_MINUTE},
    {FIELD_DAY, FIELD_SECOND, INTERVAL_TYPE_DAY_TO_SECOND},
    {FIELD_HOUR, FIELD_MINUTE, INTERVAL_TYPE_HOUR_TO_MINUTE},
    {FIELD_HOUR, FIELD_SECOND, INTERVAL_TYPE_HOUR_TO_SECOND},
    {FIELD_MINUTE, FIELD_SECOND, INTERVAL_TYPE_MINUTE_TO_SECOND},
};

int32_t PairType(int32_t in_start, int32_t in_end)
{
    for (const FieldPair& pair : FIELD_PAIRS)
    {
        if ((pair.m_start == in_start) && (pair.m_end == in_end))
        {
            return pair.m_type;
        }
    }
    return INTERVAL_TYPE_INVALID;
}

// One parse: a token of lookahead over the scanner, the grammar's actions on the context's result.
class LiteralParser
{
  public:
    LiteralParser(IntervalScanner* in_scanner, IntervalParserContext& io_context)
        : m_scanner(in_scanner), m_context(io_context)
    {
    }

    // 0 on success, 1 on a syntax error (reported to velmo_interval_parser_error).
    int Run()
    {
        IntervalData& data = m_context.GetIntervalData();
        data = IntervalData();

        Advance();
        const bool braced = Accept('{');
        if (!Accept(INTERVAL_T))
        {
            return SyntaxError();
        }

        data.m_isNegative = false;
        if (Accept('-'))
        {
            data.m_isNegative = true;
        }
        else
        {
            Accept('+');
        }

        if (INTERVALVALUE_T != m_token)
        {
            return SyntaxError();
        }
        m_context.OnIntervalStringParsed(m_value.m_text, m_value.m_length);
        Advance();

        if (!ParseQualifier(data))
        {
            return SyntaxError();
        }
        if (braced && !Accept('}'))
        {
            return SyntaxError();
        }
        if (INTERVAL_TOKEN_END != m_token)
        {
            return SyntaxError();
        }
        return 0;
    }

  private:
    void Advance() { m_token = velmo_interval_parser_lex(&m_value, m_scanner); }

    bool Accept(int32_t in_token)
    {
        if (m_token != in_token)
        {
            return false;
        }
        Advance();
        return true;
    }

    int SyntaxError()
    {
        velmo_interval_parser_error(&m_context, "syntax error");
        return 1;
    }

    // '(' PRECISION ')' or nothing; false on a syntax error.
    bool OptionalPrecision(bool& out_written, int32_t& out_precision)
    {
        out_written = false;
        if (!Accept('('))
        {
            return true;
        }
        if (PRECISION_T != m_token)
        {
            return false;
        }
        out_precision = m_value.m_precision;
        Advance();
        out_written = true;
        return Accept(')');
    }

    bool ParseQualifier(IntervalData& io_data)
    {
        const int32_t startField = FieldCode(m_token);
        if (-1 == startField)
        {
            return false;
        }
        Advance();

        if (FIELD_SECOND == startField)
        {
            // SECOND alone: ['(' leading [',' fractional] ')'].
            io_data.m_leadingPrecision = 2;
            io_data.m_hasLeadingPrecision = false;
            io_data.m_fractionalPrecision = 6;
            io_data.m_hasFractionalPrecision = false;
            if (Accept('('))
            {
                if (PRECISION_T != m_token)
                {
                    return false;
                }
                const int32_t leading = m_value.m_precision;
                Advance();
                io_data.m_leadingPrecision = leading;
                io_data.m_hasLeadingPrecision = true;
                if (Accept(','))
                {
                    if (PRECISION_T != m_token)
                    {
                        return false;
                    }
                    io_data.m_fractionalPrecision = static_cast<int16_t>(m_value.m_precision);
                    io_data.m_hasFractionalPrecision = true;
                    Advance();
                }
                if (!Accept(')'))
                {
                    return false;
                }
            }
            io_data.m_type = INTERVAL_TYPE_SECOND;
            return true;
        }

        // A non-second field, alone or as the start field.
        bool written = false;
        int32_t leading = 2;
        if (!OptionalPrecision(written, leading))
        {
            return false;
        }
        io_data.m_leadingPrecision = written ? leading : 2;
        io_data.m_hasLeadingPrecision = written;
        io_data.m_fractionalPrecision = 0;
        io_data.m_hasFractionalPrecision = false;

        if (!Accept(TO_T))
        {
            io_data.m_type = startField;
            return true;
        }

        const int32_t endField = FieldCode(m_token);
        if (-1 == endField)
        {
            return false;
        }
        Advance();
        if (FIELD_SECOND == endField)
        {
            int32_t fractional = 6;
            if (!OptionalPrecision(written, fractional))
            {
                return false;
            }
            io_data.m_fractionalPrecision = written ? static_cast<int16_t>(fractional) : int16_t{6};
            io_data.m_hasFractionalPrecision = written;
        }
        io_data.m_type = PairType(startField, endField);
        return true;
    }

    IntervalScanner* m_scanner;
    IntervalParserContext& m_context;
    int32_t m_token = INTERVAL_TOKEN_END;
    IntervalTokenValue m_value;
};
} // namespace

void velmo_interval_parser_error(IntervalParserContext* in_context, const char* in_message)
{
    (void)in_context;
    if (0 == std::strcmp(in_message, "syntax error"))
    {
        return;
    }
    VELMO_THROW(velmo_wstring(std::string("Velmo::Support::IntervalParser::Parse() failed: ") + in_message));
}

IntervalParser::IntervalParser()
{
    VELMO_ASSERT(!velmo_interval_parser_lex_init_extra(&m_context, &m_scanner));
}

IntervalParser::~IntervalParser()
{
    VELMO_ASSERT(!velmo_interval_parser_lex_destroy(m_scanner));
}

bool IntervalParser::Parse(const char* in_text, size_t in_length, IntervalData& io_result)
{
    VELMO_ASSERT(in_text || (0 == in_length));
    io_result.m_value.reset();
    m_scanBuff.reserve(in_length + 2);
    m_scanBuff.assign(in_text ? in_text : "", in_length);
    m_scanBuff.push_back('\0');
    m_scanBuff.push_back('\0');

    const size_t bufferLength = m_scanBuff.size();
    CheckNumberCast<size_t, int32_t>(bufferLength <= static_cast<size_t>(std::numeric_limits<int32_t>::max()),
                                     __PRETTY_FUNCTION__, __LINE__, bufferLength, __FILE__,
                                     "bufferLength <= std::numeric_limits<int32_t>::max()");
    IntervalScanBuffer* const m_state =
        velmo_interval_parser__scan_buffer(m_scanBuff.data(), static_cast<int32_t>(bufferLength), m_scanner);
    VELMO_ASSERT(m_state);

    m_context.m_intervalData = &io_result;
    m_context.m_intervalString.reset();
    bool succeeded = false;
    try
    {
        succeeded = (0 == LiteralParser(m_scanner, m_context).Run());
        if (succeeded)
        {
            VELMO_ASSERT(m_context.m_intervalString);
            VELMO_ASSERT(m_context.m_intervalString->data() >= m_scanBuff.data());
            VELMO_ASSERT((m_context.m_intervalString->data() + m_context.m_intervalString->size()) <=
                         (m_scanBuff.data() + m_scanBuff.size()));
            const size_t offset = static_cast<size_t>(m_context.m_intervalString->data() - m_scanBuff.data());
            io_result.m_value = std::string_view(in_text + offset, m_context.m_intervalString->size());
        }
    }
    catch (...)
    {
        VELMO_TRACE(1, "Rethrowing current exception");
        m_context.m_intervalData = nullptr;
        velmo_interval_parser__delete_buffer(m_state, m_scanner);
        throw;
    }
    m_context.m_intervalData = nullptr;
    velmo_interval_parser__delete_buffer(m_state, m_scanner);
    return succeeded;
}
} // namespace Velmo::Support
