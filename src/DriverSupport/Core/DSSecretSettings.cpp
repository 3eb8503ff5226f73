#include "DriverSupport/Core/DSSecretSettings.h"

#include <algorithm>

namespace Velmo::DriverSupport
{
namespace
{
char AsciiUpper(char in_char)
{
    return (('a' <= in_char) && ('z' >= in_char)) ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

bool AsciiEqualsIgnoreCase(std::string_view in_left, std::string_view in_right)
{
    return std::equal(in_left.begin(), in_left.end(), in_right.begin(), in_right.end(),
                      [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

bool ContainsIgnoreCase(std::string_view in_text, std::string_view in_part)
{
    return in_text.end() != std::search(in_text.begin(), in_text.end(), in_part.begin(), in_part.end(),
                                        [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}
} // namespace

bool DSSecretSettings::IsSecretSetting(std::string_view in_name)
{
    // Plain iterator algorithms: clang 14 (the fuzz build) can't compile libstdc++ 12's ranges.
    return std::any_of(std::begin(DEFAULT_SENSITIVE_KEYS), std::end(DEFAULT_SENSITIVE_KEYS),
                       [&](std::string_view key) { return AsciiEqualsIgnoreCase(in_name, key); }) ||
           std::any_of(std::begin(SECRET_NAME_PARTS), std::end(SECRET_NAME_PARTS),
                       [&](std::string_view part) { return ContainsIgnoreCase(in_name, part); });
}

bool DSSecretSettings::IsSecretSetting(const Support::velmo_wstring& in_name)
{
    return !in_name.IsNull() && IsSecretSetting(in_name.GetAsUTF8());
}
} // namespace Velmo::DriverSupport
