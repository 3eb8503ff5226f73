#pragma once
// Opens a web page in the user's browser: starts an opener program ("xdg-open" from PATH, or the program a
// caller names) with the URL as its one argument, directly (never through a shell), with standard input and
// output on /dev/null and the process's environment (DISPLAY, BROWSER, ...). The caller does not wait for the
// browser: a short-lived thread reaps the opener with waitpid and records how it ended, so that the host's
// SIGCHLD handling is left alone. The reaper threads are joined when the library unloads.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace Velmo::Support
{
// How a started opener ended; filled in by its reaper thread, read by anyone.
class OpenerExit
{
  public:
    // Whether the opener has ended (or can no longer be waited for).
    bool HasEnded() const noexcept { return m_hasEnded.load(std::memory_order_acquire); }
    // Once ended: whether it exited with status 0. An end that could not be observed (the host reaped the
    // child, or no reaper could start) counts as a success.
    bool IsSuccess() const noexcept;
    // Once ended: "exit status N", "signal N", or "unknown".
    std::string Describe() const;

    // Called once by the reaper: the status of waitpid, or in_isKnown false when there is none.
    void SetEnded(bool in_isKnown, int in_waitStatus) noexcept;

  private:
    bool m_isKnown = false;
    int m_waitStatus = 0;
    std::atomic<bool> m_hasEnded{false};
};

class BrowserOpener
{
  public:
    // The opener used when the caller names none.
    static constexpr const char* DEFAULT_OPENER = "xdg-open";

    // Whether the URL may be handed to an opener: "http://" or "https://" (scheme in any case) followed by a
    // non-empty host, printable ASCII only (no control character, blank or byte above 0x7E).
    static bool IsOpenableUrl(std::string_view in_url) noexcept;

    // Starts in_opener (DEFAULT_OPENER when empty; searched on PATH unless it holds a '/') as {in_opener,
    // in_url}. Returns what will tell how it ended, or null with out_reason set when the URL is not openable
    // or the program could not be started.
    static std::shared_ptr<const OpenerExit> Open(const std::string& in_url, const std::string& in_opener,
                                                  std::string& out_reason);
};
} // namespace Velmo::Support
