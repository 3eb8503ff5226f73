#pragma once
// The C stream mode text of an open mode.

#include "Support/PlatformAbstraction/Files/IFile.h"

#include <cstddef>

namespace Velmo::Support
{
class FileUtils
{
  public:
    static constexpr std::size_t MODE_STRING_SIZE = 4;

    // Writes "rb", "wb", "ab", "r+b", "w+b", "a+b" or "w+b" (modes 1 to 7), NUL-terminated, into a buffer of
    // at least MODE_STRING_SIZE characters; any other mode throws ProductException "UnrecognizedOpenMode".
    static void GetModeString(FileOpenMode in_mode, char* out_modeString);
};
} // namespace Velmo::Support
