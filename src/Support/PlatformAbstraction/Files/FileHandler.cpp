#include "Support/PlatformAbstraction/Files/FileHandler.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Files/FileSystemUtils.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <string>

namespace Velmo::Support
{
namespace
{
bool IsSizeWhiteSpace(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\n' == in_char) || ('\v' == in_char) ||
           ('\f' == in_char) || ('\r' == in_char);
}

void TrimTrailingWhiteSpace(std::string& io_text)
{
    while (!io_text.empty() && IsSizeWhiteSpace(io_text.back()))
        io_text.pop_back();
}

// Traces an ErrorException, or any other exception as text, and swallows it (only inside a handler).
void TraceCurrentException(const char* in_functionName, int in_line)
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        Impl::Tr4ceErrorException(in_functionName, __FILE__, in_line, e);
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
}

[[noreturn]] void ThrowGetFileErr(const velmo_wstring& in_filePath, const velmo_wstring& in_errorText)
{
    VELMO_THROW(
        ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "GetFileErr", in_filePath, in_errorText)));
}

// Closes the directory search on every way out.
class DirectoryCloser
{
  public:
    explicit DirectoryCloser(DIR* in_dir) : m_dir(in_dir) {}
    ~DirectoryCloser() { ::closedir(m_dir); }
    DirectoryCloser(const DirectoryCloser&) = delete;
    DirectoryCloser& operator=(const DirectoryCloser&) = delete;

  private:
    DIR* m_dir;
};

// A log file path taken apart: "dir/base.ext" gives "dir/", "base" and ".ext".
struct LogPathParts
{
    velmo_wstring m_directory;
    velmo_wstring m_base;
    velmo_wstring m_extension;
};

LogPathParts SplitLogPath(const velmo_wstring& in_filePath)
{
    LogPathParts parts;
    velmo_wstring fileName;
    FileSystemUtils::SplitPath(in_filePath, parts.m_directory, fileName);
    FileSystemUtils::SplitFilenameExt(fileName, parts.m_base, parts.m_extension);
    return parts;
}
} // namespace

FileHandler::FileHandler(const velmo_wstring& in_filePath, std::uint32_t in_maxFileSize,
                         std::uint32_t in_maxFileCount)
    : m_openCalled(false), m_maxFileSize(in_maxFileSize), m_maxFileCount(in_maxFileCount), m_currentIndex(-1),
      m_filePath(in_filePath)
{
    if (0 == in_maxFileCount)
        VELMO_THROW_INVALID_ARG();
}

FileHandler::~FileHandler()
{
    CloseFile();
}

bool FileHandler::CanWrite()
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_openCalled)
    {
        try
        {
            OpenFile(OPENMODE_APPEND, false);
        }
        catch (...)
        {
            TraceCurrentException(__PRETTY_FUNCTION__, __LINE__);
        }
    }
    return m_openCalled && !m_textFile.IsNull() && m_textFile->IsOpen();
}

bool FileHandler::WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError)
{
    CriticalSectionLock lock(m_criticalSection);
    // Not opened yet, or a rotation could not start a new file: (re)open for appending, so that no line is
    // written through a missing file object.
    if (!m_openCalled || m_textFile.IsNull())
    {
        if (!OpenFile(OPENMODE_APPEND, in_throwOnError))
        {
            VELMO_ASSERT(!in_throwOnError);
            return false;
        }
        VELMO_ASSERT(m_openCalled);
    }

    m_textFile->WriteFormattedString(in_format, in_args);
    m_textFile->WriteString("\r\n", 2);
    m_textFile->Flush();

    if ((0 != m_maxFileSize) && (m_textFile->GetSize() >= m_maxFileSize))
        RotateLogFiles();
    return true;
}

bool FileHandler::OpenFile(FileOpenMode in_mode, bool in_throwOnError)
{
    VELMO_ASSERT(OPENMODE_READONLY != in_mode);
    m_textFile.Reset();

    AutoPtr<TextFile> file(new TextFile(m_filePath, in_mode, nullptr, in_throwOnError, false));
    file->SetErrorMode(ERROR_MODE_THROW);
    file->GetBinaryFile().DisableIOTracing();

    if (!in_throwOnError && !file->IsOpen())
        return false;

    m_textFile.Transfer(std::move(file));
    m_openCalled = true;
    VELMO_ASSERT(m_textFile->IsOpen());
    return true;
}

void FileHandler::CloseFile()
{
    m_textFile.Reset();
}

void FileHandler::RotateLogFiles()
{
    VELMO_ASSERT(!m_textFile.IsNull());
    CloseFile();

    try
    {
        if (m_maxFileCount > 1)
        {
            const LogPathParts parts = SplitLogPath(m_filePath);
            velmo_wstring prefix(parts.m_directory);
            prefix += parts.m_base;

            const std::int64_t lastIndex = static_cast<std::int64_t>(m_maxFileCount) - 1;
            if (m_currentIndex < 0)
                m_currentIndex = std::min<std::int64_t>(FindOldestExistingFile(prefix), lastIndex);

            const bool isFull = (m_currentIndex == lastIndex);
            if (!isFull)
                ++m_currentIndex;
            else
                FileSystemUtils::RemoveFile(
                    GetChainFileName(m_filePath, static_cast<std::uint32_t>(m_currentIndex)));

            for (std::int64_t i = m_currentIndex; i >= 1; --i)
            {
                FileSystemUtils::RenameFile(GetChainFileName(m_filePath, static_cast<std::uint32_t>(i - 1)),
                                            GetChainFileName(m_filePath, static_cast<std::uint32_t>(i)));
            }
        }
        OpenFile(OPENMODE_WRITE_NEW, false);
    }
    catch (...)
    {
        TraceCurrentException(__PRETTY_FUNCTION__, __LINE__);
    }
}

std::uint32_t FileHandler::FindOldestExistingFile(const velmo_wstring& in_pathPrefix)
{
    VELMO_ASSERT(!m_filePath.IsEmpty());
    try
    {
        velmo_wstring directory;
        velmo_wstring namePrefix;
        FileSystemUtils::SplitPath(in_pathPrefix, directory, namePrefix);
        const std::string directoryPath = directory.IsEmpty() ? std::string(".") : directory.GetAsUTF8();
        const std::string namePrefixUtf8 = namePrefix.GetAsUTF8();

        DIR* const dir = ::opendir(directoryPath.c_str());
        if (nullptr == dir)
            ThrowGetFileErr(m_filePath, GetLastErrorText());
        DirectoryCloser closer(dir);

        const LogPathParts log = SplitLogPath(m_filePath);

        std::uint32_t highest = 0;
        for (;;)
        {
            errno = 0;
            const dirent* const entry = ::readdir(dir);
            if (nullptr == entry)
            {
                if (0 != errno)
                    ThrowGetFileErr(m_filePath, GetLastErrorText());
                break;
            }
            const std::string name(entry->d_name);
            if (0 != name.compare(0, namePrefixUtf8.size(), namePrefixUtf8))
                continue;
            const std::uint32_t number =
                GetChainNumber(velmo_wstring::FromUTF8(name.c_str()), log.m_base, log.m_extension);
            if (number > highest)
                highest = number;
        }
        return highest;
    }
    catch (...)
    {
        VELMO_RETHROW();
    }
}

std::uint32_t FileHandler::GetChainNumber(const velmo_wstring& in_foundName, const velmo_wstring& in_logBase,
                                          const velmo_wstring& in_logExt)
{
    velmo_wstring foundBase;
    velmo_wstring foundExt;
    FileSystemUtils::SplitFilenameExt(in_foundName, foundBase, foundExt);

    const std::int32_t dot = foundBase.FindLast(velmo_wstring(u"."));
    if (dot < 0)
        return 0;
    if ((foundBase.Substr(0, dot) != in_logBase) || (foundExt != in_logExt))
        return 0;

    // The digits right after the last dot, up to the first non-digit.
    std::uint64_t number = 0;
    const std::u16string digits = foundBase.Substr(dot + 1).GetAsU16String();
    for (const char16_t c : digits)
    {
        if ((c < u'0') || (c > u'9'))
            break;
        number = number * 10 + static_cast<std::uint64_t>(c - u'0');
        if (number > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<std::uint32_t>(number);
}

velmo_wstring FileHandler::GetChainFileName(const velmo_wstring& in_filePath, std::uint32_t in_index)
{
    if (0 == in_index)
        return in_filePath;
    const LogPathParts parts = SplitLogPath(in_filePath);
    velmo_wstring result(parts.m_directory);
    result += parts.m_base;
    result += velmo_wstring(u".");
    result += NumberConverter::ConvertUInt32ToWString(in_index);
    result += parts.m_extension;
    return result;
}

std::uint32_t FileHandler::ParseSizeWithUnit(const std::string& in_text, std::uint32_t in_defaultValue)
{
    std::string text(in_text);
    TrimTrailingWhiteSpace(text);
    if (text.empty())
        return in_defaultValue;

    if (('b' == text.back()) || ('B' == text.back()))
    {
        text.pop_back();
        TrimTrailingWhiteSpace(text);
        if (text.empty())
            return in_defaultValue;
    }

    std::uint32_t multiplier = 1;
    switch (text.back())
    {
    case 'K':
    case 'k':
        multiplier = 1024;
        break;
    case 'M':
    case 'm':
        multiplier = 1048576;
        break;
    case 'G':
    case 'g':
        multiplier = 1073741824;
        break;
    default:
        break;
    }
    if (1 != multiplier)
    {
        text.pop_back();
        TrimTrailingWhiteSpace(text);
        if (text.empty())
            return in_defaultValue;
    }

    bool failed = false;
    const double number = NumberConverter::ConvertStringToFloatingPoint(
        text.c_str(), static_cast<std::int32_t>(text.size()), false, &failed);
    // NaN fails this test as well as a negative number.
    if (failed || !(number >= 0.0))
        return in_defaultValue;

    constexpr std::uint32_t maxValue = 0xFFFFFFFFu;
    if (number > static_cast<double>(maxValue / multiplier))
        return maxValue;
    const double product = std::floor(static_cast<double>(multiplier) * number);
    return (product >= static_cast<double>(maxValue)) ? maxValue : static_cast<std::uint32_t>(product);
}
} // namespace Velmo::Support
