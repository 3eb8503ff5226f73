#pragma once
// State shared by the interval-literal parser and its scanner during one parse.

#include "Support/IntervalParser/IntervalData.h"
#include "Support/TrackedMallocWrapper.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace Velmo::Support
{
struct IntervalScanner;

class IntervalParserContext
{
  public:
    IntervalParserContext() = default;
    IntervalParserContext(const IntervalParserContext&) = delete;
    IntervalParserContext& operator=(const IntervalParserContext&) = delete;

    // The caller's result; fatal outside a parse.
    IntervalData& GetIntervalData();

    // Records the quoted token (quotes included in the input, removed in the record). Fatal for a null
    // pointer, a second token in one parse, or a text that is not enclosed in quotes.
    void OnIntervalStringParsed(const char* in_text, size_t in_length);

    // The caller's result during a parse, null otherwise.
    IntervalData* m_intervalData = nullptr;

    // The value text found in this parse, without its quotes, pointing into the scan buffer.
    std::optional<std::string_view> m_intervalString;

    // Every allocation of the scanner comes from here; whatever is left is freed with the parser.
    TrackedMallocWrapper m_allocator;

    IntervalScanner* m_scanner = nullptr;
};
} // namespace Velmo::Support
