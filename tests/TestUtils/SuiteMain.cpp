// The main of the test executables.
//
// Run with VELMO_TEST_SUITE=<suite> (as CTest runs them, one entry per test suite), it runs each test of that
// suite in a process of its own, forked before any test ran: every test starts from the state of a fresh
// process, while the program is loaded, relocated and its sanitizer runtime started once per suite instead
// of once per test. A test's process ends with exit(), so the leak check runs for each test. Without the
// variable it is GoogleTest's own main (a filter, a list, a death test's re-run of the program).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The tests of the suite, as filters of one test each.
std::vector<std::string> TestsOf(const std::string& in_suite)
{
    std::vector<std::string> tests;
    testing::UnitTest* unit = testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i)
    {
        const testing::TestSuite* suite = unit->GetTestSuite(i);
        if (in_suite != suite->name())
            continue;
        for (int j = 0; j < suite->total_test_count(); ++j)
            tests.push_back(in_suite + "." + suite->GetTestInfo(j)->name());
    }
    return tests;
}

// Threads started before main (none should be) would be missing from a forked child: then each test runs in
// a program of its own instead.
bool IsSingleThreaded()
{
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error)
        return false;
    return 1 == std::distance(tasks, std::filesystem::directory_iterator());
}

// Reads one byte of every page of the loaded modules' writable segments. The leak check at the end of each
// test's process reads all of them; pages the parent never touched are mapped afresh, one fault each, in
// every child (about ten milliseconds per test under the sanitizers), while pages present in the parent are
// inherited mapped.
// Not checked by AddressSanitizer: the pages hold the redzones of globals.
__attribute__((no_sanitize_address)) int TouchSegments(dl_phdr_info* in_info, std::size_t, void*)
{
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < in_info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = in_info->dlpi_phdr[i];
        if ((PT_LOAD != header.p_type) || (0 == (header.p_flags & PF_W)))
            continue;
        const std::uintptr_t begin = (in_info->dlpi_addr + header.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = in_info->dlpi_addr + header.p_vaddr + header.p_memsz;
        for (std::uintptr_t at = begin; at < end; at += page)
            (void)*reinterpret_cast<const volatile char*>(at);
    }
    return 0;
}

void TouchWritableSegments()
{
    dl_iterate_phdr(TouchSegments, nullptr);
}

// Runs one test in a child process; true when it passed.
bool RunAlone(const std::string& in_test, bool in_fork, char* in_program)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("fork");
        return false;
    }
    if (0 == child)
    {
        if (in_fork)
        {
            GTEST_FLAG_SET(filter, in_test);
            std::exit(RUN_ALL_TESTS());
        }
        const std::string filter = "--gtest_filter=" + in_test;
        char* arguments[] = {in_program, const_cast<char*>(filter.c_str()), nullptr};
        execv("/proc/self/exe", arguments);
        std::perror("execv");
        _exit(127);
    }
    int status = 0;
    while ((waitpid(child, &status, 0) < 0) && (EINTR == errno))
    {
    }
    if (WIFEXITED(status) && (0 == WEXITSTATUS(status)))
        return true;
    if (WIFSIGNALED(status))
        std::printf("%s: ended by signal %d\n", in_test.c_str(), WTERMSIG(status));
    else
        std::printf("%s: exit status %d\n", in_test.c_str(), WEXITSTATUS(status));
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* variable = std::getenv("VELMO_TEST_SUITE");
    if ((nullptr == variable) || ('\0' == *variable))
        return RUN_ALL_TESTS();
    const std::string suite = variable;
    // The tests' own children (a death test that runs the program again) run as GoogleTest's main.
    unsetenv("VELMO_TEST_SUITE");
    const std::vector<std::string> tests = TestsOf(suite);
    if (tests.empty())
    {
        std::printf("No test suite %s in this program\n", suite.c_str());
        return 1;
    }
    const bool isForking = IsSingleThreaded();
    if (isForking)
        TouchWritableSegments();
    std::vector<std::string> failed;
    for (const std::string& test : tests)
    {
        if (!RunAlone(test, isForking, argv[0]))
            failed.push_back(test);
    }
    std::printf("\n%s: %zu of %zu tests passed, each in a process of its own\n", suite.c_str(),
                tests.size() - failed.size(), tests.size());
    for (const std::string& test : failed)
        std::printf("FAILED: %s\n", test.c_str());
    return failed.empty() ? 0 : 1;
}
