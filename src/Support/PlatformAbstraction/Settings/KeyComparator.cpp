#include "Support/PlatformAbstraction/Settings/KeyComparator.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <climits>

namespace Velmo::Support
{
namespace
{
unsigned char AsciiLower(unsigned char in_byte)
{
    return (('A' <= in_byte) && (in_byte <= 'Z')) ? static_cast<unsigned char>(in_byte - 'A' + 'a') : in_byte;
}

velmo_wstring Decode(const std::string& in_key)
{
    if (in_key.size() > static_cast<std::size_t>(INT32_MAX))
        VELMO_FATAL("Setting key too long: %zu bytes", in_key.size());
    return velmo_wstring::FromUTF8(in_key.data(), static_cast<std::int32_t>(in_key.size()));
}
} // namespace

KeyComparator KeyComparator::ForKind(std::int32_t in_kind)
{
    switch (in_kind)
    {
    case KEY_COMPARATOR_ASCII_CASE_INSENSITIVE:
        return KeyComparator(&AsciiCaseInsensitiveLess);
    case KEY_COMPARATOR_LOCALE_CASE_INSENSITIVE:
        return KeyComparator(&LocaleCaseInsensitiveLess);
    case KEY_COMPARATOR_CASE_FOLDED:
        return KeyComparator(&CaseFoldedLess);
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_kind));
    }
}

bool KeyComparator::AsciiCaseInsensitiveLess(const std::string& in_left, const std::string& in_right)
{
    const std::size_t common = (in_left.size() < in_right.size()) ? in_left.size() : in_right.size();
    for (std::size_t index = 0; index < common; ++index)
    {
        const unsigned char left = AsciiLower(static_cast<unsigned char>(in_left[index]));
        const unsigned char right = AsciiLower(static_cast<unsigned char>(in_right[index]));
        if (left != right)
            return left < right;
    }
    return in_left.size() < in_right.size();
}

bool KeyComparator::LocaleCaseInsensitiveLess(const std::string& in_left, const std::string& in_right)
{
    return Decode(in_left).CaseInsensitiveCompare(Decode(in_right), CASE_LOCALE_DEFAULT) < 0;
}

bool KeyComparator::CaseFoldedLess(const std::string& in_left, const std::string& in_right)
{
    return Decode(in_left).CaseInsensitiveCompare(Decode(in_right), CASE_LOCALE_US) < 0;
}
} // namespace Velmo::Support
