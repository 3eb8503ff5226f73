// Fuzz target of the server-version parser: any text. It never throws, and writes its outputs only when it
// accepts the text; an accepted version is one the capability rule can take.

#include "Core/PRServerCapabilities.h"
#include "Core/PRUtils.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using Velmo::Ravori::PRUtils;
    using Velmo::Ravori::ServerEdition;
    constexpr std::uint32_t SENTINEL = 0xDEADBEEF;
    const std::string_view text(reinterpret_cast<const char*>(in_data), in_size);
    std::uint32_t major = SENTINEL;
    std::uint32_t minor = SENTINEL;
    ServerEdition edition = static_cast<ServerEdition>(77);
    std::string suffix = "untouched";
    bool isAccepted = false;
    try
    {
        isAccepted = PRUtils::ParseServerVersion(text, major, minor, edition, suffix, nullptr);
    }
    catch (...)
    {
        std::abort();
    }
    if (!isAccepted)
    {
        if ((SENTINEL != major) || (SENTINEL != minor) || (77 != edition) || ("untouched" != suffix))
            std::abort();
        return 0;
    }
    if ((SENTINEL == major) || (SENTINEL == minor) || (suffix.size() > 9))
        std::abort();
    if ((0 == major) && (minor < 141))
        std::abort();
    std::mutex lock;
    Velmo::Ravori::PRServerCapabilities capabilities(&lock);
    capabilities.UpdateFromServerVersion(major, minor, edition);
    return 0;
}
