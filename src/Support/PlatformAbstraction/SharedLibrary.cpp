#include "Support/PlatformAbstraction/SharedLibrary.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/SingletonWrapperT.h"
#include "Tools/Trace.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Velmo::Support
{
namespace
{
constexpr int LOAD_FLAGS = RTLD_NOW | RTLD_LOCAL;
// Bound on the dependencies taken from the library's own directory.
constexpr std::size_t MAX_ADJACENT_DEPENDENCIES = 16;

std::string TakeDlError(const char* in_fallback)
{
    const char* text = dlerror();
    return text ? std::string(text) : std::string(in_fallback);
}

// The file name that glibc could not find for a dependency: "<name>: cannot open shared object file: ...".
std::string MissingDependency(const std::string& in_error)
{
    static const char MARKER[] = ": cannot open shared object file";
    const std::string::size_type marker = in_error.find(MARKER);
    if (std::string::npos == marker)
        return std::string();
    const std::string name = in_error.substr(0, marker);
    return (std::string::npos == name.find('/')) ? name : std::string();
}
} // namespace

SharedLibrary::SharedLibrary(const velmo_wstring& in_sharedLibraryPath, ILogger* in_logger)
    : m_logger(in_logger), m_sharedLibraryPath(in_sharedLibraryPath), m_module(nullptr)
{
    if (m_sharedLibraryPath.IsNull())
    {
        // The executable's handle; the reference is released by the destructor.
        dlerror();
        m_module = dlopen(nullptr, LOAD_FLAGS);
        if (nullptr == m_module)
        {
            const std::string errorText = TakeDlError("dlopen() failed");
            VELMO_THROW(SupportException(VE_ERR_PROCESS_HANDLE,
                                         {LocalizableString(velmo_wstring("dlopen")),
                                          LocalizableString(velmo_wstring::FromUTF8(errorText.c_str()))}));
        }
    }
    else
    {
        const std::string path = m_sharedLibraryPath.GetAsUTF8();
        // dlopen("") hands back the executable itself; an empty path names no library.
        if (path.empty())
        {
            VELMO_THROW(SupportException(VE_ERR_LIB_LOAD, {LocalizableString(Escape(m_sharedLibraryPath)),
                                                           LocalizableString(GetErrorText(ENOENT))}));
        }
        dlerror();
        m_module = dlopen(path.c_str(), LOAD_FLAGS);
        std::string errorText;
        if (nullptr == m_module)
            errorText = TakeDlError("dlopen() failed");

        // A dependency missing from the search path is taken from the library's own directory, as when the
        // library's directory is searched first for its dependencies.
        const std::string::size_type slash = path.rfind('/');
        while ((nullptr == m_module) && (std::string::npos != slash) &&
               (m_dependencies.size() < MAX_ADJACENT_DEPENDENCIES))
        {
            const std::string dependency = MissingDependency(errorText);
            if (dependency.empty())
                break;
            const std::string adjacent = path.substr(0, slash + 1) + dependency;
            if (0 != access(adjacent.c_str(), F_OK))
                break;
            dlerror();
            void* dependencyModule = dlopen(adjacent.c_str(), LOAD_FLAGS);
            if (nullptr == dependencyModule)
                break;
            m_dependencies.push_back(dependencyModule);
            dlerror();
            m_module = dlopen(path.c_str(), LOAD_FLAGS);
            if (nullptr == m_module)
                errorText = TakeDlError("dlopen() failed");
        }

        if (nullptr == m_module)
        {
            ReleaseDependencies();
            VELMO_THROW(SupportException(VE_ERR_LIB_LOAD,
                                         {LocalizableString(Escape(m_sharedLibraryPath)),
                                          LocalizableString(velmo_wstring::FromUTF8(errorText.c_str()))}));
        }
    }

    DEBUG_LOG(m_logger, "Velmo::Support", "SharedLibrary", "SharedLibrary", "%s has been loaded",
              Escape(m_sharedLibraryPath).GetAsUTF8().c_str());
}

SharedLibrary::~SharedLibrary()
{
    // A failure to unload changes nothing for the caller.
    dlclose(m_module);
    ReleaseDependencies();
}

void SharedLibrary::ReleaseDependencies() noexcept
{
    while (!m_dependencies.empty())
    {
        dlclose(m_dependencies.back());
        m_dependencies.pop_back();
    }
}

void* SharedLibrary::GetSymbol(const char* in_symbol, bool in_throwIfMissing)
{
    dlerror();
    void* address = dlsym(m_module, in_symbol);
    if ((nullptr != address) || !in_throwIfMissing)
        return address;

    const velmo_wstring errorText = velmo_wstring::FromUTF8(TakeDlError("dlsym() failed").c_str());
    if (m_sharedLibraryPath.IsNull())
    {
        VELMO_THROW(SupportException(
            VE_ERR_LOAD_FCT_MAIN_PROC,
            {LocalizableString(velmo_wstring::FromUTF8(in_symbol)), LocalizableString(errorText)}));
    }
    VELMO_THROW(SupportException(VE_ERR_LIB_FCT_LOAD, {LocalizableString(Escape(m_sharedLibraryPath)),
                                                       LocalizableString(velmo_wstring::FromUTF8(in_symbol)),
                                                       LocalizableString(errorText)}));
}

void* SharedLibrary::GetSymbolFromProcess(const char* in_symbol, bool in_throwIfMissing, ILogger* in_logger)
{
    SharedLibrary executable(velmo_wstring(), in_logger);
    return executable.GetSymbol(in_symbol, in_throwIfMissing);
}

velmo_wstring SharedLibrary::Escape(const velmo_wstring& in_path)
{
    if (in_path.IsNull())
    {
        VELMO_TRACE(3, "<NULL>");
        return velmo_wstring("<NULL>");
    }
    VELMO_TRACE(3, "%s", in_path.GetAsUTF8().c_str());
    velmo_wstring escaped(in_path);
    escaped.Replace(velmo_wstring("\""), velmo_wstring("\"\""));
    escaped = velmo_wstring("\"") + escaped + velmo_wstring("\"");
    VELMO_TRACE(3, "%s", escaped.GetAsUTF8().c_str());
    return escaped;
}

ThreadHookGuard::ThreadHookGuard()
    : m_callback(SingletonWrapperT<ThreadPool>::HasInstance()
                     ? SingletonWrapperT<ThreadPool>::GetInstance()->GetThreadCallback()
                     : nullptr)
{
    if (nullptr != m_callback)
        m_callback(0, 0);
}

// Implicitly noexcept: a callback that throws here ends the process.
ThreadHookGuard::~ThreadHookGuard()
{
    if (nullptr != m_callback)
        m_callback(1, 0);
}
} // namespace Velmo::Support
