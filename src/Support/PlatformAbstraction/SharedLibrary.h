#pragma once
// A shared library loaded by path (or the process's executable), its symbols, and its unloading.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ILogger;

class SharedLibrary
{
  public:
    // A null path stands for the process's executable. Throws SupportException when loading fails.
    SharedLibrary(const velmo_wstring& in_sharedLibraryPath, ILogger* in_logger);
    ~SharedLibrary();

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The symbol's address; null when missing and in_throwIfMissing is false.
    void* GetSymbol(const char* in_symbol, bool in_throwIfMissing);

    // A symbol of the executable that hosts this library (which stays loaded, so the address stays valid).
    static void* GetSymbolFromProcess(const char* in_symbol, bool in_throwIfMissing, ILogger* in_logger);

    // The path as it appears in messages: quoted, inner quotes doubled; "<NULL>" for the null string.
    static velmo_wstring Escape(const velmo_wstring& in_path);

    const velmo_wstring& GetPath() const noexcept { return m_sharedLibraryPath; }

  private:
    void ReleaseDependencies() noexcept;

    ILogger* m_logger;
    velmo_wstring m_sharedLibraryPath;
    void* m_module;
    // Dependencies loaded from the library's own directory before it; released after it.
    std::vector<void*> m_dependencies;
};

// Reports the start and the end of a pooled worker thread to the thread pool's optional callback.
class ThreadHookGuard
{
  public:
    ThreadHookGuard();
    ~ThreadHookGuard();
    ThreadHookGuard(const ThreadHookGuard&) = delete;
    ThreadHookGuard& operator=(const ThreadHookGuard&) = delete;

  private:
    void (*m_callback)(std::int32_t, std::int32_t);
};
} // namespace Velmo::Support
