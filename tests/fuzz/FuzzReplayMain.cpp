// Replays a fuzz target's corpus in the ordinary test build: every file of the folder given goes once through
// LLVMFuzzerTestOneInput. A crash, a sanitizer report or an abort fails the test, and so does an input that
// runs longer than the limit given (a loop shows as a failure naming its input, not as the test's timeout).
//   REPLAY CORPUS_FOLDER [SECONDS_PER_INPUT]   (default 10)

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size);

namespace
{
// The message the alarm writes: set before each input, read only by the signal handler.
char s_overdue[4096];
std::size_t s_overdueLength = 0;

extern "C" void OnOverdue(int)
{
    ssize_t written = write(STDERR_FILENO, s_overdue, s_overdueLength);
    (void)written;
    _exit(3);
}
} // namespace

int main(int argc, char** argv)
{
    const unsigned seconds = (3 == argc) ? static_cast<unsigned>(std::atoi(argv[2])) : 10;
    if (((2 != argc) && (3 != argc)) || (0 == seconds))
    {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [SECONDS_PER_INPUT]\n", argv[0]);
        return 2;
    }
    std::signal(SIGALRM, &OnOverdue);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                      std::istreambuf_iterator<char>());
        const int length = std::snprintf(s_overdue, sizeof(s_overdue), "input %s ran longer than %u s\n",
                                         file.c_str(), seconds);
        s_overdueLength = std::min(sizeof(s_overdue) - 1, static_cast<std::size_t>(std::max(length, 0)));
        alarm(seconds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        alarm(0);
    }
    std::printf("replayed %zu inputs from %s\n", files.size(), argv[1]);
    return files.empty() ? 1 : 0;
}
