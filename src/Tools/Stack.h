#pragma once
// Stack and loaded-module reports of the fatal path and the trace.

#include <cstdio>

namespace Velmo
{
// Receives one report line (no line end) and whether the stream should be flushed after it.
using StackLineCallback = void (*)(void* in_context, int in_flush, const char* in_format, ...);

// "\tat 0x..." per return address of the calling thread, "Modules loaded in current process:", one line per
// loaded module, then "<END OF MODULE LIST>" with flush set. errno is unchanged.
void WriteStackAndModules(void* in_context, StackLineCallback in_callback) noexcept;

// Callback writing one line to the FILE* given as context.
void WriteStackLineToStream(void* in_stream, int in_flush, const char* in_format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// Callback writing one line, tagged with the thread, to the trace stream (the context is unused).
void WriteStackLineToTrace(void* in_context, int in_flush, const char* in_format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// "Current stack trace:" followed by the stack and module report.
void DumpStackToStream(FILE* in_stream) noexcept;
} // namespace Velmo
