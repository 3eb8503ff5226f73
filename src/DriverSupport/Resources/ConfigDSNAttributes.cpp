// The attribute lists of the installer's set-up calls, kept apart from the entry so that a program can read a
// list without starting the driver.

#include "DriverSupport/Resources/ConfigDSN.h"

#include <cstddef>

namespace Velmo::DriverSupport::ConfigDSN
{
using Support::velmo_wstring;

namespace
{
// The index of the list's first double NUL.
template <typename Char> std::size_t AttributeLength(const Char* in_attributes)
{
    std::size_t index = 0;
    while ((Char(0) != in_attributes[index]) || (Char(0) != in_attributes[index + 1]))
        ++index;
    return index;
}

} // namespace

velmo_wstring AttributeText(const char* in_attributes)
{
    if (nullptr == in_attributes)
        return velmo_wstring("");
    const std::size_t length = AttributeLength(in_attributes);
    if (0 == length)
        return velmo_wstring("");
    // Installer texts are UTF-8 here (the ANSI installer functions pass them through unchanged).
    return velmo_wstring::FromUTF8(in_attributes, static_cast<std::int32_t>(length + 1));
}

velmo_wstring AttributeText(const char16_t* in_attributes)
{
    if (nullptr == in_attributes)
        return velmo_wstring("");
    const std::size_t length = AttributeLength(in_attributes);
    if (0 == length)
        return velmo_wstring("");
    return velmo_wstring(in_attributes, static_cast<std::int32_t>(length + 1));
}

} // namespace Velmo::DriverSupport::ConfigDSN
