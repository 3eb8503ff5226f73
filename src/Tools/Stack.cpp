#include "Tools/Stack.h"

#include "Tools/Buf.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

namespace Velmo
{
namespace
{
constexpr int framesPerStep = 100;
// A stack deeper than this is reported up to this depth.
constexpr int maxFrames = 100 * framesPerStep;

void WriteFrame(void* in_context, StackLineCallback in_callback, void* in_address)
{
    const auto address = reinterpret_cast<uintptr_t>(in_address);
    Dl_info info{};
    if (dladdr(in_address, &info) && info.dli_sname)
    {
        in_callback(in_context, 0, "\tat 0x%016" PRIxPTR " %s+0x%" PRIxPTR, address, info.dli_sname,
                    address - reinterpret_cast<uintptr_t>(info.dli_saddr));
    }
    else
    {
        in_callback(in_context, 0, "\tat 0x%016" PRIxPTR, address);
    }
}

void WriteStack(void* in_context, StackLineCallback in_callback)
{
    // backtrace() always starts at the top, so a deeper stack is captured again with room for 100 more
    // frames.
    void* frames[framesPerStep];
    int count = backtrace(frames, framesPerStep);
    void** all = frames;
    void** heap = nullptr;
    for (int capacity = 2 * framesPerStep; count == capacity - framesPerStep && capacity <= maxFrames;
         capacity += framesPerStep)
    {
        void** bigger = static_cast<void**>(realloc(heap, sizeof(void*) * static_cast<size_t>(capacity)));
        if (!bigger)
            break;
        heap = bigger;
        all = heap;
        count = backtrace(heap, capacity);
    }
    for (int i = 0; i < count; ++i)
        WriteFrame(in_context, in_callback, all[i]);
    free(heap);
}

struct ModuleWalk
{
    void* context;
    StackLineCallback callback;
};

int WriteModule(dl_phdr_info* in_info, size_t, void* in_walk)
{
    auto* walk = static_cast<ModuleWalk*>(in_walk);
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < in_info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = in_info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        low = std::min<uintptr_t>(low, ph.p_vaddr);
        high = std::max<uintptr_t>(high, ph.p_vaddr + ph.p_memsz);
    }
    if (low > high)
        low = high = 0;

    const char* path = in_info->dlpi_name;
    char exePath[4096];
    if (!path || !*path)
    {
        // The main program is listed without a name.
        const ssize_t n = readlink("/proc/self/exe", exePath, sizeof exePath - 1);
        exePath[n > 0 ? n : 0] = '\0';
        path = exePath;
    }
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    walk->callback(walk->context, 0, "\tName:\"%s\" Path:\"%s\" BaseAddress:%p Size:0x%zX", name, path,
                   reinterpret_cast<void*>(in_info->dlpi_addr + low), static_cast<size_t>(high - low));
    return 0;
}

void VWriteLine(buf* my, const char* in_format, va_list in_args)
{
    buf_vprintf(my, in_format, in_args);
}

// Formats one stack line and hands it to in_emit; errno is kept and nothing escapes.
template <typename Emit> void EmitLine(const char* in_format, va_list in_args, Emit in_emit) noexcept
{
    const int savedErrno = errno;
    try
    {
        AutoBuf<> line;
        VWriteLine(line, in_format, in_args);
        in_emit(line);
    }
    catch (...)
    {
    }
    errno = savedErrno;
}
} // namespace

void WriteStackAndModules(void* in_context, StackLineCallback in_callback) noexcept
{
    const int savedErrno = errno;
    WriteStack(in_context, in_callback);
    in_callback(in_context, 0, "Modules loaded in current process:");
    ModuleWalk walk{in_context, in_callback};
    dl_iterate_phdr(WriteModule, &walk);
    in_callback(in_context, 1, "<END OF MODULE LIST>");
    errno = savedErrno;
}

void WriteStackLineToStream(void* in_stream, int, const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    EmitLine(in_format, args,
             [&](buf* in_line)
             {
                 buf_append(in_line, "\n", 1);
                 fwrite(buf_data(in_line), 1, buf_len(in_line), static_cast<FILE*>(in_stream));
             });
    va_end(args);
}

void WriteStackLineToTrace(void*, int in_flush, const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    EmitLine(in_format, args,
             [&](buf* in_line)
             {
                 buf_printf(in_line, " #%04X\n", velmo_thread_tag());
                 velmo_trace_write(buf_data(in_line), buf_len(in_line), in_flush != 0);
             });
    va_end(args);
}

void DumpStackToStream(FILE* in_stream) noexcept
{
    fputs("Current stack trace:\n", in_stream);
    WriteStackAndModules(in_stream, WriteStackLineToStream);
}
} // namespace Velmo
