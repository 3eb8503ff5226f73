#pragma once
// File helpers for tests that leave output beside the test executable (trace files of child processes).

#include <fstream>
#include <limits.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Velmo::TestUtils
{
// The folder of the running test executable, "" when it cannot be told. Files kept there are never shared by
// parallel builds, and a child process re-running the test finds the same folder.
inline std::string ExecutableFolder()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return std::string();
    std::string folder(exe, static_cast<std::size_t>(n));
    folder.resize(folder.rfind('/'));
    return folder;
}

// The whole content of in_path, "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace Velmo::TestUtils
