#pragma once
// Run-time loading of one MIT Kerberos library and of a table of its entry points. A library once loaded
// stays loaded for the life of the process: threads may be inside its functions at any time, even at exit.

#include <mutex>
#include <string>
#include <type_traits>

// Entry-point tables are declared from one list macro each: VELMO_KS_ENTRY_POINT_MEMBER makes a member
// pointer typed from the system header's declaration, VELMO_KS_ENTRY_POINT_VISIT hands name and member to a
// visitor (ForEach).
#define VELMO_KS_ENTRY_POINT_MEMBER(name) decltype(&::name) name = nullptr;
#define VELMO_KS_ENTRY_POINT_VISIT(name) in_visit(#name, name);

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
class KSLibraryLoader
{
  public:
    // in_retryAfterFailure: whether a failed load is tried again on the next request (otherwise the first
    // outcome stands for the life of the object).
    KSLibraryLoader(std::string in_fileName, bool in_retryAfterFailure);

    KSLibraryLoader(const KSLibraryLoader&) = delete;
    KSLibraryLoader& operator=(const KSLibraryLoader&) = delete;

    // The library's handle, loading it (dlopen with RTLD_NOW | RTLD_LOCAL) on the first request. When it
    // cannot be loaded: null, or with in_throwOnFailure a SupportException VE_ERR_GSSAPI_DELAY_LOAD_FAILED
    // ("GSSAPILoadFailed") naming the file. The loader's lock serialises the requests.
    void* GetModuleHandle(Support::ILogger* in_log, bool in_throwOnFailure);

    const std::string& GetFileName() const noexcept { return m_fileName; }

    // The SupportException VE_ERR_GSSAPI_DELAY_LOAD_FAILED naming the file.
    [[noreturn]] void ThrowLoadFailed() const;

    // Resolves every entry point of a table (see KSGSSAPIFunctions and KSKrb5Functions) from the handle;
    // the first missing one throws ThrowLoadFailed (after a log line naming it) and leaves io_table
    // unchanged.
    template <class TTable>
    void ResolveTable(void* in_handle, Support::ILogger* in_log, TTable& io_table) const
    {
        TTable resolved;
        resolved.ForEach(
            [&](const char* in_name, auto& out_entry)
            {
                out_entry = reinterpret_cast<std::remove_reference_t<decltype(out_entry)>>(
                    ResolveSymbol(in_handle, in_name, in_log));
            });
        io_table = resolved;
    }

  private:
    // The address of the symbol; a missing one throws ThrowLoadFailed.
    void* ResolveSymbol(void* in_handle, const char* in_name, Support::ILogger* in_log) const;

    std::mutex m_lock;
    const std::string m_fileName;
    const bool m_retryAfterFailure;
    bool m_isLoadAttempted;
    void* m_handle;
};
} // namespace Velmo::KerberosSupport
