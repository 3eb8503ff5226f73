#include "Support/PlatformAbstraction/BrowserOpener.h"

#include "Support/LibraryStatic.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <vector>

extern char** environ;

namespace Velmo::Support
{
namespace
{
// One opener child and the thread that waits for it. Owned by the registry, never by the thread, so that a
// thread cancelled at unload leaves nothing behind.
struct Reaper
{
    pid_t m_pid = 0;
    std::shared_ptr<OpenerExit> m_exit;
    pthread_t m_thread{};
};

void* Reap(void* in_reaper)
{
    Reaper* reaper = static_cast<Reaper*>(in_reaper);
    int status = 0;
    pid_t result = -1;
    do
    {
        result = waitpid(reaper->m_pid, &status, 0);
    } while ((-1 == result) && (EINTR == errno));
    reaper->m_exit->SetEnded(result == reaper->m_pid, status);
    return nullptr;
}

// The reaper threads of this library load. Joined when they have ended; at unload, one still waiting (its
// opener still runs, as a browser started in the foreground does) is cancelled in waitpid first, so that no
// thread runs this library's code after it is unmapped.
class Reapers
{
  public:
    ~Reapers()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (std::unique_ptr<Reaper>& reaper : m_reapers)
        {
            if (!reaper->m_exit->HasEnded())
                pthread_cancel(reaper->m_thread);
            pthread_join(reaper->m_thread, nullptr);
        }
    }

    // Starts the reaper of the child; false when no thread could be started.
    bool Start(pid_t in_pid, const std::shared_ptr<OpenerExit>& in_exit)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        JoinEnded();
        std::unique_ptr<Reaper> reaper(new Reaper{in_pid, in_exit, {}});
        if (0 != pthread_create(&reaper->m_thread, nullptr, &Reap, reaper.get()))
            return false;
        m_reapers.push_back(std::move(reaper));
        return true;
    }

  private:
    void JoinEnded()
    {
        std::vector<std::unique_ptr<Reaper>> running;
        for (std::unique_ptr<Reaper>& reaper : m_reapers)
        {
            if (reaper->m_exit->HasEnded())
                pthread_join(reaper->m_thread, nullptr);
            else
                running.push_back(std::move(reaper));
        }
        m_reapers.swap(running);
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Reaper>> m_reapers;
};

Reapers& GetReapers()
{
    static constinit LibraryStatic<Reapers> s_reapers;
    return s_reapers.Get();
}

bool StartsWithNoCase(std::string_view in_text, std::string_view in_prefix) noexcept
{
    if (in_text.size() < in_prefix.size())
        return false;
    for (std::size_t i = 0; i < in_prefix.size(); ++i)
    {
        char c = in_text[i];
        if ('A' <= c && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != in_prefix[i])
            return false;
    }
    return true;
}

// The spawn's file actions and attributes, released on every path.
struct SpawnSetup
{
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    int m_error = 0;

    SpawnSetup()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        Check(posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0));
        Check(posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0));
        Check(posix_spawn_file_actions_adddup2(&m_actions, 1, 2));
        // The driver's sockets and files stay out of the browser.
        Check(posix_spawn_file_actions_addclosefrom_np(&m_actions, 3));
        // The opener starts with no blocked signal and the usual dispositions, whatever the host set.
        sigset_t none;
        sigemptyset(&none);
        Check(posix_spawnattr_setsigmask(&m_attributes, &none));
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2})
            sigaddset(&defaults, signal);
        Check(posix_spawnattr_setsigdefault(&m_attributes, &defaults));
        Check(posix_spawnattr_setflags(&m_attributes,
                                       static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)));
    }

    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }

    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    void Check(int in_result) noexcept
    {
        if (0 == m_error)
            m_error = in_result;
    }
};
} // namespace

bool OpenerExit::IsSuccess() const noexcept
{
    return !m_isKnown || (WIFEXITED(m_waitStatus) && 0 == WEXITSTATUS(m_waitStatus));
}

std::string OpenerExit::Describe() const
{
    if (!HasEnded() || !m_isKnown)
        return "unknown";
    if (WIFEXITED(m_waitStatus))
        return "exit status " + std::to_string(WEXITSTATUS(m_waitStatus));
    if (WIFSIGNALED(m_waitStatus))
        return "signal " + std::to_string(WTERMSIG(m_waitStatus));
    return "unknown";
}

void OpenerExit::SetEnded(bool in_isKnown, int in_waitStatus) noexcept
{
    m_isKnown = in_isKnown;
    m_waitStatus = in_waitStatus;
    m_hasEnded.store(true, std::memory_order_release);
}

bool BrowserOpener::IsOpenableUrl(std::string_view in_url) noexcept
{
    std::size_t hostStart = 0;
    if (StartsWithNoCase(in_url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(in_url, "http://"))
        hostStart = 7;
    else
        return false;
    if (in_url.size() == hostStart || '/' == in_url[hostStart] || '?' == in_url[hostStart] ||
        '#' == in_url[hostStart])
        return false;
    for (const char c : in_url)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

std::shared_ptr<const OpenerExit> BrowserOpener::Open(const std::string& in_url, const std::string& in_opener,
                                                      std::string& out_reason)
{
    if (!IsOpenableUrl(in_url))
    {
        out_reason = "the address is not an absolute http or https URL of printable characters";
        return nullptr;
    }
    std::string program = in_opener.empty() ? std::string(DEFAULT_OPENER) : in_opener;
    std::string url = in_url;
    char* const argv[] = {program.data(), url.data(), nullptr};
    SpawnSetup setup;
    if (0 != setup.m_error)
    {
        out_reason = velmo_strerror(setup.m_error);
        return nullptr;
    }
    pid_t child = 0;
    const int result =
        posix_spawnp(&child, program.c_str(), &setup.m_actions, &setup.m_attributes, argv, environ);
    if (0 != result)
    {
        out_reason = velmo_strerror(result);
        return nullptr;
    }
    std::shared_ptr<OpenerExit> exit = std::make_shared<OpenerExit>();
    // Without a reaper the child's end is not observed; the host reaps it, or it stays until the host exits.
    if (!GetReapers().Start(child, exit))
        exit->SetEnded(false, 0);
    return exit;
}
} // namespace Velmo::Support
