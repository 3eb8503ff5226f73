#include "Support/IntervalParser/IntervalParserContext.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
IntervalData& IntervalParserContext::GetIntervalData()
{
    VELMO_ASSERT(m_intervalData);
    return *m_intervalData;
}

void IntervalParserContext::OnIntervalStringParsed(const char* in_text, size_t in_length)
{
    VELMO_ASSERT(in_text);
    VELMO_ASSERT(!m_intervalString);
    const std::string_view in_intervalString(in_text, in_length);
    VELMO_ASSERT(in_intervalString.size() >= 2);
    VELMO_ASSERT('\'' == in_intervalString.front());
    VELMO_ASSERT('\'' == in_intervalString.back());
    m_intervalString = in_intervalString.substr(1, in_intervalString.size() - 2);
}
} // namespace Velmo::Support
