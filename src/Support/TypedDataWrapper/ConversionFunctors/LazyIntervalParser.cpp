#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <stdexcept>

namespace Velmo::Support
{
LazyIntervalParser::LazyIntervalParser() noexcept = default;

LazyIntervalParser::~LazyIntervalParser() = default;

LazyIntervalParser::LazyIntervalParser(LazyIntervalParser&& in_other) noexcept = default;

LazyIntervalParser& LazyIntervalParser::operator=(LazyIntervalParser&& in_other) noexcept = default;

bool LazyIntervalParser::Parse(const char* in_text, std::size_t in_length, IntervalData& io_data)
{
    if (m_parser.IsNull())
        m_parser.Reset(new IntervalParser());
    try
    {
        return m_parser->Parse(in_text, in_length, io_data);
    }
    // The parser reports a precision it cannot read as a number-conversion error and other grammar failures
    // as a message text; all are bad text, which the kernels report as such.
    catch (const ErrorException&)
    {
        return false;
    }
    catch (const velmo_wstring&)
    {
        return false;
    }
    // Text of another encoding than the application's, where the parser names it in a message.
    catch (const std::runtime_error&)
    {
        return false;
    }
}
} // namespace Velmo::Support
