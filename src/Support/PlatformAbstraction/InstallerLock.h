#pragma once
// The one process-wide lock around every call the driver makes into the installer library (unixODBC's
// libodbcinst): its profile functions answer through buffers and state of the library's own, which calls from
// threads connecting at once would share.

#include <mutex>
#include <utility>

namespace Velmo::Support
{
std::mutex& GetInstallerLock();

// Runs one installer call under the lock and answers what it answers.
template <class Call> auto CallInstaller(Call&& in_call)
{
    std::lock_guard<std::mutex> lock(GetInstallerLock());
    return std::forward<Call>(in_call)();
}
} // namespace Velmo::Support
