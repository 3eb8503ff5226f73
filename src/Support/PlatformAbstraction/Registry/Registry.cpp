#include "Support/PlatformAbstraction/Registry/Registry.h"

#include "Support/NarrowStringUtils.h"
#include "Tools/Trace.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
namespace
{
constexpr char LOCK_FILE_SUFFIX[] = ".lock";
constexpr char MACHINE_CONFIG_ROOT[] = "/etc";
constexpr char USER_CONFIG_FOLDER[] = ".config";
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

// Value text prefixes of the typed forms (matched without regard to ASCII case).
constexpr std::string_view PREFIX_DWORD = "dword:";
constexpr std::string_view PREFIX_QWORD = "qword:";
constexpr std::string_view PREFIX_HEX = "hex:";
constexpr std::string_view PREFIX_HEX_TYPED = "hex(";

std::mutex s_directoryMutex;
std::array<std::string, 2> s_directoryOverrides;
std::atomic<unsigned> s_tempCounter{0};

// ---- Text helpers

bool IsAscii(std::string_view in_text)
{
    for (const char character : in_text)
    {
        if (0 != (static_cast<unsigned char>(character) & 0x80))
            return false;
    }
    return true;
}

bool IsControl(char in_char)
{
    const unsigned char byte = static_cast<unsigned char>(in_char);
    return (byte < 0x20) || (0x7F == byte);
}

int HexDigitValue(char in_char)
{
    if (('0' <= in_char) && (in_char <= '9'))
        return in_char - '0';
    if (('a' <= in_char) && (in_char <= 'f'))
        return in_char - 'a' + 10;
    if (('A' <= in_char) && (in_char <= 'F'))
        return in_char - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& io_text, unsigned char in_byte)
{
    constexpr char DIGITS[] = "0123456789abcdef";
    io_text.push_back(DIGITS[in_byte >> 4]);
    io_text.push_back(DIGITS[in_byte & 0x0F]);
}

std::vector<std::string> SplitPath(const std::string& in_path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= in_path.size())
    {
        std::size_t separator = in_path.find('\\', start);
        if (std::string::npos == separator)
            separator = in_path.size();
        if (separator > start)
            components.emplace_back(in_path, start, separator - start);
        start = separator + 1;
    }
    return components;
}

// True when in_prefix names in_components or a key above it.
bool IsPathPrefix(const std::vector<std::string>& in_prefix, const std::vector<std::string>& in_components)
{
    if (in_prefix.size() > in_components.size())
        return false;
    for (std::size_t index = 0; index < in_prefix.size(); ++index)
    {
        if (!Registry::AreNamesEqual(in_prefix[index], in_components[index]))
            return false;
    }
    return true;
}

// ---- Quoted text: "..." with \\ \" \n \r \t \0 \xHH

std::string Quote(std::string_view in_text)
{
    std::string quoted;
    quoted.reserve(in_text.size() + 2);
    quoted.push_back('"');
    for (const char character : in_text)
    {
        switch (character)
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (IsControl(character))
            {
                quoted += "\\x";
                AppendHexByte(quoted, static_cast<unsigned char>(character));
            }
            else
            {
                quoted.push_back(character);
            }
            break;
        }
    }
    quoted.push_back('"');
    return quoted;
}

// Reads quoted text that starts at io_position (the opening quote); io_position ends after the closing quote.
bool Unquote(std::string_view in_text, std::size_t& io_position, std::string& out_text)
{
    out_text.clear();
    std::size_t position = io_position + 1;
    while (position < in_text.size())
    {
        const char character = in_text[position++];
        if ('"' == character)
        {
            io_position = position;
            return true;
        }
        if ('\\' != character)
        {
            out_text.push_back(character);
            continue;
        }
        if (position >= in_text.size())
            return false;
        const char escaped = in_text[position++];
        switch (escaped)
        {
        case '\\':
        case '"':
            out_text.push_back(escaped);
            break;
        case 'n':
            out_text.push_back('\n');
            break;
        case 'r':
            out_text.push_back('\r');
            break;
        case 't':
            out_text.push_back('\t');
            break;
        case '0':
            out_text.push_back('\0');
            break;
        case 'x':
        {
            if ((position + 2) > in_text.size())
                return false;
            const int high = HexDigitValue(in_text[position]);
            const int low = HexDigitValue(in_text[position + 1]);
            if ((high < 0) || (low < 0))
                return false;
            out_text.push_back(static_cast<char>((high << 4) | low));
            position += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool NameNeedsQuotes(std::string_view in_name)
{
    if (in_name.empty() || IsAsciiBlank(in_name.front()) || IsAsciiBlank(in_name.back()))
        return true;
    if (('"' == in_name.front()) || ('[' == in_name.front()) || (';' == in_name.front()) ||
        ('#' == in_name.front()))
        return true;
    for (const char character : in_name)
    {
        if (('=' == character) || IsControl(character))
            return true;
    }
    return false;
}

bool TextNeedsQuotes(std::string_view in_text)
{
    if (in_text.empty())
        return false;
    if (IsAsciiBlank(in_text.front()) || IsAsciiBlank(in_text.back()) || ('"' == in_text.front()))
        return true;
    if (StartsWithIgnoreCase(in_text, PREFIX_DWORD) || StartsWithIgnoreCase(in_text, PREFIX_QWORD) ||
        StartsWithIgnoreCase(in_text, PREFIX_HEX) || StartsWithIgnoreCase(in_text, PREFIX_HEX_TYPED))
    {
        return true;
    }
    for (const char character : in_text)
    {
        if (IsControl(character))
            return true;
    }
    return false;
}

// ---- Value lines

template <typename TNumber> bool ParseNumber(std::string_view in_text, TNumber& out_value)
{
    int base = 10;
    if (StartsWithIgnoreCase(in_text, "0x"))
    {
        base = 16;
        in_text.remove_prefix(2);
    }
    if (in_text.empty())
        return false;
    const char* const end = in_text.data() + in_text.size();
    const std::from_chars_result result = std::from_chars(in_text.data(), end, out_value, base);
    return (std::errc() == result.ec) && (end == result.ptr);
}

bool ParseHexBytes(std::string_view in_text, std::vector<unsigned char>& out_data)
{
    out_data.clear();
    in_text = Trim(in_text);
    if (in_text.empty())
        return true;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t comma = in_text.find(',', start);
        if (std::string_view::npos == comma)
            comma = in_text.size();
        const std::string_view token = Trim(in_text.substr(start, comma - start));
        if (2 != token.size())
            return false;
        const int high = HexDigitValue(token[0]);
        const int low = HexDigitValue(token[1]);
        if ((high < 0) || (low < 0))
            return false;
        out_data.push_back(static_cast<unsigned char>((high << 4) | low));
        if (comma == in_text.size())
            return true;
        start = comma + 1;
    }
}

std::string FormatHexBytes(const std::vector<unsigned char>& in_data)
{
    std::string text;
    text.reserve(in_data.size() * 3);
    for (std::size_t index = 0; index < in_data.size(); ++index)
    {
        if (0 != index)
            text.push_back(',');
        AppendHexByte(text, in_data[index]);
    }
    return text;
}

// Reads the name of a value line (trimmed, not blank, not a comment, not a header); out_position is the
// position after the '='.
bool ParseValueName(std::string_view in_line, std::string& out_name, std::size_t& out_position)
{
    if ('"' == in_line.front())
    {
        std::size_t position = 0;
        if (!Unquote(in_line, position, out_name))
            return false;
        while ((position < in_line.size()) && IsAsciiBlank(in_line[position]))
            ++position;
        if ((position >= in_line.size()) || ('=' != in_line[position]))
            return false;
        out_position = position + 1;
        return true;
    }
    const std::size_t equals = in_line.find('=');
    if ((std::string_view::npos == equals) || (0 == equals))
        return false;
    out_name.assign(Trim(in_line.substr(0, equals)));
    out_position = equals + 1;
    return true;
}

std::vector<unsigned char> Utf16Data(const std::string& in_utf8)
{
    if (in_utf8.size() > static_cast<std::size_t>(INT32_MAX))
        VELMO_THROW(std::length_error("Registry value text too long"));
    return RegistryValue::MakeString(
               std::string(),
               velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size())))
        .GetData();
}

bool ParseValueLine(std::string_view in_line, RegistryValue& out_value)
{
    std::string name;
    std::size_t position = 0;
    if (!ParseValueName(in_line, name, position))
        return false;
    const std::string_view text = Trim(in_line.substr(position));

    if (!text.empty() && ('"' == text.front()))
    {
        std::string unquoted;
        std::size_t end = 0;
        if (!Unquote(text, end, unquoted) || (end != text.size()))
            return false;
        out_value = RegistryValue(std::move(name), REGISTRY_TYPE_SZ, Utf16Data(unquoted));
        return true;
    }
    if (StartsWithIgnoreCase(text, PREFIX_DWORD))
    {
        std::uint32_t number = 0;
        if (!ParseNumber(Trim(text.substr(PREFIX_DWORD.size())), number))
            return false;
        out_value = RegistryValue::MakeDWord(std::move(name), number);
        return true;
    }
    if (StartsWithIgnoreCase(text, PREFIX_QWORD))
    {
        std::uint64_t number = 0;
        if (!ParseNumber(Trim(text.substr(PREFIX_QWORD.size())), number))
            return false;
        out_value = RegistryValue::MakeQWord(std::move(name), number);
        return true;
    }
    if (StartsWithIgnoreCase(text, PREFIX_HEX))
    {
        std::vector<unsigned char> data;
        if (!ParseHexBytes(text.substr(PREFIX_HEX.size()), data))
            return false;
        out_value = RegistryValue(std::move(name), REGISTRY_TYPE_BINARY, std::move(data));
        return true;
    }
    if (StartsWithIgnoreCase(text, PREFIX_HEX_TYPED))
    {
        const std::size_t close = text.find("):");
        std::uint32_t type = 0;
        if ((std::string_view::npos == close) ||
            !ParseNumber(std::string("0x").append(
                             text.substr(PREFIX_HEX_TYPED.size(), close - PREFIX_HEX_TYPED.size())),
                         type))
        {
            return false;
        }
        std::vector<unsigned char> data;
        if (!ParseHexBytes(text.substr(close + 2), data))
            return false;
        out_value = RegistryValue(std::move(name), type, std::move(data));
        return true;
    }
    out_value = RegistryValue(std::move(name), REGISTRY_TYPE_SZ, Utf16Data(std::string(text)));
    return true;
}

// The UTF-8 text of string data that converts both ways without loss: an even size, one terminating NUL
// unit and no other, no unpaired surrogate.
bool GetLosslessText(const std::vector<unsigned char>& in_data, std::string& out_text)
{
    if ((in_data.size() < 2) || (0 != (in_data.size() % 2)))
        return false;
    std::u16string units;
    for (std::size_t index = 0; index < in_data.size(); index += 2)
        units.push_back(static_cast<char16_t>(in_data[index] | (in_data[index + 1] << 8)));
    if (u'\0' != units.back())
        return false;
    units.pop_back();
    for (std::size_t index = 0; index < units.size(); ++index)
    {
        const char16_t unit = units[index];
        if (u'\0' == unit)
            return false;
        if ((unit >= 0xD800) && (unit <= 0xDBFF))
        {
            if (((index + 1) >= units.size()) || (units[index + 1] < 0xDC00) || (units[index + 1] > 0xDFFF))
                return false;
            ++index;
        }
        else if ((unit >= 0xDC00) && (unit <= 0xDFFF))
        {
            return false;
        }
    }
    out_text = velmo_wstring(units).GetAsUTF8();
    return true;
}

std::string FormatValueLine(const RegistryValue& in_value)
{
    const std::string& name = in_value.GetName();
    std::string line = NameNeedsQuotes(name) ? Quote(name) : name;
    line.push_back('=');

    const std::vector<unsigned char>& data = in_value.GetData();
    std::string text;
    if ((REGISTRY_TYPE_SZ == in_value.GetType()) && GetLosslessText(data, text))
    {
        line += TextNeedsQuotes(text) ? Quote(text) : text;
    }
    else if (in_value.GetDWord())
    {
        line += PREFIX_DWORD;
        line += std::to_string(*in_value.GetDWord());
    }
    else if (in_value.GetQWord())
    {
        line += PREFIX_QWORD;
        line += std::to_string(*in_value.GetQWord());
    }
    else if (REGISTRY_TYPE_BINARY == in_value.GetType())
    {
        line += PREFIX_HEX;
        line += FormatHexBytes(data);
    }
    else
    {
        char typeText[16];
        const std::to_chars_result result =
            std::to_chars(typeText, typeText + sizeof(typeText), in_value.GetType(), 16);
        line += PREFIX_HEX_TYPED;
        line.append(typeText, result.ptr);
        line += "):";
        line += FormatHexBytes(data);
    }
    return line;
}

// ---- Hive files as lines

enum LineKind
{
    LINE_OTHER,
    LINE_HEADER,
    LINE_VALUE
};

LineKind ClassifyLine(std::string_view in_line, std::string_view& out_trimmed)
{
    out_trimmed = Trim(in_line);
    if (out_trimmed.empty() || (';' == out_trimmed.front()) || ('#' == out_trimmed.front()))
        return LINE_OTHER;
    if (('[' == out_trimmed.front()) && (']' == out_trimmed.back()) && (out_trimmed.size() >= 2))
        return LINE_HEADER;
    return LINE_VALUE;
}

struct Section
{
    std::size_t m_header; // line of the header
    std::size_t m_end;    // first line after the section
    std::vector<std::string> m_components;
};

std::vector<Section> ScanSections(const std::vector<std::string>& in_lines)
{
    std::vector<Section> sections;
    for (std::size_t index = 0; index < in_lines.size(); ++index)
    {
        std::string_view trimmed;
        if (LINE_HEADER != ClassifyLine(in_lines[index], trimmed))
            continue;
        if (!sections.empty())
            sections.back().m_end = index;
        sections.push_back(
            Section{index, in_lines.size(), SplitPath(std::string(trimmed.substr(1, trimmed.size() - 2)))});
    }
    return sections;
}

bool SameComponents(const std::vector<std::string>& in_left, const std::vector<std::string>& in_right)
{
    return (in_left.size() == in_right.size()) && IsPathPrefix(in_left, in_right);
}

// Reads the hive file into lines; ENOENT when it does not exist.
int ReadLines(const std::string& in_path, std::vector<std::string>& out_lines, mode_t* out_mode)
{
    out_lines.clear();
    const int fd = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat status;
    if (0 != ::fstat(fd, &status))
    {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode))
    {
        ::close(fd);
        return EINVAL;
    }
    if (nullptr != out_mode)
        *out_mode = status.st_mode & 07777;

    std::string content;
    char buffer[16384];
    for (;;)
    {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count < 0)
        {
            if (EINTR == errno)
                continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (0 == count)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);

    std::size_t start = (0 == content.compare(0, 3, UTF8_BOM)) ? 3 : 0;
    while (start < content.size())
    {
        std::size_t end = content.find('\n', start);
        if (std::string::npos == end)
            end = content.size();
        std::size_t lineEnd = end;
        if ((lineEnd > start) && ('\r' == content[lineEnd - 1]))
            --lineEnd;
        out_lines.emplace_back(content, start, lineEnd - start);
        start = end + 1;
    }
    return 0;
}

int WriteAll(int in_fd, const std::string& in_content)
{
    std::size_t written = 0;
    while (written < in_content.size())
    {
        const ssize_t count = ::write(in_fd, in_content.data() + written, in_content.size() - written);
        if (count < 0)
        {
            if (EINTR == errno)
                continue;
            return errno;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// Creates the folder and its missing parents.
int EnsureDirectory(const std::string& in_directory, mode_t in_mode)
{
    struct stat status;
    if (0 == ::stat(in_directory.c_str(), &status))
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    const std::size_t slash = in_directory.find_last_of('/');
    if ((std::string::npos != slash) && (0 != slash))
    {
        const int error = EnsureDirectory(in_directory.substr(0, slash), in_mode);
        if (0 != error)
            return error;
    }
    if ((0 != ::mkdir(in_directory.c_str(), in_mode)) && (EEXIST != errno))
        return errno;
    return 0;
}

// Replaces the file with the lines: a new file beside it (created exclusively, never through a link), then
// rename over the old one, so a reader sees the old or the new content.
int ReplaceFile(const std::string& in_directory, const std::string& in_path,
                const std::vector<std::string>& in_lines, mode_t in_mode)
{
    std::string content;
    for (const std::string& line : in_lines)
    {
        content += line;
        content.push_back('\n');
    }

    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; (fd < 0) && (attempt < 100); ++attempt)
    {
        tempPath = in_path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(s_tempCounter++);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, in_mode);
        if ((fd < 0) && (EEXIST != errno))
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int error = 0;
    // The process's umask must not narrow the bits chosen for the file.
    if (0 != ::fchmod(fd, in_mode))
        error = errno;
    if (0 == error)
        error = WriteAll(fd, content);
    if ((0 == error) && (0 != ::fsync(fd)))
        error = errno;
    if ((0 != ::close(fd)) && (0 == error))
        error = errno;
    if ((0 == error) && (0 != ::rename(tempPath.c_str(), in_path.c_str())))
        error = errno;
    if (0 != error)
    {
        ::unlink(tempPath.c_str());
        return error;
    }

    const int directoryFd = ::open(in_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0)
    {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return 0;
}

// Runs a change of the hive's lines under the hive's write lock; the change returns 0 or an errno value and
// says whether it changed anything.
int ChangeHive(RegistryHive in_hive, const std::function<int(std::vector<std::string>&, bool&)>& in_change)
{
    int error = Registry::CreateHiveDirectory(in_hive);
    if (0 != error)
        return error;
    const std::string directory = Registry::GetHiveDirectory(in_hive);

    const std::string path = directory + "/" + REGISTRY_FILE_NAME;
    const std::string lockPath = path + LOCK_FILE_SUFFIX;
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return errno;

    // An open-file-description lock excludes other processes and other threads of this one alike.
    struct flock lock;
    std::memset(&lock, 0, sizeof(lock));
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (0 != ::fcntl(lockFd, F_OFD_SETLKW, &lock))
    {
        if (EINTR != errno)
        {
            error = errno;
            ::close(lockFd);
            return error;
        }
    }

    std::vector<std::string> lines;
    mode_t mode = static_cast<mode_t>(Registry::GetNewFileMode(in_hive));
    error = ReadLines(path, lines, &mode);
    if (ENOENT == error)
        error = 0;
    bool isChanged = false;
    if (0 == error)
        error = in_change(lines, isChanged);
    if ((0 == error) && isChanged)
        error = ReplaceFile(directory, path, lines, mode);

    ::close(lockFd);
    return error;
}

bool IsValidKeyPath(const std::vector<std::string>& in_components)
{
    if (in_components.empty())
        return false;
    for (const std::string& component : in_components)
    {
        for (const char character : component)
        {
            if (('\n' == character) || ('\r' == character) || ('\0' == character))
                return false;
        }
    }
    return true;
}

std::string GetHomeDirectory()
{
    const char* home = std::getenv("HOME");
    if ((nullptr != home) && ('\0' != home[0]))
        return home;
    struct passwd entry;
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if ((0 == ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result)) &&
        (nullptr != result) && (nullptr != result->pw_dir))
    {
        return result->pw_dir;
    }
    return std::string();
}
} // namespace

bool Registry::AreNamesEqual(const std::string& in_left, const std::string& in_right)
{
    if (IsAscii(in_left) && IsAscii(in_right))
    {
        return EqualsIgnoreCase(in_left, in_right);
    }
    if ((in_left.size() > static_cast<std::size_t>(INT32_MAX)) ||
        (in_right.size() > static_cast<std::size_t>(INT32_MAX)))
        return in_left == in_right;
    return velmo_wstring::FromUTF8(in_left.data(), static_cast<std::int32_t>(in_left.size()))
        .CaseInsensitiveEquals(
            velmo_wstring::FromUTF8(in_right.data(), static_cast<std::int32_t>(in_right.size())),
            CASE_LOCALE_US);
}

std::string Registry::NormalizeKeyPath(const std::string& in_path)
{
    std::string normalized;
    for (const std::string& component : SplitPath(in_path))
    {
        if (!normalized.empty())
            normalized.push_back('\\');
        normalized += component;
    }
    return normalized;
}

void Registry::SetHiveDirectories(const std::string& in_currentUserDirectory,
                                  const std::string& in_localMachineDirectory)
{
    const std::lock_guard<std::mutex> guard(s_directoryMutex);
    s_directoryOverrides[REGISTRY_HIVE_CURRENT_USER] = in_currentUserDirectory;
    s_directoryOverrides[REGISTRY_HIVE_LOCAL_MACHINE] = in_localMachineDirectory;
}

void Registry::ResetHiveDirectories()
{
    SetHiveDirectories(std::string(), std::string());
}

std::string Registry::GetHiveDirectory(RegistryHive in_hive)
{
    VELMO_ASSERT((REGISTRY_HIVE_CURRENT_USER == in_hive) || (REGISTRY_HIVE_LOCAL_MACHINE == in_hive));
    {
        const std::lock_guard<std::mutex> guard(s_directoryMutex);
        if (!s_directoryOverrides[in_hive].empty())
            return s_directoryOverrides[in_hive];
    }
    if (REGISTRY_HIVE_LOCAL_MACHINE == in_hive)
    {
        // An absolute folder named by the environment stands for the machine's (ignored in a set-user-ID
        // process, so it can't point a privileged program elsewhere).
        const char* machineFolder = ::secure_getenv(REGISTRY_MACHINE_FOLDER_VARIABLE);
        if ((nullptr != machineFolder) && ('/' == machineFolder[0]))
            return machineFolder;
        return std::string(MACHINE_CONFIG_ROOT) + "/" + REGISTRY_VENDOR_FOLDER;
    }

    // The XDG base-directory rules: a relative $XDG_CONFIG_HOME is ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if ((nullptr != configHome) && ('/' == configHome[0]))
        return std::string(configHome) + "/" + REGISTRY_VENDOR_FOLDER;
    const std::string home = GetHomeDirectory();
    if (home.empty())
        return std::string();
    return home + "/" + USER_CONFIG_FOLDER + "/" + REGISTRY_VENDOR_FOLDER;
}

std::string Registry::GetHiveFilePath(RegistryHive in_hive)
{
    const std::string directory = GetHiveDirectory(in_hive);
    return directory.empty() ? std::string() : (directory + "/" + REGISTRY_FILE_NAME);
}

int Registry::CreateHiveDirectory(RegistryHive in_hive)
{
    const std::string directory = GetHiveDirectory(in_hive);
    if (directory.empty())
        return ENOENT;
    return EnsureDirectory(directory, (REGISTRY_HIVE_CURRENT_USER == in_hive) ? 0700 : 0755);
}

unsigned Registry::GetNewFileMode(RegistryHive in_hive) noexcept
{
    return (REGISTRY_HIVE_LOCAL_MACHINE == in_hive) ? 0644u : 0600u;
}

int Registry::OpenKey(RegistryHive in_hive, const std::string& in_path, RegistryKey& out_key)
{
    const std::vector<std::string> components = SplitPath(in_path);
    if (!IsValidKeyPath(components))
        return EINVAL;
    const std::string filePath = GetHiveFilePath(in_hive);
    if (filePath.empty())
        return ENOENT;

    std::vector<std::string> lines;
    const int error = ReadLines(filePath, lines, nullptr);
    if (0 != error)
        return error;

    RegistryKey key;
    key.m_path = NormalizeKeyPath(in_path);
    bool isFound = false;
    for (const Section& section : ScanSections(lines))
    {
        if (!IsPathPrefix(components, section.m_components))
            continue;
        isFound = true;
        if (section.m_components.size() != components.size())
            continue;
        for (std::size_t index = section.m_header + 1; index < section.m_end; ++index)
        {
            std::string_view trimmed;
            if (LINE_VALUE != ClassifyLine(lines[index], trimmed))
                continue;
            RegistryValue value;
            if (!ParseValueLine(trimmed, value))
            {
                VELMO_TRACE(1, "Unreadable value line %zu of \"%s\": \"%s\"", index + 1, filePath.c_str(),
                            lines[index].c_str());
                key.m_entries.push_back(RegistryKey::Entry{false, RegistryValue()});
                continue;
            }
            bool isReplaced = false;
            for (RegistryKey::Entry& entry : key.m_entries)
            {
                if (entry.m_isValid && AreNamesEqual(entry.m_value.GetName(), value.GetName()))
                {
                    entry.m_value = value;
                    isReplaced = true;
                    break;
                }
            }
            if (!isReplaced)
                key.m_entries.push_back(RegistryKey::Entry{true, std::move(value)});
        }
    }
    if (!isFound)
        return ENOENT;
    out_key = std::move(key);
    return 0;
}

int Registry::CreateKey(RegistryHive in_hive, const std::string& in_path)
{
    const std::vector<std::string> components = SplitPath(in_path);
    if (!IsValidKeyPath(components))
        return EINVAL;
    return ChangeHive(in_hive,
                      [&](std::vector<std::string>& io_lines, bool& out_isChanged)
                      {
                          for (const Section& section : ScanSections(io_lines))
                          {
                              if (IsPathPrefix(components, section.m_components))
                                  return 0;
                          }
                          if (!io_lines.empty() && !Trim(io_lines.back()).empty())
                              io_lines.emplace_back();
                          std::string header(1, '[');
                          header += NormalizeKeyPath(in_path);
                          header += ']';
                          io_lines.push_back(std::move(header));
                          out_isChanged = true;
                          return 0;
                      });
}

int Registry::SetValue(RegistryHive in_hive, const std::string& in_path, const RegistryValue& in_value)
{
    const std::vector<std::string> components = SplitPath(in_path);
    if (!IsValidKeyPath(components))
        return EINVAL;
    const std::string newLine = FormatValueLine(in_value);
    return ChangeHive(
        in_hive,
        [&](std::vector<std::string>& io_lines, bool& out_isChanged)
        {
            out_isChanged = true;
            const std::vector<Section> sections = ScanSections(io_lines);
            const Section* lastSection = nullptr;
            // Lines of the key that hold a value of that name, in file order.
            std::vector<std::size_t> matches;
            for (const Section& section : sections)
            {
                if (!SameComponents(components, section.m_components))
                    continue;
                lastSection = &section;
                for (std::size_t index = section.m_header + 1; index < section.m_end; ++index)
                {
                    std::string_view trimmed;
                    std::string name;
                    std::size_t position = 0;
                    if ((LINE_VALUE == ClassifyLine(io_lines[index], trimmed)) &&
                        ParseValueName(trimmed, name, position) && AreNamesEqual(name, in_value.GetName()))
                    {
                        matches.push_back(index);
                    }
                }
            }
            if (!matches.empty())
            {
                // The value keeps its place; hand-made duplicates after it go.
                io_lines[matches.front()] = newLine;
                for (std::size_t match = matches.size() - 1; match > 0; --match)
                    io_lines.erase(io_lines.begin() + static_cast<std::ptrdiff_t>(matches[match]));
                return 0;
            }
            if (nullptr != lastSection)
            {
                // After the last value line of the key's last section.
                std::size_t insertAt = lastSection->m_header + 1;
                for (std::size_t index = lastSection->m_header + 1; index < lastSection->m_end; ++index)
                {
                    std::string_view trimmed;
                    if (LINE_VALUE == ClassifyLine(io_lines[index], trimmed))
                        insertAt = index + 1;
                }
                io_lines.insert(io_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
                return 0;
            }
            if (!io_lines.empty() && !Trim(io_lines.back()).empty())
                io_lines.emplace_back();
            io_lines.push_back("[" + NormalizeKeyPath(in_path) + "]");
            io_lines.push_back(newLine);
            return 0;
        });
}

int Registry::DeleteValue(RegistryHive in_hive, const std::string& in_path, const std::string& in_name)
{
    const std::vector<std::string> components = SplitPath(in_path);
    if (!IsValidKeyPath(components))
        return EINVAL;
    return ChangeHive(in_hive,
                      [&](std::vector<std::string>& io_lines, bool& out_isChanged)
                      {
                          bool isKeyFound = false;
                          const std::vector<Section> sections = ScanSections(io_lines);
                          for (auto sectionIt = sections.rbegin(); sectionIt != sections.rend(); ++sectionIt)
                          {
                              if (IsPathPrefix(components, sectionIt->m_components))
                                  isKeyFound = true;
                              if (!SameComponents(components, sectionIt->m_components))
                                  continue;
                              for (std::size_t index = sectionIt->m_end; index-- > sectionIt->m_header + 1;)
                              {
                                  std::string_view trimmed;
                                  std::string name;
                                  std::size_t position = 0;
                                  if ((LINE_VALUE == ClassifyLine(io_lines[index], trimmed)) &&
                                      ParseValueName(trimmed, name, position) && AreNamesEqual(name, in_name))
                                  {
                                      io_lines.erase(io_lines.begin() + static_cast<std::ptrdiff_t>(index));
                                      out_isChanged = true;
                                  }
                              }
                          }
                          return (isKeyFound && out_isChanged) ? 0 : ENOENT;
                      });
}

int Registry::DeleteKey(RegistryHive in_hive, const std::string& in_path)
{
    const std::vector<std::string> components = SplitPath(in_path);
    if (!IsValidKeyPath(components))
        return EINVAL;
    return ChangeHive(in_hive,
                      [&](std::vector<std::string>& io_lines, bool& out_isChanged)
                      {
                          const std::vector<Section> sections = ScanSections(io_lines);
                          for (auto sectionIt = sections.rbegin(); sectionIt != sections.rend(); ++sectionIt)
                          {
                              if (!IsPathPrefix(components, sectionIt->m_components))
                                  continue;
                              io_lines.erase(
                                  io_lines.begin() + static_cast<std::ptrdiff_t>(sectionIt->m_header),
                                  io_lines.begin() + static_cast<std::ptrdiff_t>(sectionIt->m_end));
                              out_isChanged = true;
                          }
                          return out_isChanged ? 0 : ENOENT;
                      });
}
} // namespace Velmo::Support
