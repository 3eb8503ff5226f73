#include "Support/PlatformAbstraction/Files/BinaryFile.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/LibraryStatic.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Files/FileSystemUtils.h"
#include "Support/PlatformAbstraction/Files/FileUtils.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmo::Support
{
namespace
{
constexpr const char* NS = "Velmo::Support";
constexpr const char* CLS = "BinaryFile";

// In ERROR_MODE_THROW throws the diagnostic; otherwise logs the message (the caller then returns its failure
// value).
#define BINARYFILE_FAIL_WITH(errorMode, logger, functionName, diagnostic, ...)                               \
    do                                                                                                       \
    {                                                                                                        \
        if (ERROR_MODE_THROW == (errorMode))                                                                 \
            VELMO_THROW(::Velmo::Support::ProductException(diagnostic));                                     \
        ERROR_LOG((logger), NS, CLS, (functionName), __VA_ARGS__);                                           \
    } while (0)

// Text of the run-time library for an errno value, as message parameter and as UTF-8 for log lines.
std::string CErrorText(int in_errorNumber)
{
    return velmo_strerror(in_errorNumber);
}

velmo_wstring ToWide(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.c_str(), static_cast<std::int32_t>(in_utf8.size()));
}

const velmo_wstring& GetInt64MinString()
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<velmo_wstring> s_int64MinStr(
        []
        {
            return new velmo_wstring(
                NumberConverter::ConvertInt64ToWString(std::numeric_limits<std::int64_t>::min()));
        });
    return s_int64MinStr.Get();
}

struct ModeInfo
{
    int m_flags;
    bool m_append;
};

// The system flags of each open mode: what access, whether a file is made or emptied, and appending.
ModeInfo GetModeInfo(FileOpenMode in_mode)
{
    switch (in_mode)
    {
    case OPENMODE_READONLY:
        return {O_RDONLY, false};
    case OPENMODE_WRITE_NEW:
        return {O_WRONLY | O_CREAT | O_TRUNC, false};
    case OPENMODE_APPEND:
        return {O_WRONLY | O_CREAT | O_APPEND, true};
    case OPENMODE_READWRITE:
        return {O_RDWR, false};
    case OPENMODE_READWRITE_NEW:
    case OPENMODE_SWAP:
        return {O_RDWR | O_CREAT | O_TRUNC, false};
    case OPENMODE_READAPPEND:
        return {O_RDWR | O_CREAT | O_APPEND, true};
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_mode));
}

void LogCWD(ILogger* in_log)
{
    try
    {
        const std::string cwd = FileSystemUtils::GetCurrentWorkingDirectory().GetAsUTF8();
        ERROR_LOG(in_log, "", "", "LogCWD", "Current working directory: %s", cwd.c_str());
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
}

// Reports a refused open (with the working directory for a relative name) and, with in_throwOnError, throws
// "CannotOpenFile". Reads errno first.
void OnFileOpenError(const char* in_callerName, const velmo_wstring& in_name, ILogger* in_log,
                     bool in_throwOnError)
{
    const velmo_wstring errorText = GetLastErrorText();
    ERROR_LOG(in_log, "<ANONYMOUS NAMESPACE>", CLS, in_callerName, "Failed to open file \"%s\": %s",
              in_name.GetAsUTF8().c_str(), errorText.GetAsUTF8().c_str());
    if (IsRelativePath(in_name))
        LogCWD(in_log);
    if (in_throwOnError)
        VELMO_THROW(
            ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "CannotOpenFile", in_name, errorText)));
}

int OpenFileAsHandle(const velmo_wstring& in_name, FileOpenMode in_mode, ILogger* in_log,
                     bool in_throwOnError, bool in_restrictAccess)
{
    if (in_name.IsEmpty())
        VELMO_THROW(ProductException(velmo_wstring(u"InvalidFileName")));

    const ModeInfo info = GetModeInfo(in_mode);
    int flags = info.m_flags | O_CLOEXEC;

    if (OPENMODE_READONLY != in_mode)
        FileSystemUtils::CreateParentDirectory(in_name);

    // Current-user-only access: a file made here gets mode 0600, and a symbolic link planted where it is to
    // be made is refused. A swap file is unlinked at once, but gets the same mode for the moment it has a
    // name.
    mode_t permissions = 0666;
    if ((in_restrictAccess && (OPENMODE_READONLY != in_mode)) || (OPENMODE_SWAP == in_mode))
    {
        permissions = 0600;
        if (0 != (flags & O_CREAT))
            flags |= O_NOFOLLOW;
    }

    const std::string path = in_name.GetAsUTF8();
    int fd = -1;
    do
    {
        fd = ::open(path.c_str(), flags, permissions);
    } while ((fd < 0) && (EINTR == errno));
    if (fd < 0)
    {
        OnFileOpenError("OpenFileAsHandle", in_name, in_log, in_throwOnError);
        return -1;
    }

    // Deleted when closed: the name goes now, the data with the last descriptor.
    if ((OPENMODE_SWAP == in_mode) && (0 != ::unlink(path.c_str())))
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        OnFileOpenError("OpenFileAsHandle", in_name, in_log, in_throwOnError);
        return -1;
    }
    return fd;
}

FILE* HandleToFile(int in_handle, FileOpenMode in_mode, const velmo_wstring& in_name, ILogger* in_log)
{
    char modeString[FileUtils::MODE_STRING_SIZE];
    FileUtils::GetModeString(in_mode, modeString);
    FILE* stream = ::fdopen(in_handle, modeString);
    if (nullptr == stream)
    {
        const std::string errorText = CErrorText(errno);
        ERROR_LOG(in_log, "", "", "HandleToFile", "fdopen(%d, \"%s\") > NULL: %s", in_handle, modeString,
                  errorText.c_str());
        ::close(in_handle);
        VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "CannotOpenFile", in_name,
                                                           velmo_wstring(u"fdopen() failed."))));
    }
    return stream;
}

bool IsDirectory(int in_handle, const velmo_wstring& in_name, ILogger* in_log)
{
    struct stat info
    {
    };
    if (0 == ::fstat(in_handle, &info))
        return S_ISDIR(info.st_mode);

    const velmo_wstring errorText = GetLastErrorText();
    ERROR_LOG(in_log, "", "", "IsDirectory", "fstat failed on descriptor %d (file \"%s\"): %s", in_handle,
              in_name.GetAsUTF8().c_str(), errorText.GetAsUTF8().c_str());
    velmo_wstring reason(u"fstat() failed: ");
    reason += errorText;
    VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "CannotOpenFile", in_name, reason)));
}

void DoDelete(const velmo_wstring& in_name, ILogger* in_log) noexcept
{
    try
    {
        const std::string path = in_name.GetAsUTF8();
        if (0 != ::unlink(path.c_str()))
        {
            const velmo_wstring errorText = GetLastErrorText();
            ERROR_LOG(in_log, "", "", "DoDelete", "Failed to delete \"%s\", unlink() failed: %s",
                      path.c_str(), errorText.GetAsUTF8().c_str());
        }
    }
    catch (...)
    {
        try
        {
            LOG_CURRENT_EXCEPTION(in_log, "", "", "DoDelete");
        }
        catch (...)
        {
            VELMO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}

const char* OriginName(int in_origin)
{
    switch (in_origin)
    {
    case SEEK_SET:
        return "SEEK_SET";
    case SEEK_CUR:
        return "SEEK_CUR";
    case SEEK_END:
        return "SEEK_END";
    default:
        VELMO_FATAL("Unexpected direction %d", in_origin);
    }
}

bool DoFSeekO(FILE* in_stream, const velmo_wstring& in_name, std::int64_t in_position, int in_origin,
              ILogger* in_log, const char* in_callingMethod, int in_errorMode)
{
    if (0 == ::fseeko(in_stream, static_cast<off_t>(in_position), in_origin))
        return true;
    const int error = errno;
    ::clearerr(in_stream);
    const char* originName = OriginName(in_origin);
    const std::string errorText = CErrorText(error);
    BINARYFILE_FAIL_WITH(in_errorMode, in_log, in_callingMethod,
                         KEL_LOCALIZABLE_DIAG5(SUPPORT_ERROR, "BinaryFileSeekError", in_callingMethod,
                                               in_name, NumberConverter::ConvertInt64ToWString(in_position),
                                               originName, ToWide(errorText)),
                         "fseeko(% lld, %s) on \"%s\" failed: %s", static_cast<long long>(in_position),
                         originName, in_name.GetAsUTF8().c_str(), errorText.c_str());
    return false;
}

std::int64_t DoFTellO(FILE* in_stream, const velmo_wstring& in_name, ILogger* in_log, int in_errorMode)
{
    const off_t position = ::ftello(in_stream);
    if (position >= 0)
        return position;
    const int error = errno;
    ::clearerr(in_stream);
    const std::string errorText = CErrorText(error);
    BINARYFILE_FAIL_WITH(
        in_errorMode, in_log, "GetPosition",
        KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "BinaryFileGetPosError", in_name, ToWide(errorText)),
        "ftello() failed on \"%s\": %s", in_name.GetAsUTF8().c_str(), errorText.c_str());
    return -1;
}

// Moves the descriptor's own position (the stream is flushed and repositioned by the callers).
std::int64_t DoSetFilePointer(int in_handle, const velmo_wstring& in_name, std::int64_t in_position,
                              ILogger* in_log, const char* in_callingMethod, int in_errorMode)
{
    const off_t position = ::lseek(in_handle, static_cast<off_t>(in_position), SEEK_SET);
    if (position >= 0)
        return position;
    const velmo_wstring errorText = GetLastErrorText();
    BINARYFILE_FAIL_WITH(in_errorMode, in_log, in_callingMethod,
                         KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileSetFilePointerExError", in_name,
                                               NumberConverter::ConvertInt64ToWString(in_position),
                                               in_callingMethod, errorText),
                         "lseek(%lld, SEEK_SET) on \"%s\" failed: %s", static_cast<long long>(in_position),
                         in_name.GetAsUTF8().c_str(), errorText.GetAsUTF8().c_str());
    return -1;
}

// Ends the file at the descriptor's position.
bool DoSetEndOfFile(int in_handle, const velmo_wstring& in_name, ILogger* in_log,
                    const char* in_callingMethod, int in_errorMode)
{
    const off_t position = ::lseek(in_handle, 0, SEEK_CUR);
    if ((position >= 0) && (0 == ::ftruncate(in_handle, position)))
        return true;
    const velmo_wstring errorText = GetLastErrorText();
    BINARYFILE_FAIL_WITH(in_errorMode, in_log, in_callingMethod,
                         KEL_LOCALIZABLE_DIAG3(SUPPORT_ERROR, "BinaryFileSetEndOfFileError", in_name,
                                               in_callingMethod, errorText),
                         "ftruncate() on \"%s\" failed: %s", in_name.GetAsUTF8().c_str(),
                         errorText.GetAsUTF8().c_str());
    return false;
}
} // namespace

BinaryFile::BinaryFile(const velmo_wstring& in_filename, FileOpenMode in_mode, ILogger* in_log,
                       bool in_throwOnError, bool in_restrictAccess)
    : m_isOpenedForWrite(IsOpenedForWrite(in_mode) ? 1 : 0), m_fileName(in_filename), m_fileHandle(-1),
      m_file(nullptr), m_log(in_log), m_errorMode(ERROR_MODE_RETURN),
      m_shouldDeleteOnClose(OPENMODE_SWAP == in_mode), m_isIOTracingDisabled(false)
{
    m_fileHandle = OpenFileAsHandle(m_fileName, in_mode, in_log, in_throwOnError, in_restrictAccess);
    if (-1 == m_fileHandle)
        return;

    m_file = HandleToFile(m_fileHandle, in_mode, m_fileName, in_log);

    try
    {
        if (IsDirectory(m_fileHandle, m_fileName, in_log))
            VELMO_THROW(
                ProductException(KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, "CannotOpenFileIsDir", m_fileName)));
    }
    catch (...)
    {
        ::fclose(m_file);
        m_file = nullptr;
        m_fileHandle = -1;
        if (in_throwOnError)
            VELMO_RETHROW();
        const std::string message = GetCurrentExceptionMessage().GetAsUTF8();
        ERROR_LOG(in_log, NS, CLS, "BinaryFile", "Failed to open file \"%s\": %s",
                  m_fileName.GetAsUTF8().c_str(), message.c_str());
        return;
    }

    DEBUG_LOG(in_log, NS, CLS, "BinaryFile", "Opened file \"%s\" with openmode=%s",
              m_fileName.GetAsUTF8().c_str(), ToString(in_mode));
}

BinaryFile::~BinaryFile()
{
    Close();
}

bool BinaryFile::IsOpenedForWrite(FileOpenMode in_mode)
{
    switch (in_mode)
    {
    case OPENMODE_READONLY:
        return false;
    case OPENMODE_WRITE_NEW:
    case OPENMODE_APPEND:
    case OPENMODE_READWRITE:
    case OPENMODE_READWRITE_NEW:
    case OPENMODE_READAPPEND:
    case OPENMODE_SWAP:
        return true;
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_mode));
}

bool BinaryFile::DoRWParamChecks(const IFile& in_file, ILogger* in_log, const void* in_buffer,
                                 std::int64_t in_size, bool in_isForRead, bool in_isQuiet,
                                 const char* in_nameSpace, const char* in_className)
{
    const char* operation = in_isForRead ? "Read" : "Write";
    const bool throwing = in_file.AreExceptionsEnabled();
    const velmo_wstring& name = in_file.GetName();

    if (!in_isQuiet)
    {
        VELMO_TRACE(3, "Caller is %s::%s", in_nameSpace, in_className);
        TRACE_LOG(in_log, in_nameSpace, in_className, operation, "i%c_buffer=%p in_size=%lld on \"%s\"",
                  in_isForRead ? 'o' : 'n', in_buffer, static_cast<long long>(in_size),
                  name.GetAsUTF8().c_str());
    }

    if (nullptr == in_buffer)
    {
        if (throwing)
        {
            VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileRWNullBuffer",
                                                               in_nameSpace, in_className, operation, name)));
        }
        ERROR_LOG(in_log, in_nameSpace, in_className, operation, "!in_buffer on \"%s\"",
                  name.GetAsUTF8().c_str());
        return false;
    }

    if (in_size <= 0)
    {
        if ((in_size < 0) && throwing)
        {
            VELMO_THROW(ProductException(
                KEL_LOCALIZABLE_DIAG5(SUPPORT_ERROR, "BinaryFileNegSize", in_nameSpace, in_className,
                                      operation, name, NumberConverter::ConvertInt64ToWString(in_size))));
        }
        ERROR_LOG(in_log, in_nameSpace, in_className, operation, "in_size(%lld) <= 0 on \"%s\"",
                  static_cast<long long>(in_size), name.GetAsUTF8().c_str());
        return false;
    }

    if constexpr (sizeof(std::size_t) < sizeof(std::int64_t))
    {
        if (static_cast<std::uint64_t>(in_size) > VELMO_SIZE_MAX)
        {
            if (throwing)
            {
                VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG6(
                    SUPPORT_ERROR, "BinaryFileRWSizeTooLarge", in_nameSpace, in_className, operation, name,
                    NumberConverter::ConvertInt64ToWString(in_size),
                    NumberConverter::ConvertUInt64ToWString(VELMO_SIZE_MAX))));
            }
            ERROR_LOG(in_log, in_nameSpace, in_className, operation,
                      "in_size(%lld) > VELMO_SIZE_MAX on \"%s\"", static_cast<long long>(in_size),
                      name.GetAsUTF8().c_str());
            return false;
        }
    }

    if (!in_file.IsOpen())
    {
        if (throwing)
        {
            VELMO_THROW(ProductException(KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen",
                                                               in_nameSpace, in_className, operation, name)));
        }
        ERROR_LOG(in_log, in_nameSpace, in_className, operation, "File \"%s\" is not open!",
                  name.GetAsUTF8().c_str());
        return false;
    }
    return true;
}

std::int64_t BinaryFile::Read(void* io_buffer, std::size_t in_size)
{
    if (!DoRWParamChecks(*this, m_log, io_buffer, static_cast<std::int64_t>(in_size), true,
                         m_isIOTracingDisabled, NS, CLS))
    {
        return -1;
    }

    const std::size_t bytesRead = ::fread(io_buffer, 1, in_size, m_file);
    if (bytesRead < in_size)
    {
        if (::ferror(m_file))
        {
            const int error = errno;
            ::clearerr(m_file);
            const std::string errorText = CErrorText(error);
            BINARYFILE_FAIL_WITH(m_errorMode, m_log, "Read",
                                 KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileRWError", "Read",
                                                       NumberConverter::ConvertUInt64ToWString(in_size),
                                                       m_fileName, ToWide(errorText)),
                                 "fread(%zu) returned %zu on \"%s\": %s", in_size, bytesRead,
                                 m_fileName.GetAsUTF8().c_str(), errorText.c_str());
        }
        else
        {
            VELMO_ASSERT(::feof(m_file));
            // A later read goes on from the stream, seeing what was appended meanwhile.
            ::clearerr(m_file);
            if (!m_isIOTracingDisabled)
                VELMO_TRACE(4, "EOF on \"%s\"", m_fileName.GetAsUTF8().c_str());
        }
    }
    if (!m_isIOTracingDisabled)
        VELMO_TRACE(3, "ret=%zu on \"%s\"", bytesRead, m_fileName.GetAsUTF8().c_str());
    return static_cast<std::int64_t>(bytesRead);
}

std::int64_t BinaryFile::Write(const void* in_buffer, std::size_t in_size)
{
    if (!DoRWParamChecks(*this, m_log, in_buffer, static_cast<std::int64_t>(in_size), false,
                         m_isIOTracingDisabled, NS, CLS))
    {
        return -1;
    }

    const std::size_t bytesWritten = ::fwrite(in_buffer, 1, in_size, m_file);
    if (bytesWritten < in_size)
    {
        VELMO_ASSERT(::ferror(m_file));
        const int error = errno;
        ::clearerr(m_file);
        const std::string errorText = CErrorText(error);
        BINARYFILE_FAIL_WITH(m_errorMode, m_log, "Write",
                             KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileRWError", "Write",
                                                   NumberConverter::ConvertUInt64ToWString(in_size),
                                                   m_fileName, ToWide(errorText)),
                             "fwrite(%zu) returned %zu on \"%s\": %s", in_size, bytesWritten,
                             m_fileName.GetAsUTF8().c_str(), errorText.c_str());
    }
    if (!m_isIOTracingDisabled)
        VELMO_TRACE(3, "ret=%zu on \"%s\"", bytesWritten, m_fileName.GetAsUTF8().c_str());
    return static_cast<std::int64_t>(bytesWritten);
}

std::int64_t BinaryFile::GetPosition()
{
    if (IsOpen())
        return DoFTellO(m_file, m_fileName, m_log, m_errorMode);
    BINARYFILE_FAIL_WITH(
        m_errorMode, m_log, "GetPosition",
        KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "GetPosition", m_fileName),
        "File \"%s\" is not open!", m_fileName.GetAsUTF8().c_str());
    return -1;
}

std::int64_t BinaryFile::Seek(std::int64_t in_offset, SeekDirection in_direction)
{
    if (!IsOpen())
    {
        BINARYFILE_FAIL_WITH(
            m_errorMode, m_log, "Seek",
            KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "Seek", m_fileName),
            "File \"%s\" is not open!", m_fileName.GetAsUTF8().c_str());
        return -1;
    }

    std::int64_t offset = in_offset;
    int origin = SEEK_SET;
    switch (in_direction)
    {
    case DIRECTION_FORWARD:
        origin = SEEK_CUR;
        break;
    case DIRECTION_BACKWARD:
        if (std::numeric_limits<std::int64_t>::min() == in_offset)
        {
            BINARYFILE_FAIL_WITH(m_errorMode, m_log, "Seek",
                                 KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "BinaryFileSeekCannotNegateINT64MIN",
                                                       "Velmo::Support::BinaryFile", GetInt64MinString()),
                                 "BinaryFile::Seek( %lld, DIRECTION_BACKWARD) (called on file \"%s\") is not "
                                 "supported, as the negation of %lld is not a valid velmo_int64",
                                 static_cast<long long>(in_offset), m_fileName.GetAsUTF8().c_str(),
                                 static_cast<long long>(in_offset));
            return -1;
        }
        offset = -in_offset;
        origin = SEEK_CUR;
        break;
    case DIRECTION_FROM_START:
        origin = SEEK_SET;
        break;
    case DIRECTION_FROM_END:
        origin = SEEK_END;
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_direction));
    }

    if (!DoFSeekO(m_file, m_fileName, offset, origin, m_log, "Seek", m_errorMode))
        return -1;
    return GetPosition();
}

void BinaryFile::Flush()
{
    if (!IsOpen())
    {
        VELMO_THROW(ProductException(
            KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "Flush", m_fileName)));
    }
    if (0 == m_isOpenedForWrite)
    {
        VELMO_TRACE(2, "No need to flush read-only file...");
        return;
    }
    if (0 == ::fflush(m_file))
        return;

    const int error = errno;
    ::clearerr(m_file);
    const std::string errorText = CErrorText(error);
    ERROR_LOG(m_log, NS, CLS, "Flush", "fflush failed on \"%s\": %s", m_fileName.GetAsUTF8().c_str(),
              errorText.c_str());
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG3(SUPPORT_ERROR, "IOErrorWContext", m_fileName, "fflush", ToWide(errorText))));
}

std::int64_t BinaryFile::Extend(std::int64_t in_size)
{
    if (in_size < 0)
    {
        BINARYFILE_FAIL_WITH(
            m_errorMode, m_log, "Extend",
            KEL_LOCALIZABLE_DIAG5(SUPPORT_ERROR, "BinaryFileNegSize", NS, CLS, "Extend", m_fileName,
                                  NumberConverter::ConvertInt64ToWString(in_size)),
            "in_size = %lld < 0 on \"%s\"", static_cast<long long>(in_size), m_fileName.GetAsUTF8().c_str());
        return -1;
    }
    if (!IsOpen())
    {
        BINARYFILE_FAIL_WITH(
            m_errorMode, m_log, "Extend",
            KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "Extend", m_fileName),
            "File \"%s\" is not open!", m_fileName.GetAsUTF8().c_str());
        return -1;
    }

    Flush();
    if (!DoFSeekO(m_file, m_fileName, 0, SEEK_END, m_log, "Extend", m_errorMode))
        return -1;
    const std::int64_t size = GetPosition();
    if (size < 0)
        return -1;
    if (in_size < size)
    {
        BINARYFILE_FAIL_WITH(m_errorMode, m_log, "Extend",
                             KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileExtendTooSmall",
                                                   "Velmo::Support::BinaryFile",
                                                   NumberConverter::ConvertInt64ToWString(in_size),
                                                   m_fileName, NumberConverter::ConvertInt64ToWString(size)),
                             "in_size(%lld) < size(%lld) for file \"%s\"", static_cast<long long>(in_size),
                             static_cast<long long>(size), m_fileName.GetAsUTF8().c_str());
        return -1;
    }
    if (!DoFSeekO(m_file, m_fileName, 0, SEEK_SET, m_log, "Extend", m_errorMode))
        return -1;
    if (in_size != size)
    {
        if (!SetFileLength(in_size, "Extend", m_errorMode))
            return -1;
        // The descriptor moved under the stream: put the stream where the descriptor is, at the new end.
        if (!DoFSeekO(m_file, m_fileName, in_size, SEEK_SET, m_log, "Extend", m_errorMode))
            return -1;
    }
    else if (!DoFSeekO(m_file, m_fileName, in_size, SEEK_SET, m_log, "Extend", m_errorMode))
    {
        return -1;
    }
    return in_size;
}

bool BinaryFile::SetFileLength(std::int64_t in_length, const char* in_callingMethod, int in_errorMode)
{
    if (-1 == DoSetFilePointer(m_fileHandle, m_fileName, in_length, m_log, in_callingMethod, in_errorMode))
        return false;
    return DoSetEndOfFile(m_fileHandle, m_fileName, m_log, in_callingMethod, in_errorMode);
}

void BinaryFile::TruncateAtCurrent()
{
    VELMO_ASSERT(IsOpen());
    Flush();

    ExceptionEnabler enabler(this);
    const std::int64_t position = GetPosition();
    bool ok = (-1 != DoSetFilePointer(m_fileHandle, m_fileName, position, m_log, "TruncateAtCurrent",
                                      ERROR_MODE_RETURN));
    if (ok)
        ok = DoSetEndOfFile(m_fileHandle, m_fileName, m_log, "TruncateAtCurrent", ERROR_MODE_RETURN);
    if (!ok)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, velmo_wstring(u"CannotClearFile")));
}

void BinaryFile::Clear()
{
    ExceptionEnabler enabler(this);
    Seek(0, DIRECTION_FROM_START);
    TruncateAtCurrent();
}

bool BinaryFile::ReOpen(FileOpenMode in_mode)
{
    if (!IsOpen())
    {
        BINARYFILE_FAIL_WITH(
            m_errorMode, m_log, "ReOpen",
            KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "BinaryFileNotOpen", NS, CLS, "ReOpen", m_fileName),
            "File \"%s\" is not open!", m_fileName.GetAsUTF8().c_str());
        return false;
    }
    if (m_shouldDeleteOnClose)
    {
        BINARYFILE_FAIL_WITH(m_errorMode, m_log, "ReOpen",
                             KEL_LOCALIZABLE_DIAG1(SUPPORT_ERROR, "BinaryFileReOpenSwapFile", m_fileName),
                             "m_shouldDeleteOnClose on \"%s\"", m_fileName.GetAsUTF8().c_str());
        return false;
    }

    char modeString[FileUtils::MODE_STRING_SIZE];
    FileUtils::GetModeString(in_mode, modeString);

    const std::string path = m_fileName.GetAsUTF8();
    // "e": the new descriptor is close-on-exec, as the constructor's is (freopen otherwise drops the flag).
    const std::string reopenMode = std::string(modeString) + "e";
    FILE* const newHandle = ::freopen(path.c_str(), reopenMode.c_str(), m_file);
    if (nullptr == newHandle)
    {
        const int error = errno;
        // freopen has closed the old descriptor; release what is left of the stream and never touch it again.
        ::fclose(m_file);
        m_file = nullptr;
        m_fileHandle = -1;
        const std::string errorText = CErrorText(error);
        BINARYFILE_FAIL_WITH(
            m_errorMode, m_log, "ReOpen",
            KEL_LOCALIZABLE_DIAG3(SUPPORT_ERROR, "FreopenFailed", m_fileName, modeString, ToWide(errorText)),
            "freopen(\"%s\", \"%s\") failed: %s", path.c_str(), modeString, errorText.c_str());
        return false;
    }

    VELMO_ASSERT(newHandle == m_file);
    const int fd = ::fileno(m_file);
    VELMO_ASSERT(-1 != fd);
    m_fileHandle = fd;
    m_isOpenedForWrite = IsOpenedForWrite(in_mode) ? 1 : 0;
    return true;
}

void BinaryFile::SetErrorMode(ErrorMode in_mode)
{
    if ((ERROR_MODE_RETURN != in_mode) && (ERROR_MODE_THROW != in_mode))
        VELMO_THROW_INVALID_ARG();
    m_errorMode = in_mode;
}

void BinaryFile::Close()
{
    if (!IsOpen())
        return;
    VELMO_TRACE(2, "Closing file \"%s\"", m_fileName.GetAsUTF8().c_str());
    ::fclose(m_file);
    m_file = nullptr;
    m_fileHandle = -1;
}

void BinaryFile::CloseAndDelete()
{
    if (!m_shouldDeleteOnClose)
        DoDelete(m_fileName, m_log);
    Close();
}

std::size_t BinaryFile::GetSize()
{
    struct stat info
    {
    };
    if (0 == ::fstat(m_fileHandle, &info))
        return static_cast<std::size_t>(info.st_size);
    const velmo_wstring errorText = GetLastErrorText();
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "BinaryFileGetSizeError", m_fileName, errorText)));
}
} // namespace Velmo::Support
