#include "Support/PlatformAbstraction/Files/FileUtils.h"

#include "Support/Exceptions/ProductException.h"
#include "Tools/Trace.h"

#include <cstring>

namespace Velmo::Support
{
void FileUtils::GetModeString(FileOpenMode in_mode, char* out_modeString)
{
    const char* mode = nullptr;
    switch (in_mode)
    {
    case OPENMODE_READONLY:
        mode = "rb";
        break;
    case OPENMODE_WRITE_NEW:
        mode = "wb";
        break;
    case OPENMODE_APPEND:
        mode = "ab";
        break;
    case OPENMODE_READWRITE:
        mode = "r+b";
        break;
    case OPENMODE_READWRITE_NEW:
    case OPENMODE_SWAP:
        mode = "w+b";
        break;
    case OPENMODE_READAPPEND:
        mode = "a+b";
        break;
    default:
        VELMO_THROW(ProductException(velmo_wstring("UnrecognizedOpenMode")));
    }
    std::memcpy(out_modeString, mode, std::strlen(mode) + 1);
}
} // namespace Velmo::Support
