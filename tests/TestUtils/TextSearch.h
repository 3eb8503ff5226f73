#pragma once
// Looking for a part in a text captured by a test (a log, a child's output).

#include <cstddef>
#include <string>

namespace Velmo::TestUtils
{
inline bool Contains(const std::string& in_text, const std::string& in_part)
{
    return std::string::npos != in_text.find(in_part);
}

// How often in_part starts in the text, overlapping occurrences included.
inline std::size_t CountOf(const std::string& in_text, const std::string& in_part)
{
    std::size_t count = 0;
    for (std::size_t at = in_text.find(in_part); std::string::npos != at; at = in_text.find(in_part, at + 1))
        ++count;
    return count;
}
} // namespace Velmo::TestUtils
