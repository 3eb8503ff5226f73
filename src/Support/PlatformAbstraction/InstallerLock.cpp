#include "Support/PlatformAbstraction/InstallerLock.h"

namespace Velmo::Support
{
std::mutex& GetInstallerLock()
{
    static std::mutex s_lock;
    return s_lock;
}
} // namespace Velmo::Support
