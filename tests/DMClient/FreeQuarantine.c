/*
 * Preloaded into the Driver Manager client in a build without sanitizers, for the rounds that end a
 * connection beside calls on its handle: free() holds the last QUARANTINE_BLOCKS freed blocks back from the C
 * library's allocator, their first bytes filled with a pattern, each with the address of the call that freed
 * it.
 *
 * The C library hands a freed block out again at once, so a second free of a block (unixODBC's, beside an
 * end) usually frees a block that another owner (ICU, the driver) has by then: the heap is corrupted without
 * a trace of where, and the process dies later in whatever code allocates next. Held back, the block is
 * still in the quarantine at its second free, which stops the process in that free: its caller is the death's
 * innermost frame. A block written after its free is found when it leaves the quarantine; the process then
 * stops with the address that freed the block in velmo_quarantine_freer, which names the death's library
 * (the client's death handler reads it), as the sanitizer's report of a use after free names the library
 * that freed.
 */
#define _GNU_SOURCE
#include <malloc.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void __libc_free(void* block);
extern void* __libc_realloc(void* block, size_t size);

#define QUARANTINE_BLOCKS 16384
/* Open addressing over four times as many slots; a power of two. */
#define TABLE_BITS 16
#define TABLE_SLOTS ((size_t)1 << TABLE_BITS)
#define TABLE_MASK (TABLE_SLOTS - 1)
/* The bytes of a freed block filled and checked: where a list's links and a record's fields lie. */
#define CHECKED_BYTES 256
#define PATTERN 0xA5

struct HeldBlock
{
    void* block;
    void* freer;
};

static struct HeldBlock s_ring[QUARANTINE_BLOCKS];
static size_t s_next;
static size_t s_count;
/* The blocks held, by address. */
static void* s_table[TABLE_SLOTS];
static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;

/* The address of the free of a block written after that free, set just before the process stops. */
__attribute__((visibility("default"))) void* volatile velmo_quarantine_freer;

static size_t HomeOf(const void* block)
{
    return (size_t)(((uint64_t)(uintptr_t)block * UINT64_C(0x9E3779B97F4A7C15)) >> (64 - TABLE_BITS));
}

static size_t Find(const void* block)
{
    for (size_t i = HomeOf(block);; i = (i + 1) & TABLE_MASK)
    {
        if (s_table[i] == block)
            return i;
        if (NULL == s_table[i])
            return SIZE_MAX;
    }
}

static void Insert(void* block)
{
    size_t i = HomeOf(block);
    while (NULL != s_table[i])
        i = (i + 1) & TABLE_MASK;
    s_table[i] = block;
}

/* Empties slot in_slot and moves back the entries after it that their home lets move (linear probing). */
static void Remove(size_t in_slot)
{
    size_t hole = in_slot;
    s_table[hole] = NULL;
    for (size_t i = (hole + 1) & TABLE_MASK; NULL != s_table[i]; i = (i + 1) & TABLE_MASK)
    {
        const size_t home = HomeOf(s_table[i]);
        if (((i - home) & TABLE_MASK) >= ((i - hole) & TABLE_MASK))
        {
            s_table[hole] = s_table[i];
            s_table[i] = NULL;
            hole = i;
        }
    }
}

static size_t CheckedBytes(void* block)
{
    const size_t size = malloc_usable_size(block);
    return (size < CHECKED_BYTES) ? size : CHECKED_BYTES;
}

/* Stops the process in the calling function (the lock given back: the death handler's thread may free). */
static void Stop(const char* in_message)
{
    pthread_mutex_unlock(&s_lock);
    if (write(STDERR_FILENO, in_message, strlen(in_message)) < 0)
        abort();
    abort();
}

void free(void* block)
{
    if (NULL == block)
        return;
    void* const freer = __builtin_return_address(0);
    pthread_mutex_lock(&s_lock);
    if (SIZE_MAX != Find(block))
        Stop("free(): double free of a block held in the quarantine\n");
    memset(block, PATTERN, CheckedBytes(block));
    void* released = NULL;
    if (QUARANTINE_BLOCKS == s_count)
    {
        const struct HeldBlock oldest = s_ring[s_next];
        const size_t checked = CheckedBytes(oldest.block);
        for (size_t i = 0; i < checked; ++i)
        {
            if (PATTERN != ((const unsigned char*)oldest.block)[i])
            {
                velmo_quarantine_freer = oldest.freer;
                Stop("free(): a block was written after its free\n");
            }
        }
        Remove(Find(oldest.block));
        released = oldest.block;
    }
    else
        ++s_count;
    s_ring[s_next] = (struct HeldBlock){block, freer};
    s_next = (s_next + 1) % QUARANTINE_BLOCKS;
    Insert(block);
    pthread_mutex_unlock(&s_lock);
    __libc_free(released);
}

void* realloc(void* block, size_t size)
{
    if (NULL != block)
    {
        pthread_mutex_lock(&s_lock);
        if (SIZE_MAX != Find(block))
            Stop("realloc(): a block held in the quarantine\n");
        pthread_mutex_unlock(&s_lock);
    }
    return __libc_realloc(block, size);
}
