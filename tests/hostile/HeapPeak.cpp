/*
 * Tracks how much heap the whole process holds and the largest single block requested, so a caller
 * can measure one run's peak memory above a starting level. Under AddressSanitizer the runtime's
 * malloc and free hooks feed the counters; on glibc without ThreadSanitizer the C allocation entry
 * points are replaced and forward to glibc's own. Every path updates shared atomic counters
 * through asked, grow and shrink. start() must be called before a measurement, since it moves the
 * baseline to the current level and clears the largest request; peak() and largestRequest() then
 * read the counters.
 */
#include "HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

// Under AddressSanitizer the runtime owns malloc and reports every allocation
// through its hooks; elsewhere (glibc) the C allocator's entry points are replaced
// here and forwarded to glibc's own. Either way a block's size is asked of the
// allocator when it is freed.
#if defined(__SANITIZE_ADDRESS__)
 #define QUARN_HEAP_HOOKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUARN_HEAP_HOOKS 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 // Under ThreadSanitizer neither branch below is compiled, so start() returns false and nothing is
 // counted.
 #define QUARN_HEAP_NONE 1
#endif

namespace
{
// Running total of bytes in blocks the allocator granted; frees subtract from it.
std::atomic<long long> held { 0 };
// Highest value held has reached since start(), raised by grow.
std::atomic<long long> highest { 0 };
// Level of held at the last start(); peak() reports highest minus this.
std::atomic<long long> base { 0 };
// Largest single request since start(), counted before the allocator tries to grant it.
std::atomic<size_t> largest { 0 };

inline void asked (size_t bytes)
{
    auto top = largest.load (std::memory_order_relaxed);
    // compare_exchange_weak reloads top when it fails, so the loop stops once largest is at least
    // bytes: with largest 100, a request of 300 stores 300 and a later 50 changes nothing.
    while (bytes > top && ! largest.compare_exchange_weak (top, bytes, std::memory_order_relaxed))
    {
    }
}

inline void grow (size_t bytes)
{
    // now is the total after this block, e.g. held 1000 plus 24 gives 1024, which then lifts
    // highest if it is lower.
    const auto now = held.fetch_add ((long long) bytes, std::memory_order_relaxed) + (long long) bytes;
    auto top = highest.load (std::memory_order_relaxed);
    while (now > top && ! highest.compare_exchange_weak (top, now, std::memory_order_relaxed))
    {
    }
}

inline void shrink (size_t bytes) { held.fetch_sub ((long long) bytes, std::memory_order_relaxed); }
} // namespace

#if defined(QUARN_HEAP_HOOKS)
extern "C"
{
int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, size_t),
                                               void (*onFree) (const volatile void*));
size_t __sanitizer_get_allocated_size (const volatile void* p);
}

namespace
{
// The runtime reports granted blocks only; one it cannot grant ends the run with a report.
void onMalloc (const volatile void*, size_t size)
{
    asked (size);
    grow (size);
}
void onFree (const volatile void* p) { shrink (__sanitizer_get_allocated_size (p)); }
// Installs the hooks during static initialisation, before main runs; start() reports whether the
// runtime accepted them.
const bool hooked = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
} // namespace

bool heappeak::start()
{
    base = held.load();
    highest = held.load();
    largest = 0;
    return hooked;
}
#elif defined(__GLIBC__) && ! defined(QUARN_HEAP_NONE)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    asked (size);
    void* p = __libc_malloc (size);
    if (p != nullptr)
        grow (malloc_usable_size (p));
    return p;
}

void* calloc (size_t n, size_t size)
{
    size_t total = 0;
    // If n times size overflows, the request counts as SIZE_MAX, so an impossible calloc still
    // shows as the largest request.
    asked (__builtin_mul_overflow (n, size, &total) ? SIZE_MAX : total);
    void* p = __libc_calloc (n, size);
    if (p != nullptr)
        grow (malloc_usable_size (p));
    return p;
}

void* realloc (void* old, size_t size)
{
    asked (size);
    // The old block's usable size is read before realloc, because once realloc returns the old
    // pointer may already be freed.
    const size_t before = old != nullptr ? malloc_usable_size (old) : 0;
    void* p = __libc_realloc (old, size);
    // A null result with size 0 still takes the old block off the total; a null result for a
    // nonzero size changes nothing, because the old block is still held.
    if (p != nullptr || size == 0)
    {
        shrink (before);
        if (p != nullptr)
            grow (malloc_usable_size (p));
    }
    return p;
}

void free (void* p)
{
    if (p != nullptr)
        shrink (malloc_usable_size (p));
    __libc_free (p);
}

void* memalign (size_t alignment, size_t size)
{
    asked (size);
    void* p = __libc_memalign (alignment, size);
    if (p != nullptr)
        grow (malloc_usable_size (p));
    return p;
}

void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

int posix_memalign (void** out, size_t alignment, size_t size)
{
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

bool heappeak::start()
{
    base = held.load();
    highest = held.load();
    largest = 0;
    return true;
}
#else
bool heappeak::start() { return false; }
#endif

size_t heappeak::largestRequest()
{
    return largest.load();
}

size_t heappeak::peak()
{
    const auto top = highest.load() - base.load();
    // A negative difference is reported as 0 rather than wrapping to a huge size_t.
    return top > 0 ? (size_t) top : 0;
}
