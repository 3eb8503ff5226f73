#include "Tools/Trace.h"

#include "Tools/Buf.h"
#include "Tools/Memory.h"
#include "Tools/Stack.h"
#include "Tools/System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace Velmo
{
std::atomic<int32_t> g_velmo_trace{VELMO_TRACE_UNREAD};

namespace
{
constexpr const char* traceVariable = "TR4CE";

std::atomic<FILE*> g_traceStream{nullptr};
std::atomic<double> g_traceStart{-1.0};
// Serialises set-up of the trace (first use and explicit _velmo_trace_check calls).
std::mutex g_setupMutex;
std::once_flag g_initOnce;
// Held around each write with option l, together with a lock on byte 0 of the file.
std::mutex g_writeMutex;

class ErrnoKeeper
{
  public:
    ErrnoKeeper() noexcept : m_saved(errno) {}
    ~ErrnoKeeper() { errno = m_saved; }
    int saved() const noexcept { return m_saved; }

  private:
    int m_saved;
};

// Current trace word, reading the environment first when it has not been read yet.
int32_t TraceWord() noexcept
{
    int32_t word = g_velmo_trace.load(std::memory_order_acquire);
    if (word == VELMO_TRACE_UNREAD)
    {
        _velmo_trace_init();
        word = g_velmo_trace.load(std::memory_order_acquire);
    }
    return word;
}

bool Admits(int32_t in_word, int in_level) noexcept
{
    return in_word != 0 && in_level <= (in_word & VELMO_TRACE_LEVEL_MASK);
}

FILE* TraceStream() noexcept
{
    FILE* stream = g_traceStream.load(std::memory_order_acquire);
    return stream ? stream : stderr;
}

[[noreturn]] void WriteFailure(const char* in_function, const char* in_verb) noexcept
{
    const char* setting = getenv(traceVariable);
    fprintf(stderr, "%s: Failed to %s with error %s to tracefile %s, aborting...\n", in_function, in_verb,
            errname(errno), setting ? setting : "(null)");
    fflush(nullptr);
    abort();
}

const char* BaseName(const char* in_file) noexcept
{
    if (!in_file)
        return "?";
    const char* name = in_file;
    for (const char* p = in_file; *p; ++p)
    {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

// Builds and writes one trace line; in_options are the option bits to apply.
void WriteTraceLine(int32_t in_options, const char* in_function, const char* in_file, int in_line,
                    int in_errno, bool in_flush, const char* in_format, va_list in_args) noexcept
{
    AutoBuf<> line;
    const char* function = in_function ? in_function : "?";
    if (function[0] == '`')
    {
        // "`anonymous-namespace'::f" keeps "::f".
        if (const char* cut = strstr(function, "':"))
            function = cut + 1;
    }
    buf_printf(line, "%s:%d\t", function, in_line);
    buf_vprintf(line, in_format, in_args);
    const size_t formatLength = strlen(in_format);
    if (formatLength && (in_format[formatLength - 1] == ' ' || in_format[formatLength - 1] == ':'))
        buf_printf(line, "%s", errname(in_errno));
    if (in_options &
        (VELMO_TRACE_OPT_TIME | VELMO_TRACE_OPT_LOCK | VELMO_TRACE_OPT_THREAD | VELMO_TRACE_OPT_SECONDS))
        buf_append(line, "\t", 1);
    if (in_options & VELMO_TRACE_OPT_TIME)
    {
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        buf_printf(line, " %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    if (in_options & VELMO_TRACE_OPT_SECONDS)
        buf_printf(line, " @%.5f", velmo_uptime_seconds() - g_traceStart.load(std::memory_order_relaxed));
    if (in_options & VELMO_TRACE_OPT_THREAD)
        buf_printf(line, " #%04X", velmo_thread_tag());
    if (in_options & VELMO_TRACE_OPT_PID)
        buf_printf(line, " pid:%u", static_cast<unsigned>(getpid()));
    if (!(in_options & VELMO_TRACE_OPT_NOFILE))
        buf_printf(line, " %s", BaseName(in_file));
    if (formatLength)
        buf_append(line, "\n", 1);
    velmo_trace_write(buf_data(line), buf_len(line), in_flush);
}

void WriteTraceLineF(int32_t in_options, const char* in_function, const char* in_file, int in_line,
                     int in_errno, bool in_flush, const char* in_format, ...) noexcept
    __attribute__((format(printf, 7, 8)));

void WriteTraceLineF(int32_t in_options, const char* in_function, const char* in_file, int in_line,
                     int in_errno, bool in_flush, const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    WriteTraceLine(in_options, in_function, in_file, in_line, in_errno, in_flush, in_format, args);
    va_end(args);
}

// Byte-range locks are unreliable on network file systems, so a trace file there is not used.
bool IsNetworkPath(const std::string& in_path)
{
    const size_t slash = in_path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : in_path.substr(0, slash ? slash : 1);
    struct statfs info = {};
    if (statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type))
    {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x01021997UL: // 9P
        return true;
    default:
        return false;
    }
}

FILE* OpenTraceFile(const char* in_path) noexcept
{
    try
    {
        std::string path(in_path);
        if (path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, ".log") != 0)
            path += ".log";
        if (IsNetworkPath(path))
        {
            fprintf(stderr, "\"%s\" is a network path for %s, reverting to stderr.\n", path.c_str(),
                    traceVariable);
            return nullptr;
        }
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        FILE* stream = fd >= 0 ? fdopen(fd, "a") : nullptr;
        if (!stream)
        {
            const int err = errno;
            if (fd >= 0)
                close(fd);
            fprintf(stderr, "Failed to open \"%s\" for %s, reverting to stderr: %s\n", path.c_str(),
                    traceVariable, errname(err));
        }
        return stream;
    }
    catch (...)
    {
        fprintf(stderr, "Failed to compute filename for %s, reverting to stderr: %s\n", traceVariable,
                errname(errno));
        return nullptr;
    }
}
} // namespace

unsigned velmo_thread_tag() noexcept
{
    const auto id = static_cast<uint32_t>(gettid());
    return (id >> 16) ^ (id & 0xFFFFu);
}

void _velmo_trace_init() noexcept
{
    ErrnoKeeper keep;
    std::call_once(g_initOnce,
                   []
                   {
                       // An explicit set-up may have come first.
                       if (g_velmo_trace.load(std::memory_order_acquire) == VELMO_TRACE_UNREAD)
                           _velmo_trace_check(getenv(traceVariable));
                   });
}

void _velmo_trace_check(const char* in_value) noexcept
{
    ErrnoKeeper keep;
    std::lock_guard<std::mutex> guard(g_setupMutex);
    if (!in_value)
    {
        g_velmo_trace.store(0, std::memory_order_release);
        return;
    }
    // The level lives in the low byte; larger or negative numbers must not spill into the option bits.
    long level = strtol(in_value, nullptr, 10);
    level = level < 0 ? 0 : (level > VELMO_TRACE_LEVEL_MASK ? VELMO_TRACE_LEVEL_MASK : level);
    if (!level)
    {
        g_velmo_trace.store(0, std::memory_order_release);
        return;
    }
    if (g_traceStart.load(std::memory_order_relaxed) < 0)
        g_traceStart.store(velmo_uptime_seconds(), std::memory_order_relaxed);

    int32_t options = 0;
    const char* colon = strchr(in_value, ':');
    const char* end = colon ? colon : in_value + strlen(in_value);
    for (const char* p = in_value; p < end; ++p)
    {
        switch (*p)
        {
        case 'f':
            options |= VELMO_TRACE_OPT_FLUSH;
            break;
        case 'l':
            options |= VELMO_TRACE_OPT_LOCK;
            break;
        case 'n':
            options |= VELMO_TRACE_OPT_NOFILE;
            break;
        case 'p':
            options |= VELMO_TRACE_OPT_PID;
            break;
        case 's':
            options |= VELMO_TRACE_OPT_SECONDS;
            break;
        case 't':
            options |= VELMO_TRACE_OPT_THREAD;
            break;
        case 'T':
            options |= VELMO_TRACE_OPT_TIME;
            break;
        default:
            break;
        }
    }

    if (g_traceStream.load(std::memory_order_acquire))
    {
        if (g_traceStream.load(std::memory_order_acquire) == stderr)
            options &= ~VELMO_TRACE_OPT_LOCK;
        g_velmo_trace.store(static_cast<int32_t>(level) | options, std::memory_order_release);
        return;
    }

    FILE* stream = (colon && colon[1]) ? OpenTraceFile(colon + 1) : nullptr;
    if (!stream)
    {
        stream = stderr;
        options &= ~VELMO_TRACE_OPT_LOCK;
    }
    if (options & VELMO_TRACE_OPT_LOCK)
        setvbuf(stream, nullptr, _IONBF, 0);
    else if (options & VELMO_TRACE_OPT_FLUSH)
        setvbuf(stream, nullptr, _IOFBF, 4096);
    g_traceStream.store(stream, std::memory_order_release);
    const int32_t word = static_cast<int32_t>(level) | options;
    g_velmo_trace.store(word, std::memory_order_release);

    int32_t startOptions = (word | VELMO_TRACE_OPT_TIME | VELMO_TRACE_OPT_NOFILE | VELMO_TRACE_OPT_THREAD) &
                           ~(VELMO_TRACE_OPT_PID | VELMO_TRACE_OPT_SECONDS);
    WriteTraceLineF(startOptions, "Velmo::_velmo_trace_check", __FILE__, __LINE__, 0, true,
                    "Starting to trace with %s=\"%s\" from PID=%d", traceVariable, in_value,
                    static_cast<int>(getpid()));
}

int velmo_trace_level() noexcept
{
    return TraceWord() & VELMO_TRACE_LEVEL_MASK;
}

void velmo_trace(int in_level, const char* in_function, const char* in_file, int in_line,
                 const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    velmo_trace_v(in_level, in_function, in_file, in_line, in_format, args);
    va_end(args);
}

void velmo_trace_v(int in_level, const char* in_function, const char* in_file, int in_line,
                   const char* in_format, va_list in_args) noexcept
{
    ErrnoKeeper keep;
    const int32_t word = TraceWord();
    if (!Admits(word, in_level))
        return;
    WriteTraceLine(word, in_function, in_file, in_line, keep.saved(), true, in_format ? in_format : "",
                   in_args);
}

void velmo_trace_stacktrace(int in_level, const char* in_function, const char* in_file, int in_line) noexcept
{
    ErrnoKeeper keep;
    const int32_t word = TraceWord();
    if (!Admits(word, in_level))
        return;
    WriteTraceLineF(word, in_function, in_file, in_line, 0, false, "%s", "Current stack trace:");
    WriteStackAndModules(nullptr, WriteStackLineToTrace);
}

void velmo_trace_throw(const char* in_function, const char* in_file, int in_line,
                       const char* in_exprText) noexcept
{
    velmo_trace(1, in_function, in_file, in_line, "Throwing: %s", in_exprText);
    velmo_trace_stacktrace(1, in_function, in_file, in_line);
}

void velmo_tdump(int in_level, const char* in_function, const char* in_file, int in_line,
                 const void* in_bytes, size_t in_length, const char* in_name) noexcept
{
    ErrnoKeeper keep;
    const int32_t word = TraceWord();
    if (!Admits(word, in_level))
        return;

    const char* name = in_name ? in_name : "";
    const size_t nameLength = strlen(name);
    try
    {
        Malloca prefix(nameLength + 4);
        auto* prefixText = static_cast<char*>(prefix.get());
        if (nameLength)
            snprintf(prefixText, nameLength + 4, "(%s) ", name);
        else
            prefixText[0] = '\0';
        WriteTraceLineF(word, in_function, in_file, in_line, 0, false, "%s[%zu]", prefixText, in_length);
    }
    catch (...)
    {
        WriteFailure("velmo_tdump", "_malloca");
    }

    char ending[8];
    if (word & VELMO_TRACE_OPT_THREAD)
        snprintf(ending, sizeof ending, " #%04X\n", velmo_thread_tag());
    else
        snprintf(ending, sizeof ending, "\n");

    static constexpr char hex[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(in_bytes);
    for (size_t offset = 0; offset < in_length; offset += 32)
    {
        const size_t count = std::min<size_t>(32, in_length - offset);
        char row[2 + 33 + 1 + 97 + sizeof ending];
        size_t n = 0;
        row[n++] = ' ';
        row[n++] = ' ';
        for (size_t i = 0; i < 32; ++i)
        {
            if (i == 16)
                row[n++] = ' ';
            if (i < count)
            {
                const unsigned char c = bytes[offset + i];
                row[n++] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
            }
            else
            {
                row[n++] = ' ';
            }
        }
        row[n++] = '|';
        for (size_t i = 0; i < count; ++i)
        {
            if (i == 16)
                row[n++] = ' ';
            const unsigned char c = bytes[offset + i];
            row[n++] = ' ';
            row[n++] = hex[c >> 4];
            row[n++] = hex[c & 0xF];
        }
        const size_t endingLength = strlen(ending);
        memcpy(row + n, ending, endingLength);
        n += endingLength;
        velmo_trace_write(row, n, false);
    }
    if ((word & VELMO_TRACE_OPT_FLUSH) && fflush(TraceStream()) != 0)
        WriteFailure("velmo_trace_flush", "flush");
}

void velmo_trace_write(const void* in_bytes, size_t in_length, bool in_flush) noexcept
{
    ErrnoKeeper keep;
    FILE* stream = TraceStream();
    const int32_t word = g_velmo_trace.load(std::memory_order_acquire);
    const bool lock = (word != VELMO_TRACE_UNREAD) && (word & VELMO_TRACE_OPT_LOCK) && stream != stderr;

    std::unique_lock<std::mutex> guard(g_writeMutex, std::defer_lock);
    struct flock range
    {
    };
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    if (lock)
    {
        guard.lock();
        // Open-file-description locks wait for another process's write instead of failing at once.
        range.l_type = F_WRLCK;
        while (fcntl(fileno(stream), F_OFD_SETLKW, &range) != 0)
        {
            if (errno != EINTR)
                WriteFailure("velmo_trace_lock_file", "lock");
        }
    }
    if (in_length && fwrite(in_bytes, 1, in_length, stream) != in_length)
        WriteFailure("velmo_trace_write", "write to");
    if (in_flush && (word & VELMO_TRACE_OPT_FLUSH) && word != VELMO_TRACE_UNREAD && fflush(stream) != 0)
        WriteFailure("velmo_trace_flush", "flush");
    if (lock)
    {
        range.l_type = F_UNLCK;
        if (fcntl(fileno(stream), F_OFD_SETLK, &range) != 0)
            WriteFailure("velmo_trace_lock_file", "unlock");
    }
}
} // namespace Velmo
