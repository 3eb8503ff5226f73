#pragma once
// Order of the settings reader's keys (UTF-8 text).

#include "Tools/Abort.h"

#include <cstdint>
#include <string>

namespace Velmo::Support
{
enum KeyComparatorKind : std::int32_t
{
    // ASCII letters folded to lower case, byte by byte.
    KEY_COMPARATOR_ASCII_CASE_INSENSITIVE = 0,
    // velmo_wstring::CaseInsensitiveCompare in the default locale.
    KEY_COMPARATOR_LOCALE_CASE_INSENSITIVE = 1,
    // velmo_wstring::CaseInsensitiveCompare of the case-folded strings (Turkish and Azeri locales).
    KEY_COMPARATOR_CASE_FOLDED = 2
};

class KeyComparator
{
  public:
    using CompareFunction = bool (*)(const std::string&, const std::string&);

    explicit KeyComparator(CompareFunction in_cmpFn) : m_cmpFn(in_cmpFn) { VELMO_ASSERT(m_cmpFn); }

    bool operator()(const std::string& in_left, const std::string& in_right) const
    {
        return m_cmpFn(in_left, in_right);
    }

    // A kind outside 0..2 is fatal.
    static KeyComparator ForKind(std::int32_t in_kind);

    static bool AsciiCaseInsensitiveLess(const std::string& in_left, const std::string& in_right);
    static bool LocaleCaseInsensitiveLess(const std::string& in_left, const std::string& in_right);
    static bool CaseFoldedLess(const std::string& in_left, const std::string& in_right);

  private:
    CompareFunction m_cmpFn;
};
} // namespace Velmo::Support
