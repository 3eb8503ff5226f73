#pragma once
// Helpers shared by the self-descriptions of diagnostics and exceptions (traces and logs, never shown to
// users).

#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Support::DescriptionText
{
// The text between double quotes, with a backslash before every double quote inside; null reads as empty.
inline velmo_wstring Quote(const velmo_wstring& in_text)
{
    velmo_wstring escaped(in_text.IsNull() ? velmo_wstring::GetEmptyString() : in_text);
    escaped.Replace(velmo_wstring(u"\""), velmo_wstring(u"\\\""));
    velmo_wstring result(u"\"");
    result += escaped;
    result += velmo_wstring(u"\"");
    return result;
}

// Narrow text read in the application encoding, without the refusal of non-ASCII bytes that narrow
// constructors apply before the encoding is configured: diagnostics must not fail on the text they report.
inline velmo_wstring FromAppText(const char* in_text, std::int32_t in_length = VELMO_NTS)
{
    if (nullptr == in_text)
        return velmo_wstring();
    return velmo_wstring(in_text, in_length, velmo_wstring::GetAppCharEncoding());
}
} // namespace Velmo::Support::DescriptionText
