#pragma once
// Small facts about the process and safe forms of run-time library calls.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace Velmo::Support
{
// Full path of the library that holds this code (symbolic links resolved); computed once.
const velmo_wstring& GetModuleFilePath();
// Its directory with a trailing '/'; empty when the path has no '/'.
const velmo_wstring& GetModuleDirectory();
// Its file name.
const velmo_wstring& GetModuleFileName();

// True for an empty path, a path starting with '.', and any path that does not start at the root.
bool IsRelativePath(const std::string& in_path);
bool IsRelativePath(const velmo_wstring& in_path);

// The system's text for an errno value; a value the system does not know yields a fall-back text.
velmo_wstring GetErrorText(int in_errorCode);
// GetErrorText of errno.
velmo_wstring GetLastErrorText();

// A copy of the variable's value (release it with free), or null when it is not set.
char* velmo_getenv(const char* in_name);

// The opened stream (also stored in *out_file), or null when the file cannot be opened.
FILE* velmo_fopen(FILE** out_file, const char* in_fileName, const char* in_mode);

// Copies at most in_count characters of in_source and a terminator; returns out_dest, or null (with an empty
// destination where there is one) when an argument is null, in_destSize is 0 or the text does not fit.
char* velmo_strncpy(char* out_dest, std::size_t in_destSize, const char* in_source, std::size_t in_count);

// The run-time library's text for an errno value.
std::string velmo_strerror(int in_errorNumber);
} // namespace Velmo::Support
