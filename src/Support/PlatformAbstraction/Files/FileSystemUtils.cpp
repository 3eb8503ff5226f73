#include "Support/PlatformAbstraction/Files/FileSystemUtils.h"

#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Abort.h"
#include "Tools/System.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velmo::Support
{
namespace
{
const velmo_wstring g_directorySeparator(u"/");
} // namespace

bool FileSystemUtils::CreateDirectoryW(const velmo_wstring& in_path)
{
    const std::string path = in_path.GetAsUTF8();
    if (0 == ::mkdir(path.c_str(), 0777))
        return true;
    const int error = errno;
    if (EEXIST == error)
        return false;
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "CannotOpenFile", in_path, GetErrorText(error))));
}

void FileSystemUtils::CreateParentDirectory(const velmo_wstring& in_path)
{
    const std::int32_t separator = FindLastSeparator(in_path);
    if (separator < 0)
        return;
    CreateDirectoryW(in_path.Substr(0, separator + 1));
}

bool FileSystemUtils::RemoveFile(const velmo_wstring& in_fileName)
{
    const std::string name = in_fileName.GetAsUTF8();
    if (0 == ::unlink(name.c_str()))
        return true;
    if (ENOENT == errno)
        return false;
    const velmo_wstring errorText = GetLastErrorText();
    VELMO_THROW(
        ProductException(KEL_LOCALIZABLE_DIAG2(SUPPORT_ERROR, "RemoveFileError", in_fileName, errorText)));
}

void FileSystemUtils::RenameFile(const velmo_wstring& in_source, const velmo_wstring& in_destination)
{
    const std::string source = in_source.GetAsUTF8();
    const std::string destination = in_destination.GetAsUTF8();
    // rename(2) replaces the destination atomically; the chain files it serves live in one directory.
    if (0 == std::rename(source.c_str(), destination.c_str()))
        return;
    const velmo_wstring errorText = GetLastErrorText();
    VELMO_THROW(ProductException(
        KEL_LOCALIZABLE_DIAG3(SUPPORT_ERROR, "RenameFileError", in_source, in_destination, errorText)));
}

velmo_wstring FileSystemUtils::GetCurrentWorkingDirectory()
{
    std::vector<char> buffer(256);
    for (;;)
    {
        if (nullptr != ::getcwd(buffer.data(), buffer.size()))
            return velmo_wstring::FromUTF8(buffer.data());
        const int error = errno;
        if (ERANGE != error)
        {
            throw std::runtime_error("FileSystemUtils::GetCurrentWorkingDirectory(): getcwd failed: " +
                                     velmo_strerror(error));
        }
        buffer.resize(buffer.size() * 2);
    }
}

const velmo_wstring& FileSystemUtils::GetDirectorySeparator()
{
    return g_directorySeparator;
}

std::int32_t FileSystemUtils::FindLastSeparator(const velmo_wstring& in_path)
{
    const char16_t* buffer = in_path.GetConstBuffer();
    if (nullptr == buffer)
        return -1;
    for (std::int32_t i = in_path.GetLength() - 1; i >= 0; --i)
    {
        if (IsDirectorySeparator(buffer[i]))
            return i;
    }
    return -1;
}

void FileSystemUtils::SplitPath(const velmo_wstring& in_path, velmo_wstring& out_directory,
                                velmo_wstring& out_fileName)
{
    const std::int32_t separator = FindLastSeparator(in_path);
    if (separator < 0)
    {
        out_directory = velmo_wstring::GetEmptyString();
        out_fileName = in_path;
        return;
    }
    out_directory = in_path.Substr(0, separator + 1);
    out_fileName = in_path.Substr(separator + 1);
}

void FileSystemUtils::SplitFilenameExt(const velmo_wstring& in_basename, velmo_wstring& out_name,
                                       velmo_wstring& out_ext)
{
    if (FindLastSeparator(in_basename) >= 0)
    {
        VELMO_TRACE(1, "'%s' contained a directory separator!", in_basename.GetAsUTF8().c_str());
        throw std::runtime_error("Velmo::Support::FileSystemUtils::SplitFilenameExt(): in_basename contained "
                                 "a directory separator!");
    }
    const std::int32_t dot = in_basename.FindLast(velmo_wstring(u"."));
    if (dot >= 2)
    {
        out_name = in_basename.Substr(0, dot);
        out_ext = in_basename.Substr(dot);
        return;
    }
    out_name = in_basename;
    out_ext = velmo_wstring::GetEmptyString();
}

std::string FileSystemUtils::CreateUuidString()
{
    unsigned char uuid[16];
    Velmo::uuid_generate(uuid);
    char text[37];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  uuid[0], uuid[1], uuid[2], uuid[3], uuid[4], uuid[5], uuid[6], uuid[7], uuid[8], uuid[9],
                  uuid[10], uuid[11], uuid[12], uuid[13], uuid[14], uuid[15]);
    return std::string(text, 36);
}
} // namespace Velmo::Support
