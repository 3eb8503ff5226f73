#pragma once
// Recognises one complete SQL interval literal, such as INTERVAL '1-2' YEAR TO MONTH or the ODBC escape
// {INTERVAL -'10:30' HOUR TO MINUTE}, and reports its type, sign, precisions and quoted value text. The value
// text itself is not interpreted.

#include "Support/IntervalParser/IntervalData.h"
#include "Support/IntervalParser/IntervalParserContext.h"

#include <cstddef>
#include <string>

namespace Velmo::Support
{
struct IntervalScanner;

class IntervalParser
{
  public:
    IntervalParser();
    ~IntervalParser();

    IntervalParser(const IntervalParser&) = delete;
    IntervalParser& operator=(const IntervalParser&) = delete;

    // True when the whole text is one interval literal; false on a syntax error (io_result may then be
    // partly filled, its value absent). The value view points into in_text. One parse at a time per object.
    // A precision too large for 32 bits throws the number conversion's exception.
    bool Parse(const char* in_text, size_t in_length, IntervalData& io_result);

  private:
    IntervalParserContext m_context;
    IntervalScanner* m_scanner = nullptr;
    // A copy of the text being parsed followed by two NULs, read by the scanner in place.
    std::string m_scanBuff;
};

// Error report of the grammar: "syntax error" is ignored (Parse answers false); any other message is thrown
// as a velmo_wstring "Velmo::Support::IntervalParser::Parse() failed: " followed by the message.
void velmo_interval_parser_error(IntervalParserContext* in_context, const char* in_message);
} // namespace Velmo::Support
