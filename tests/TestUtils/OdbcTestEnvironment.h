#pragma once
// The world of one Driver Manager test: a temporary folder with odbcinst.ini and odbc.ini, a copy of the test
// driver library with its settings file beside it, and the clients that load it through the unixODBC Driver
// Manager (odbcinst, isql, the system python3 with pyodbc, the project's DMClient), each run as a child
// process with ODBCSYSINI, ODBCINI, HOME, XDG_CONFIG_HOME, VELMO_MACHINE_REGISTRY_DIR (the machine's registry
// hive) and LANG=C.UTF-8 pointing into the folder. Both driver entries name the library as their Setup too.
//
// Driver entries of odbcinst.ini: "VelmoTest" (DontDLClose=1, the library stays loaded) and "VelmoTestUnload"
// (DontDLClose=0, said explicitly because this unixODBC keeps libraries loaded by default: the Driver Manager
// unloads the library after the last connection). The driver's settings file
// (velmotestdriver.ini, section [Driver]) holds the message path, the log (LogLevel, LogPath = the folder),
// EnableODBCHandleValidation, the call log of the test DSI driver (CallLog) and whatever the test adds:
// driver switches and driver-wide settings alike.
//
// Under the sanitizer build the clients that are not instrumented (isql, odbcinst, python3, php) run with the
// sanitizer runtimes preloaded and leak detection off (their own allocations are not ours); DMClient is
// instrumented and checks leaks, with the Driver Manager's own leaks suppressed.
//
// With ShippedDriver, the folder holds the shipped driver library instead, with what lies beside it (identity
// file, message files), registered as "Quintaris" (DontDLClose=1) and "QuintarisUnload" (DontDLClose=0); its
// product settings file
// (quintaris.quintarisodbc.ini, section [Driver]) holds the log settings and the test's lines.
//
// The build tells the tests where things are: VELMO_TEST_DRIVER_LIBRARY, VELMO_SHIPPED_DRIVER_LIBRARY,
// VELMO_DM_CLIENT, VELMO_SETUP_CLIENT, VELMO_SANITIZER_PRELOAD and VELMO_NO_DEEPBIND_LIBRARY (both empty
// without sanitizers), VELMO_LSAN_SUPPRESSIONS, VELMO_ICU_LIBRARY and VELMO_ODBCINST_LIBRARY (see
// velmo_use_driver_manager in tests/CMakeLists.txt).

#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Velmo::TestUtils
{
// What a child process did.
struct ProcessResult
{
    int m_exitCode = -1;
    std::string m_stdout;
    std::string m_stderr;
};

// The lines of a text.
inline std::vector<std::string> SplitLines(const std::string& in_text)
{
    std::vector<std::string> lines;
    std::istringstream stream(in_text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Whether a sanitizer reported anything in a child's standard error.
inline bool HasSanitizerReport(const std::string& in_stderr)
{
    return (std::string::npos != in_stderr.find("ERROR: AddressSanitizer")) ||
           (std::string::npos != in_stderr.find("ERROR: LeakSanitizer")) ||
           (std::string::npos != in_stderr.find("WARNING: ThreadSanitizer")) ||
           (std::string::npos != in_stderr.find("runtime error:"));
}

// Selects the shipped driver library.
struct ShippedDriver
{
};

class OdbcTestEnvironment
{
  public:
    static constexpr const char* DRIVER = "VelmoTest";
    static constexpr const char* UNLOAD_DRIVER = "VelmoTestUnload";
    static constexpr const char* SHIPPED_DRIVER = "Quintaris";
    static constexpr const char* SHIPPED_UNLOAD_DRIVER = "QuintarisUnload";
    // The product settings file beside the shipped library (named after the vendor of its identity file).
    static constexpr const char* SHIPPED_SETTINGS_FILE = "quintaris.quintarisodbc.ini";

    // in_driverSettings: more lines of the product settings file ("Key=Value"); LogLevel=4 unless they set
    // it.
    OdbcTestEnvironment(ShippedDriver, const std::vector<std::string>& in_driverSettings = {})
    {
        MakeFolder();
        const std::filesystem::path source =
            std::filesystem::path(VELMO_SHIPPED_DRIVER_LIBRARY).parent_path();
        std::filesystem::copy(source, m_folder + "/lib", std::filesystem::copy_options::recursive);
        m_libraryPath =
            m_folder + "/lib/" + std::filesystem::path(VELMO_SHIPPED_DRIVER_LIBRARY).filename().string();
        m_driverLogName = "quintarisodbc_driver.log";
        WriteFile(m_folder + "/odbcinst.ini",
                  "[" + std::string(SHIPPED_DRIVER) + "]\nDriver=" + m_libraryPath + "\nSetup=" + m_libraryPath +
                      "\nDontDLClose=1\n\n[" + SHIPPED_UNLOAD_DRIVER + "]\nDriver=" + m_libraryPath +
                      "\nSetup=" + m_libraryPath + "\nDontDLClose=0\n");
        WriteFile(m_folder + "/odbc.ini", "");
        // LogLevel 4 unless the test gives its own.
        std::string settings = "[Driver]\nLogPath=" + m_folder + "\n";
        bool hasLogLevel = false;
        for (const std::string& line : in_driverSettings)
        {
            settings += line + "\n";
            hasLogLevel = hasLogLevel || (0 == line.rfind("LogLevel=", 0));
        }
        if (!hasLogLevel)
            settings += "LogLevel=4\n";
        WriteFile(m_folder + "/lib/" + SHIPPED_SETTINGS_FILE, settings);
    }

    // in_driverSettings: more lines of the driver's settings file ("Key=Value").
    explicit OdbcTestEnvironment(const std::vector<std::string>& in_driverSettings = {})
    {
        MakeFolder();
        std::filesystem::create_directories(m_folder + "/lib");
        m_libraryPath = m_folder + "/lib/libvelmo_odbc_testdriver.so";
        std::filesystem::copy_file(VELMO_TEST_DRIVER_LIBRARY, m_libraryPath);
        WriteFile(m_folder + "/odbcinst.ini", "[" + std::string(DRIVER) + "]\nDriver=" + m_libraryPath +
                                                  "\nSetup=" + m_libraryPath + "\nDontDLClose=1\n\n[" +
                                                  UNLOAD_DRIVER + "]\nDriver=" + m_libraryPath +
                                                  "\nSetup=" + m_libraryPath + "\nDontDLClose=0\n");
        WriteFile(m_folder + "/odbc.ini", "");
        std::string settings = "[Driver]\nERRORMESSAGESPATH=" + GetMessagesFolder() +
                               "\nLogLevel=4\nLogPath=" + m_folder + "\nCallLog=" + GetCallLogPath() + "\n";
        for (const std::string& line : in_driverSettings)
            settings += line + "\n";
        WriteFile(m_folder + "/lib/velmotestdriver.ini", settings);
    }

    ~OdbcTestEnvironment()
    {
        if (!::testing::Test::HasFailure())
            std::filesystem::remove_all(m_folder);
        else
            std::fprintf(stderr, "Driver Manager test folder kept: %s\n", m_folder.c_str());
    }

    OdbcTestEnvironment(const OdbcTestEnvironment&) = delete;
    OdbcTestEnvironment& operator=(const OdbcTestEnvironment&) = delete;

    // A data source of odbc.ini with its keys ("Key=Value"), on the given driver entry.
    void AddDsn(const std::string& in_name, const std::vector<std::string>& in_keys = {},
                const std::string& in_driver = DRIVER)
    {
        std::string section = "[" + in_name + "]\nDriver=" + in_driver + "\n";
        for (const std::string& key : in_keys)
            section += key + "\n";
        std::ofstream(m_folder + "/odbc.ini", std::ios::app) << section << "\n";
    }

    const std::string& GetFolder() const { return m_folder; }
    // The copy of the driver library the Driver Manager loads.
    const std::string& GetLibraryPath() const { return m_libraryPath; }
    std::string GetCallLogPath() const { return m_folder + "/calls.log"; }
    std::string GetDriverLogPath() const { return m_folder + "/" + m_driverLogName; }
    // The folder that stands for the machine\'s registry hive (and its protection key) in every client.
    std::string GetMachineHiveFolder() const { return m_folder + "/machine"; }

    // The call log of the test DSI driver (all processes run in this folder append to it).
    std::vector<std::string> ReadCallLog() const { return SplitLines(ReadWholeFile(GetCallLogPath())); }
    std::string ReadDriverLog() const { return ReadWholeFile(GetDriverLogPath()); }

    // Runs a program with the folder's environment; in_stdin is its standard input. Uninstrumented clients
    // get the sanitizer runtimes preloaded; an instrumented one checks leaks.
    ProcessResult Run(const std::vector<std::string>& in_arguments,
                      const std::string& in_stdin = std::string(), bool in_isInstrumented = false) const
    {
        return RunWith(in_arguments, in_stdin, MakeEnvironment(in_isInstrumented));
    }

    ProcessResult RunIsql(const std::vector<std::string>& in_arguments, const std::string& in_stdin) const
    {
        std::vector<std::string> arguments{"isql"};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        return Run(arguments, in_stdin);
    }

    // The system python3 (the one with pyodbc) running a script.
    ProcessResult RunPython(const std::string& in_script) const
    {
        return Run({"/usr/bin/python3", "-c", in_script});
    }

    // PHP (php8.2-cli with php8.2-odbc) running a script given without "<?php". PHP opens its extensions with
    // RTLD_DEEPBIND, which the sanitizer runtimes refuse: under them the build's library that drops the flag
    // comes first (and ASan is told not to insist on being first).
    ProcessResult RunPhp(const std::string& in_script) const
    {
        std::vector<std::string> environment = MakeEnvironment(false);
        const std::string noDeepBind = VELMO_NO_DEEPBIND_LIBRARY;
        if (!noDeepBind.empty())
        {
            for (std::string& entry : environment)
            {
                if (0 == entry.rfind("LD_PRELOAD=", 0))
                    entry = "LD_PRELOAD=" + noDeepBind + ":" + entry.substr(11);
                else if (0 == entry.rfind("ASAN_OPTIONS=", 0))
                    entry += ":verify_asan_link_order=0";
            }
        }
        return RunWith({"php", "-r", in_script}, std::string(), environment);
    }

    // The installer client (SQLConfigDataSource(W)), checking leaks.
    ProcessResult RunSetupClient(const std::vector<std::string>& in_arguments) const
    {
        std::vector<std::string> arguments{VELMO_SETUP_CLIENT};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        return Run(arguments, std::string(), true);
    }

    // DMClient, checking leaks.
    ProcessResult RunClient(const std::vector<std::string>& in_arguments) const
    {
        std::vector<std::string> arguments{VELMO_DM_CLIENT};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        return Run(arguments, std::string(), true);
    }

  private:
    ProcessResult RunWith(const std::vector<std::string>& in_arguments, const std::string& in_stdin,
                          std::vector<std::string> in_environment) const
    {
        const std::string inPath = m_folder + "/stdin.txt";
        const std::string outPath = m_folder + "/stdout.txt";
        const std::string errPath = m_folder + "/stderr.txt";
        WriteFile(inPath, in_stdin);

        std::vector<char*> envp;
        for (std::string& entry : in_environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = in_arguments;
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProcessResult result;
        if (0 != spawned)
        {
            result.m_stderr = "cannot start " + in_arguments[0];
            return result;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        result.m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.m_stdout = ReadWholeFile(outPath);
        result.m_stderr = ReadWholeFile(errPath);
        return result;
    }

    void MakeFolder()
    {
        char pattern[] = "/tmp/velmo-dm-XXXXXX";
        const char* folder = ::mkdtemp(pattern);
        if (nullptr == folder)
            throw std::runtime_error("mkdtemp failed");
        m_folder = folder;
        std::filesystem::create_directories(m_folder + "/home/.config");
    }

    static void WriteFile(const std::string& in_path, const std::string& in_text)
    {
        std::ofstream(in_path, std::ios::binary | std::ios::trunc) << in_text;
    }

    static std::string GetMessagesFolder()
    {
        return std::filesystem::path(VELMO_TEST_DRIVER_LIBRARY).parent_path().string();
    }

    std::vector<std::string> MakeEnvironment(bool in_isInstrumented) const
    {
        static const std::vector<std::string> REPLACED = {
            "ODBCSYSINI",      "ODBCINI",      "ODBCINSTINI",   "HOME",
            "XDG_CONFIG_HOME", "LANG",         "LC_ALL",        "LD_PRELOAD",
            "ASAN_OPTIONS",    "LSAN_OPTIONS", "UBSAN_OPTIONS", "VELMO_MACHINE_REGISTRY_DIR"};
        std::vector<std::string> environment;
        for (char** entry = environ; nullptr != *entry; ++entry)
        {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            bool isReplaced = false;
            for (const std::string& replaced : REPLACED)
                isReplaced = isReplaced || (name == replaced);
            if (!isReplaced)
                environment.push_back(text);
        }
        environment.push_back("ODBCSYSINI=" + m_folder);
        environment.push_back("ODBCINI=" + m_folder + "/odbc.ini");
        environment.push_back("HOME=" + m_folder + "/home");
        environment.push_back("XDG_CONFIG_HOME=" + m_folder + "/home/.config");
        environment.push_back("LANG=C.UTF-8");
        environment.push_back("VELMO_MACHINE_REGISTRY_DIR=" + GetMachineHiveFolder());
        const std::string preload = VELMO_SANITIZER_PRELOAD;
        if (!preload.empty())
        {
            environment.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
            if (in_isInstrumented)
            {
                environment.push_back("ASAN_OPTIONS=detect_leaks=1");
                environment.push_back("LSAN_OPTIONS=suppressions=" + std::string(VELMO_LSAN_SUPPRESSIONS) +
                                      ":print_suppressions=0");
            }
            else
            {
                environment.push_back("LD_PRELOAD=" + preload);
                environment.push_back("ASAN_OPTIONS=detect_leaks=0");
            }
        }
        return environment;
    }

    std::string m_folder;
    std::string m_libraryPath;
    std::string m_driverLogName = "driver.log";
};
} // namespace Velmo::TestUtils
