#pragma once
// The project's Trino test server (testserver/) as a child process of a test: started on free loopback ports,
// driven through its /_test/ paths (settings, faults, the request log), stopped by its pid. It ends with the
// thread that started it (start it from the test's own thread): a test that crashes leaves no server behind
// holding the test's standard error open, so ctest reports the crash at once instead of waiting out its
// timeout.

#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VelmoTest
{
class TrinoTestServer
{
  public:
    // Starts "python3 testserver/run.py --port 0" with the extra arguments; false when it told no port.
    bool Start(const std::vector<std::string>& in_arguments = {})
    {
        int pipeEnds[2];
        if (0 != pipe(pipeEnds))
            return false;
        std::vector<std::string> arguments = {"/usr/bin/python3", "-u", ServerScript(), "--port", "0"};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The sanitizer runtime must not be preloaded into python.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
        {
            if (0 != std::strncmp(*entry, "LD_PRELOAD=", 11))
                environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (0 == m_pid)
        {
            // Only async-signal-safe calls until exec. The death signal is asked before the parent is
            // checked, so a parent that died in between is seen either way.
            if ((0 != prctl(PR_SET_PDEATHSIG, SIGKILL)) || (getppid() != parent))
                _exit(127);
            if (dup2(pipeEnds[1], 1) < 0)
                _exit(127);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        if (m_pid < 0)
        {
            close(pipeEnds[0]);
            m_pid = 0;
            return false;
        }
        FILE* output = fdopen(pipeEnds[0], "r");
        char line[512];
        const bool wantsSecond =
            std::find(in_arguments.begin(), in_arguments.end(), "--second-listener") != in_arguments.end();
        while (fgets(line, sizeof(line), output))
        {
            if (0 == std::strncmp(line, "TRINO_TESTSERVER_PORT=", 22))
                m_port = std::atoi(line + 22);
            if (0 == std::strncmp(line, "TRINO_TESTSERVER_SECOND_PORT=", 29))
                m_secondPort = std::atoi(line + 29);
            if (0 != m_port && (!wantsSecond || 0 != m_secondPort))
                break;
        }
        // The rest of its output goes nowhere; the pipe stays open until Stop so that writes never fail.
        m_output = output;
        return 0 != m_port;
    }

    void Stop()
    {
        if (0 != m_pid)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
        if (m_output)
        {
            fclose(m_output);
            m_output = nullptr;
        }
    }

    ~TrinoTestServer() { Stop(); }

    int GetPort() const { return m_port; }
    int GetSecondPort() const { return m_secondPort; }
    std::string GetHostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }

    // POST /_test/config with the JSON object.
    bool Configure(const std::string& in_json) { return 204 == Admin("POST", "/_test/config", in_json); }
    // POST /_test/faults with a rule or a list of rules.
    bool AddFault(const std::string& in_json) { return 204 == Admin("POST", "/_test/faults", in_json); }
    bool ClearFaults() { return 204 == Admin("DELETE", "/_test/faults", ""); }
    bool ClearLog() { return 204 == Admin("DELETE", "/_test/log", ""); }
    // The request log as JSON text (a list of entries: method, path, headers [[name, value]...], body,
    // status).
    std::string GetLog()
    {
        std::string body;
        Admin("GET", "/_test/log", "", &body);
        return body;
    }

    long Admin(const char* in_method, const std::string& in_path, const std::string& in_body,
               std::string* out_body = nullptr)
    {
        CURL* handle = curl_easy_init();
        const std::string url = "http://" + GetHostAndPort() + in_path;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, in_method);
        if (0 == std::strcmp(in_method, "POST"))
        {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, in_body.c_str());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(in_body.size()));
        }
        std::string sink;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, out_body ? out_body : &sink);
        long status = 0;
        if (CURLE_OK == curl_easy_perform(handle))
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(handle);
        return status;
    }

    static std::string ServerScript()
    {
        return std::string(VELMO_TEST_DATA_DIR) + "/../../testserver/run.py";
    }

  private:
    static std::size_t Append(char* in_data, std::size_t in_size, std::size_t in_count, void* io_text)
    {
        static_cast<std::string*>(io_text)->append(in_data, in_size * in_count);
        return in_size * in_count;
    }

    pid_t m_pid = 0;
    int m_port = 0;
    int m_secondPort = 0;
    FILE* m_output = nullptr;
};
} // namespace VelmoTest
