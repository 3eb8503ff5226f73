#pragma once
// Stateless file-system operations: directories, deleting and renaming files, the working directory, path and
// file-name splitting, the directory separator and unique names.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <string>

namespace Velmo::Support
{
class FileSystemUtils
{
  public:
    // True when the directory was created, false when something of that name exists already; any other
    // failure throws ProductException "CannotOpenFile" (path, system text).
    static bool CreateDirectoryW(const velmo_wstring& in_path);

    // Creates the directory part of the path (everything up to and including its last separator), one level
    // only; a path without separator does nothing.
    static void CreateParentDirectory(const velmo_wstring& in_path);

    // True when deleted, false when there was no such file; other failures throw "RemoveFileError".
    static bool RemoveFile(const velmo_wstring& in_fileName);

    // Moves the file, replacing an existing destination; failures (a missing source too) throw
    // "RenameFileError" (source, destination, system text).
    static void RenameFile(const velmo_wstring& in_source, const velmo_wstring& in_destination);

    // Throws std::runtime_error when the system cannot tell.
    static velmo_wstring GetCurrentWorkingDirectory();

    // "/" on this platform.
    static const velmo_wstring& GetDirectorySeparator();

    // Directory up to and including the last separator, and the rest; without separator the directory is
    // empty.
    static void SplitPath(const velmo_wstring& in_path, velmo_wstring& out_directory,
                          velmo_wstring& out_fileName);

    // Splits a file name at its last dot when that dot is at index 2 or later (the extension keeps the dot);
    // otherwise the whole name and an empty extension. A name with a directory separator throws
    // std::runtime_error.
    static void SplitFilenameExt(const velmo_wstring& in_basename, velmo_wstring& out_name,
                                 velmo_wstring& out_ext);

    // A fresh random (version 4) UUID in its 36-character text form, lower-case hexadecimal.
    static std::string CreateUuidString();

    // True for the character that separates directories on this platform.
    static bool IsDirectorySeparator(char16_t in_char) { return u'/' == in_char; }

    // Index of the last separator in the path, or -1.
    static std::int32_t FindLastSeparator(const velmo_wstring& in_path);
};
} // namespace Velmo::Support
