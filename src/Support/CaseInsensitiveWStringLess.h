#pragma once
// Key order of the tables that must find a key whatever its letter case (settings, connection strings).

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::Support
{
// Mode 0 compares with the case rules of ICU's default locale, mode 1 compares the case-folded strings.
// A null string sorts before every other string and equals only a null string.
class CaseInsensitiveWStringLess
{
  public:
    explicit CaseInsensitiveWStringLess(std::int32_t in_mode = 0) : m_mode(in_mode)
    {
        VELMO_ASSERT((0 == in_mode) || (1 == in_mode));
    }

    bool operator()(const velmo_wstring& in_left, const velmo_wstring& in_right) const
    {
        return in_left.CaseInsensitiveCompare(in_right, GetCaseLocale()) < 0;
    }

    // True when neither string orders before the other.
    bool AreEqual(const velmo_wstring& in_left, const velmo_wstring& in_right) const
    {
        return 0 == in_left.CaseInsensitiveCompare(in_right, GetCaseLocale());
    }

    std::int32_t GetMode() const noexcept { return m_mode; }

    CaseLocale GetCaseLocale() const noexcept { return (1 == m_mode) ? CASE_LOCALE_US : CASE_LOCALE_DEFAULT; }

  private:
    std::int32_t m_mode;
};
} // namespace Velmo::Support
