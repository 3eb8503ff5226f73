#pragma once
// Switches the process to a locale whose decimal separator is a comma, for tests of code that must not
// depend on the process locale; restores the C locale afterwards.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace Velmo::TestUtils
{
class CommaLocale
{
  public:
    // An installed German or French locale when there is one. Otherwise a locale of the numeric category
    // alone (decimal comma, '.' between groups of three) is compiled into a private folder: without a
    // character map localedef needs milliseconds, where a whole de_DE takes seconds.
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
        {
            if (TrySet(name))
                return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string((tmp && *tmp) ? tmp : "/tmp") + "/velmo-locale-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_privateDir = pattern;
        std::ofstream(m_privateDir + "/comma.def") << "LC_NUMERIC\n"
                                                      "decimal_point \"<U002C>\"\n"
                                                      "thousands_sep \"<U002E>\"\n"
                                                      "grouping 3;3\n"
                                                      "END LC_NUMERIC\n";
        // -c: the other categories are left at their POSIX defaults, which localedef reports as warnings.
        const std::string command =
            "localedef -c -i '" + m_privateDir + "/comma.def' '" + m_privateDir + "/comma' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        setenv("LOCPATH", m_privateDir.c_str(), 1);
        TrySet("comma");
    }

    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        if (!m_privateDir.empty())
        {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_privateDir, ignored);
        }
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool IsActive() const { return m_active; }

  private:
    bool TrySet(const char* in_name)
    {
        m_active = (nullptr != std::setlocale(LC_ALL, in_name)) &&
                   (0 == std::strcmp(std::localeconv()->decimal_point, ","));
        if (!m_active)
            std::setlocale(LC_ALL, "C");
        return m_active;
    }

    bool m_active = false;
    std::string m_privateDir;
};
} // namespace Velmo::TestUtils
