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
    return std::ranges::equal(in_left, in_right,
                              [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

bool ContainsIgnoreCase(std::string_view in_text, std::string_view in_part)
{
    return !std::ranges::search(in_text, in_part,
                                [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); })
                .empty();
}
} // namespace

bool DSSecretSettings::IsSecretSetting(std::string_view in_name)
{
    return std::ranges::any_of(DEFAULT_SENSITIVE_KEYS,
                               [&](std::string_view key) { return AsciiEqualsIgnoreCase(in_name, key); }) ||
           std::ranges::any_of(SECRET_NAME_PARTS,
                               [&](std::string_view part) { return ContainsIgnoreCase(in_name, part); });
}

bool DSSecretSettings::IsSecretSetting(const Support::velmo_wstring& in_name)
{
    return !in_name.IsNull() && IsSecretSetting(in_name.GetAsUTF8());
}
} // namespace Velmo::DriverSupport
