// Fuzz target of the OIDC challenge reader: any bytes as the captured WWW-Authenticate lines, in a buffer of
// exactly their size, so that a read past the text is caught. It never throws; when it finds both addresses
// they are non-empty and no longer than the text, and it writes nothing when it finds none.

#include "API/RESTAction.h"
#include "Support/PlatformAbstraction/BrowserOpener.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::unique_ptr<char[]> exact(new char[in_size == 0 ? 1 : in_size]);
    if (in_size > 0)
        std::memcpy(exact.get(), in_data, in_size);
    const std::string_view text(exact.get(), in_size);
    std::string signIn = "untouched";
    std::string token = "untouched";
    bool isFound = false;
    try
    {
        isFound = Velmo::Ravori::RESTAction::ParseOidcChallenge(text, signIn, token);
    }
    catch (...)
    {
        std::abort();
    }
    if (isFound && (signIn.empty() || token.empty() || signIn.size() > in_size || token.size() > in_size))
        std::abort();
    if (!isFound && ("untouched" != signIn || "untouched" != token))
        std::abort();
    if (isFound)
    {
        Velmo::Support::BrowserOpener::IsOpenableUrl(signIn);
        Velmo::Support::BrowserOpener::IsOpenableUrl(token);
    }
    return 0;
}
