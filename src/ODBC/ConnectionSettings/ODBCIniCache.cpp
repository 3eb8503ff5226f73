#include "ODBC/ConnectionSettings/ODBCIniCache.h"

#include "Support/NarrowStringUtils.h"
#include "Support/PlatformAbstraction/InstallerLock.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

// The installer library's own answers to "which file is the user's and which the system's odbc.ini": the
// user's follows ODBCINI (else HOME's .odbc.ini) at every call, the system's follows ODBCSYSINI as first read
// in the process (else the directory unixODBC was built with). Exported by libodbcinst, declared in its
// private header only.
extern "C"
{
    BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);
    BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);
}

namespace Velmo::ODBC
{
using namespace Support;

namespace ODBCIniCacheDetail
{
// The installer reads a line with fgets into a buffer of 1000 bytes.
constexpr std::size_t LONGEST_LINE = 999;

struct Section
{
    std::string m_name;
    ODBCIniCache::Pairs m_entries;
};

// One file as last read: its text (none when it could not be read) and its sections.
struct File
{
    std::string m_path;
    bool m_isRead = false;
    std::string m_text;
    std::vector<Section> m_sections;
};

std::vector<Section> Parse(std::string_view in_text)
{
    std::vector<Section> sections;
    std::size_t position = 0;
    while (position < in_text.size())
    {
        // One read of fgets: up to the newline (kept) or LONGEST_LINE bytes.
        std::size_t end = in_text.find('\n', position);
        end = (std::string_view::npos == end) ? in_text.size() : end + 1;
        end = std::min(end, position + LONGEST_LINE);
        const std::string_view line = Trim(in_text.substr(position, end - position));
        position = end;
        if (line.empty() || ('#' == line.front()) || (';' == line.front()))
            continue;
        if ('[' == line.front())
        {
            const std::string_view rest = line.substr(1);
            sections.push_back(Section{std::string(Trim(rest.substr(0, rest.find(']')))), {}});
            continue;
        }
        // An entry before any section: the installer reads nothing of the file.
        if (sections.empty())
            return {};
        const std::size_t equals = line.find('=');
        if (std::string_view::npos == equals)
            sections.back().m_entries.emplace_back(std::string(line), std::string());
        else
        {
            sections.back().m_entries.emplace_back(std::string(Trim(line.substr(0, equals))),
                                                   std::string(Trim(line.substr(equals + 1))));
        }
    }
    return sections;
}

// A section's keys as the installer lists them: up to the first empty name, each with its first entry's value.
ODBCIniCache::Pairs List(const Section& in_section)
{
    ODBCIniCache::Pairs pairs;
    for (const auto& [name, value] : in_section.m_entries)
    {
        if (name.empty())
            break;
        auto first = in_section.m_entries.begin();
        while (!EqualsIgnoreCase(first->first, name))
            ++first;
        pairs.emplace_back(name, first->second);
    }
    return pairs;
}

// The file's whole text; false when it cannot be read (missing, say).
bool ReadText(const std::string& in_path, std::string& out_text)
{
    out_text.clear();
    if (in_path.empty())
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(in_path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    char buffer[4096];
    for (;;)
    {
        const std::size_t count = std::fread(buffer, 1, sizeof(buffer), file.get());
        out_text.append(buffer, count);
        if (count < sizeof(buffer))
            return (0 == std::ferror(file.get()));
    }
}

// The user's and the system's files as last read; the lock keeps them while a connect reads them.
struct Cache
{
    std::mutex m_lock;
    File m_files[2];
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

// The section's pairs in io_file, read again first when its path or text differs from the last read.
const Section* Find(File& io_file, const std::string& in_path, bool in_isRead, std::string& io_text,
                    const std::string& in_section)
{
    if ((io_file.m_path != in_path) || (io_file.m_isRead != in_isRead) || (io_file.m_text != io_text))
    {
        io_file.m_path = in_path;
        io_file.m_isRead = in_isRead;
        io_file.m_text.swap(io_text);
        io_file.m_sections = in_isRead ? Parse(io_file.m_text) : std::vector<Section>();
    }
    for (const Section& section : io_file.m_sections)
    {
        if (EqualsIgnoreCase(section.m_name, in_section))
            return &section;
    }
    return nullptr;
}
} // namespace ODBCIniCacheDetail

ODBCIniCache::Pairs ODBCIniCache::ReadSection(const std::string& in_section)
{
    using namespace ODBCIniCacheDetail;
    if (in_section.empty())
        return {};

    // Which files, in the installer's order: the user's (index 0), then the system's (index 1).
    UWORD mode = ODBC_BOTH_DSN;
    char userPath[FILENAME_MAX + 1] = {};
    char systemPath[FILENAME_MAX + 1] = {};
    CallInstaller(
        [&]
        {
            if (!SQLGetConfigMode(&mode))
                mode = ODBC_BOTH_DSN;
            if ((ODBC_SYSTEM_DSN == mode) || !_odbcinst_UserINI(userPath, 0))
                userPath[0] = 0;
            if ((ODBC_USER_DSN == mode) || !_odbcinst_SystemINI(systemPath, 0))
                systemPath[0] = 0;
            return 0;
        });
    const std::string paths[2] = {userPath, systemPath};
    std::string texts[2];
    bool isRead[2] = {};
    for (int i = 0; i < 2; ++i)
        isRead[i] = ReadText(paths[i], texts[i]);

    Cache& cache = GetCache();
    std::lock_guard<std::mutex> lock(cache.m_lock);
    for (int i = 0; i < 2; ++i)
    {
        const Section* section = Find(cache.m_files[i], paths[i], isRead[i], texts[i], in_section);
        if (nullptr == section)
            continue;
        return List(*section);
    }
    return {};
}

ODBCIniCache::Pairs ODBCIniCache::ReadSectionOfText(std::string_view in_text, const std::string& in_section)
{
    using namespace ODBCIniCacheDetail;
    for (const Section& section : Parse(in_text))
    {
        if (EqualsIgnoreCase(section.m_name, in_section))
            return List(section);
    }
    return {};
}

void ODBCIniCache::GetKeyValuePairs(const velmo_wstring& in_section, ConnectionSettingMap& io_pairs)
{
    for (const auto& [name, value] : ReadSection(in_section.GetAsUTF8()))
    {
        io_pairs.insert_or_assign(
            velmo_wstring::FromUTF8(name.c_str()),
            Variant(velmo_wstring::FromUTF8(value.data(), static_cast<std::int32_t>(value.size()))));
    }
}
} // namespace Velmo::ODBC
