/*
 * Counts the heap allocations a thread makes inside an alloccount::Scope. It replaces every global
 * operator new and, on glibc builds without address or thread sanitizer, the C allocator entry
 * points too. Each counted entry calls note(), which adds to a thread-local total only while a
 * Scope has switched counting on. A Scope remembers the total when it starts, and count() returns
 * the difference. Every operator new allocates through std::malloc or std::aligned_alloc, and
 * every delete releases through std::free.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// JUCE's containers (audio buffers, MIDI buffers, arrays) allocate through
// std::malloc and std::realloc, not operator new, so both doors are counted. The C
// allocator is replaced through glibc's own entry points; sanitizer builds keep
// their interceptors and count operator new only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUARN_COUNT_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QUARN_COUNT_MALLOC 0
 #endif
#endif
#if ! defined(QUARN_COUNT_MALLOC) && defined(__GLIBC__)
 #define QUARN_COUNT_MALLOC 1
#elif ! defined(QUARN_COUNT_MALLOC)
 #define QUARN_COUNT_MALLOC 0
#endif

namespace
{
// Initial-exec: reading these from inside malloc must never itself allocate.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
// Thread-local, so allocations made on other threads never show up in the audio thread's count.
__attribute__ ((tls_model ("initial-exec"))) thread_local size_t allocations = 0;

inline void note()
{
    if (counting)
        ++allocations;
}
} // namespace

#if QUARN_COUNT_MALLOC
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

// Each replaced C function counts the call and then forwards to glibc's internal implementation,
// which is not itself replaced.
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

// Releasing memory is not counted, only acquiring it.
void free (void* p) { __libc_free (p); }

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

// On failure it returns ENOMEM and leaves *out untouched.
int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    note();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

// Tests can use this to tell whether allocations made with malloc are visible or only those made
// with operator new.
bool alloccount::countsMalloc() { return QUARN_COUNT_MALLOC != 0; }

namespace
{
void* allocate (std::size_t size)
{
   #if ! QUARN_COUNT_MALLOC
    // When malloc is replaced, the std::malloc call below already counts, so noting here too would
    // count each new twice.
    note();
   #endif
    // A zero-byte request becomes one byte, so operator new still returns a unique non-null
    // pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
   #if ! QUARN_COUNT_MALLOC
    note();
   #endif
    const auto a = static_cast<std::size_t> (align);
    // aligned_alloc needs a size that is a multiple of the alignment: size 100 at alignment 64
    // gives (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn bad_alloc into a null return.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace alloccount
{
// Counting starts when a Scope is constructed and stops when it is destroyed, so count() must be
// read while the Scope is still alive, as the drivers do.
Scope::Scope() : start (allocations) { counting = true; }
Scope::~Scope() { counting = false; }
size_t Scope::count() const { return allocations - start; }
} // namespace alloccount
