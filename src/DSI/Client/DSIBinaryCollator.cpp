#include "DSI/Client/DSIBinaryCollator.h"

#include "Tools/Abort.h"

#include <algorithm>
#include <cstring>

namespace Velmo::DSI
{
DSIBinaryCollator::DSIBinaryCollator(Support::EncodingType in_encoding)
    : m_encoding(in_encoding), m_trimmer1(Support::RightTrimmer::Create(in_encoding)),
      m_trimmer2(Support::RightTrimmer::Create(in_encoding))
{
}

DSIBinaryCollator::~DSIBinaryCollator() = default;

int DSIBinaryCollator::Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                               std::uint32_t in_length2)
{
    VELMO_ASSERT(in_string1);
    VELMO_ASSERT(in_string2);
    const auto first = m_trimmer1->RightTrim(in_string1, in_length1);
    const auto second = m_trimmer2->RightTrim(in_string2, in_length2);
    const std::uint32_t common = std::min(first.second, second.second);
    const int order = (0 == common) ? 0 : std::memcmp(first.first, second.first, common);
    if (0 != order)
        return (order < 0) ? -1 : 1;
    if (first.second == second.second)
        return 0;
    return (first.second < second.second) ? -1 : 1;
}
} // namespace Velmo::DSI
