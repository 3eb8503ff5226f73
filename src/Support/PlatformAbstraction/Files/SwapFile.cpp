#include "Support/PlatformAbstraction/Files/SwapFile.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/LibraryStatic.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Velmo::Support
{
namespace
{
std::uint64_t s_swapFileLimit = 0;
std::uint64_t s_swapFileBytesInUse = 0;

CriticalSection& GetSwapFileLock()
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<CriticalSection> s_swapFileLock;
    return s_swapFileLock.Get();
}
} // namespace

void SwapFile::SetSwapFileLimit(std::uint64_t in_limit)
{
    CriticalSectionLock lock(GetSwapFileLock());
    if ((0 != in_limit) && (in_limit < s_swapFileBytesInUse))
        VELMO_THROW_INVALID_ARG();
    s_swapFileLimit = in_limit;
}

std::uint64_t SwapFile::GetSwapFileLimit()
{
    CriticalSectionLock lock(GetSwapFileLock());
    return s_swapFileLimit;
}

std::uint64_t SwapFile::GetSwapFileBytesInUse()
{
    CriticalSectionLock lock(GetSwapFileLock());
    return s_swapFileBytesInUse;
}
} // namespace Velmo::Support
