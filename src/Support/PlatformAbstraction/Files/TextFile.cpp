#include "Support/PlatformAbstraction/Files/TextFile.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Velmo::Support
{
namespace
{
constexpr const char* NS = "Velmo::Support";
constexpr const char* CLS = "TextFile";
constexpr std::size_t READ_LINE_BUFFER_SIZE = 4096;

// Quoting form of a text inside a message: backslash, double quote, line feed and carriage return escaped.
std::string EscapeForQuoting(const std::string& in_text)
{
    std::string result;
    result.reserve(in_text.size());
    for (const char c : in_text)
    {
        switch (c)
        {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

// The whole-file lock on the open file description: it excludes other processes and other descriptions of the
// same file in this process, and no close of another descriptor of the file releases it.
int SetWholeFileLock(int in_fd, short in_type, bool in_wait)
{
    struct flock lock
    {
    };
    lock.l_type = in_type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    lock.l_pid = 0;
    int result = -1;
    do
    {
        result = ::fcntl(in_fd, in_wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while ((0 != result) && (EINTR == errno));
    return result;
}

[[noreturn]] void ThrowIOErrorWContext(const velmo_wstring& in_name, const char* in_context,
                                       const velmo_wstring& in_text)
{
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG3(SUPPORT_ERROR, "IOErrorWContext", in_name, in_context, in_text)));
}
} // namespace

TextFile::TextFile(const velmo_wstring& in_filename, FileOpenMode in_mode, ILogger* in_log,
                   bool in_throwOnError, bool in_restrictAccess)
    : m_file(in_filename, in_mode, in_log, in_throwOnError, in_restrictAccess), m_isLocked(false)
{
}

TextFile::~TextFile()
{
    Close();
}

void TextFile::ReportError(const char* in_functionName, const char* in_format, ...)
{
    char message[2048];
    va_list args;
    va_start(args, in_format);
    std::vsnprintf(message, sizeof(message), in_format, args);
    va_end(args);

    VELMO_TRACE(1, "%s", message);
    try
    {
        Impl::LogAndOrTr4ce(m_file.GetLogger(), Impl::LOG_CALL_ERROR, false, __FILE__, NS, CLS,
                            in_functionName, __LINE__, "%s", message);
    }
    catch (...)
    {
        try
        {
            LOG_CURRENT_EXCEPTION(m_file.GetLogger(), NS, CLS, in_functionName);
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
    }
}

void TextFile::Close()
{
    if (m_file.IsOpen())
    {
        if (m_isLocked)
            EnsureFileUnlocked();
        m_file.Close();
    }
    VELMO_ASSERT(!m_isLocked);
}

void TextFile::LockFile()
{
    const velmo_wstring& name = m_file.GetName();
    if (m_isLocked)
    {
        ReportError("LockFile", "\"%s\" already locked!", name.GetAsUTF8().c_str());
        ThrowIOErrorWContext(name, "Velmo::Support::TextFile::LockFile", velmo_wstring(u"Already locked!"));
    }

    if (0 != SetWholeFileLock(m_file.GetDescriptor(), F_WRLCK, true))
    {
        const velmo_wstring errorText = GetLastErrorText();
        ReportError("LockFile", "fcntl(F_OFD_SETLKW, F_WRLCK) failed on \"%s\": %s", name.GetAsUTF8().c_str(),
                    errorText.GetAsUTF8().c_str());
        ThrowIOErrorWContext(name, "fcntl(F_OFD_SETLKW)", errorText);
    }
    m_isLocked = true;
}

void TextFile::DoUnlockFile(bool in_isClosing)
{
    const velmo_wstring& name = m_file.GetName();
    if (!m_isLocked)
    {
        if (in_isClosing)
            VELMO_FATAL("\"%s\" not locked!", name.GetAsUTF8().c_str());
        ReportError("DoUnlockFile", "\"%s\" not locked!", name.GetAsUTF8().c_str());
        ThrowIOErrorWContext(name, "Velmo::Support::TextFile::DoUnlockFile", velmo_wstring(u"Not locked!"));
    }

    // What this object wrote reaches the file before another holder can read it.
    if (m_file.IsWritable())
    {
        try
        {
            Flush();
        }
        catch (...)
        {
            if (!in_isClosing)
                VELMO_RETHROW();
            try
            {
                LOG_CURRENT_EXCEPTION(m_file.GetLogger(), NS, CLS, "DoUnlockFile");
            }
            catch (...)
            {
                VELMO_ERROR_TRACE();
            }
        }
    }

    if (0 != SetWholeFileLock(m_file.GetDescriptor(), F_UNLCK, false))
    {
        const velmo_wstring errorText = GetLastErrorText();
        if (in_isClosing)
        {
            VELMO_FATAL("fcntl(F_OFD_SETLK, F_UNLCK) on \"%s\" failed: %s", name.GetAsUTF8().c_str(),
                        errorText.GetAsUTF8().c_str());
        }
        ReportError("DoUnlockFile", "fcntl(F_OFD_SETLK, F_UNLCK) on \"%s\" failed: %s",
                    name.GetAsUTF8().c_str(), errorText.GetAsUTF8().c_str());
        ThrowIOErrorWContext(name, "fcntl(F_OFD_SETLK)", errorText);
    }
    m_isLocked = false;
}

void TextFile::EnsureFileUnlocked()
{
    if (!m_isLocked)
        return;
    try
    {
        DoUnlockFile(true);
    }
    catch (...)
    {
        const std::string message = GetCurrentExceptionMessage().GetAsUTF8();
        VELMO_FATAL("Failed to unlock file \"%s\": %s", m_file.GetName().GetAsUTF8().c_str(),
                    message.c_str());
    }
}

bool TextFile::ReadLine(std::string& out_line)
{
    out_line.clear();
    FILE* const stream = m_file.GetStream();
    const velmo_wstring& name = m_file.GetName();
    ILogger* const log = m_file.GetLogger();
    if (nullptr == stream)
    {
        ReportError("ReadLine", "File \"%s\" is not open!", name.GetAsUTF8().c_str());
        VELMO_THROW(ProductException(
            KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "ReadLine", name)));
    }

    char buffer[READ_LINE_BUFFER_SIZE];
    for (;;)
    {
        buffer[0] = '\0';
        std::size_t length = 0;
        // fgets gives no count; the stream position tells how many bytes it stored, NUL bytes included.
        const long before = ::ftell(stream);
        if (nullptr == ::fgets(buffer, static_cast<int>(sizeof(buffer)), stream))
        {
            if (::ferror(stream))
            {
                const int error = errno;
                ::clearerr(stream);
                const std::string errorText = velmo_strerror(error);
                ReportError("ReadLine", "fgets() failed on \"%s\": %s", name.GetAsUTF8().c_str(),
                            errorText.c_str());
                ThrowIOErrorWContext(name, "fgets", velmo_wstring::FromUTF8(errorText.c_str()));
            }
            DEBUG_LOG(log, NS, CLS, "ReadLine", "Nothing was read on \"%s\", but no error.",
                      name.GetAsUTF8().c_str());
            buffer[0] = '\0';
        }
        else
        {
            const long after = ::ftell(stream);
            length = ((before >= 0) && (after >= before)) ? static_cast<std::size_t>(after - before)
                                                          : std::char_traits<char>::length(buffer);
        }

        DEBUG_LOG(log, NS, CLS, "ReadLine", "Read %zu bytes on \"%s\", but no error.", length,
                  name.GetAsUTF8().c_str());
        out_line.append(buffer, length);

        if (::feof(stream))
            return !out_line.empty();
        if (out_line.empty() || ('\n' != out_line.back()))
        {
            if (0 == length)
                return !out_line.empty();
            continue;
        }

        out_line.pop_back();
        if (!out_line.empty() && ('\r' == out_line.back()))
            out_line.pop_back();
        return true;
    }
}

void TextFile::WriteString(const char* in_text, std::size_t in_length)
{
    ExceptionEnabler enabler(this);
    // Nothing to write is success (an empty line is legitimate), not a refused zero-byte transfer.
    if (0 == in_length)
        return;
    const std::int64_t bytesWritten = Write(static_cast<const void*>(in_text), in_length);
    if (bytesWritten == static_cast<std::int64_t>(in_length))
        return;
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "TextFileShortWrite", "WriteString", GetName(),
                              NumberConverter::ConvertUInt64ToWString(in_length),
                              NumberConverter::ConvertUInt64ToWString(
                                  static_cast<std::uint64_t>(bytesWritten < 0 ? 0 : bytesWritten)))));
}

void TextFile::WriteLine(const std::string& in_line)
{
    WriteString(in_line.data(), in_line.size());
    WriteString("\r\n", 2);
}

void TextFile::WriteLine(const velmo_wstring& in_line)
{
    WriteLine(in_line.GetAsAnsiString());
}

void TextFile::WriteLine()
{
    WriteString("\r\n", 2);
}

void TextFile::WriteFormattedString(const char* in_format, va_list in_varArgs)
{
    VELMO_ASSERT(in_format);
    FILE* const stream = m_file.GetStream();
    if (nullptr == stream)
    {
        VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS,
                                                           "WriteFormattedString", GetName())));
    }

    va_list args;
    va_copy(args, in_varArgs);
    const int result = std::vfprintf(stream, in_format, args);
    va_end(args);
    if (result >= 0)
        return;

    const int error = errno;
    ::clearerr(stream);
    const std::string errorText = EscapeForQuoting(velmo_strerror(error));
    const std::string name = EscapeForQuoting(GetName().GetAsUTF8());
    ReportError("WriteFormattedString", "vfprintf(\"%s\", \"%s\", in_varArgs) failed: %s", name.c_str(),
                in_format, errorText.c_str());
    VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "VFPrintFError",
                                                       velmo_wstring::FromUTF8(name.c_str()),
                                                       velmo_wstring::FromUTF8(errorText.c_str()))));
}

std::int64_t TextFile::Extend(std::int64_t in_size)
{
    ReportError("Extend",
                "\"%s\" is a text file, which cannot be extended to %lld bytes: it would need padding "
                "characters.",
                GetName().GetAsUTF8().c_str(), static_cast<long long>(in_size));
    return -1;
}
} // namespace Velmo::Support
