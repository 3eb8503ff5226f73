#include "Support/PlatformAbstraction/ProcessFacts.h"

#include "Support/LibraryStatic.h"
#include "Tools/Trace.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Velmo::Support
{
namespace
{
// dladdr on an object of this library: an exported function could resolve to a same-named symbol of the
// driver manager.
const char s_moduleAnchor = 0;

struct ModulePaths
{
    velmo_wstring m_path;
    velmo_wstring m_directory;
    velmo_wstring m_fileName;
};

ModulePaths* MakeModulePaths()
{
    std::string path;
    Dl_info info;
    if ((0 != dladdr(&s_moduleAnchor, &info)) && (nullptr != info.dli_fname))
    {
        char* resolved = realpath(info.dli_fname, nullptr);
        path = resolved ? resolved : info.dli_fname;
        std::free(resolved);
    }
    const std::string::size_type slash = path.rfind('/');
    auto paths = std::make_unique<ModulePaths>();
    paths->m_path = velmo_wstring::FromUTF8(path.c_str());
    paths->m_directory =
        velmo_wstring::FromUTF8((std::string::npos == slash) ? "" : path.substr(0, slash + 1).c_str());
    paths->m_fileName =
        velmo_wstring::FromUTF8((std::string::npos == slash) ? path.c_str() : path.substr(slash + 1).c_str());
    return paths.release();
}

const ModulePaths& GetModulePaths()
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<ModulePaths> s_paths(&MakeModulePaths);
    return s_paths.Get();
}

velmo_wstring DoGetErrorText(int in_errorCode, bool in_isRetry)
{
    // glibc's strerror_r never fails; a code it has no name for is what the XSI form reports as EINVAL.
    if (nullptr != strerrorname_np(in_errorCode))
        return velmo_wstring::FromUTF8(velmo_strerror(in_errorCode).c_str());

    const int newError = EINVAL;
    VELMO_TRACE(1, "strerror_r() failed with errno = %d", newError);
    const std::string code = std::to_string(in_errorCode);
    if (in_isRetry)
    {
        return velmo_wstring::FromUTF8(("strerror_r() failed with error " + std::to_string(newError) +
                                        " while getting error message for error " + code)
                                           .c_str());
    }
    return velmo_wstring::FromUTF8(
               ("strerror_r() failed while getting error message for error " + code + ": ").c_str()) +
           DoGetErrorText(newError, true);
}
} // namespace

const velmo_wstring& GetModuleFilePath()
{
    return GetModulePaths().m_path;
}

const velmo_wstring& GetModuleDirectory()
{
    return GetModulePaths().m_directory;
}

const velmo_wstring& GetModuleFileName()
{
    return GetModulePaths().m_fileName;
}

bool IsRelativePath(const std::string& in_path)
{
    return in_path.empty() || ('.' == in_path[0]) || ('/' != in_path[0]);
}

bool IsRelativePath(const velmo_wstring& in_path)
{
    if (in_path.IsEmpty())
        return true;
    const char16_t first = in_path.GetConstBuffer()[0];
    return (u'.' == first) || (u'/' != first);
}

velmo_wstring GetErrorText(int in_errorCode)
{
    return DoGetErrorText(in_errorCode, false);
}

velmo_wstring GetLastErrorText()
{
    return GetErrorText(errno);
}

char* velmo_getenv(const char* in_name)
{
    if (nullptr == in_name)
        return nullptr;
    const char* value = std::getenv(in_name);
    return value ? strdup(value) : nullptr;
}

FILE* velmo_fopen(FILE** out_file, const char* in_fileName, const char* in_mode)
{
    if (nullptr == out_file)
        return nullptr;
    *out_file =
        ((nullptr != in_fileName) && (nullptr != in_mode)) ? std::fopen(in_fileName, in_mode) : nullptr;
    return *out_file;
}

char* velmo_strncpy(char* out_dest, std::size_t in_destSize, const char* in_source, std::size_t in_count)
{
    if ((nullptr == out_dest) || (0 == in_destSize))
        return nullptr;
    if (nullptr == in_source)
    {
        out_dest[0] = '\0';
        return nullptr;
    }
    const std::size_t length = strnlen(in_source, in_count);
    if (length >= in_destSize)
    {
        out_dest[0] = '\0';
        return nullptr;
    }
    std::memcpy(out_dest, in_source, length);
    out_dest[length] = '\0';
    return out_dest;
}

std::string velmo_strerror(int in_errorNumber)
{
    char buffer[256];
    // The GNU form returns either the buffer or a static text.
    return std::string(strerror_r(in_errorNumber, buffer, sizeof(buffer)));
}
} // namespace Velmo::Support
