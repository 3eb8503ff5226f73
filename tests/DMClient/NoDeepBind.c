/*
 * Loaded into PHP ahead of the sanitizer runtimes. PHP opens its extensions with RTLD_DEEPBIND, which the
 * runtimes refuse (they stop the process), so this dlopen hands every other flag on to the next dlopen (the
 * runtime's) without it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>

typedef void* (*DlopenFunction)(const char*, int);

void* dlopen(const char* file, int flags)
{
    static DlopenFunction next;
    if (!next)
        next = (DlopenFunction)dlsym(RTLD_NEXT, "dlopen");
    return next(file, flags & ~RTLD_DEEPBIND);
}
