/*
 * Replaces the global operator new and delete and the C allocation functions for the whole
 * executable, passing each request on to glibc and counting those made on a thread that has
 * counting switched on. Each allocating entry point hands its own return address to
 * noteAllocation, which decides whether the call adds to one process-wide total. An
 * AllocationCounter raises its thread's depth and remembers the total at its start, so its result
 * is a difference. Releasing memory is not counted.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points, under the names that stay reachable when malloc and friends
// are replaced below.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
// Never reset, so counters compare two readings of it. These variables are initialised with
// constants because malloc can run before any static constructor has.
std::atomic<long> allocations{0};
thread_local int countingDepth = 0; // > 0 while an AllocationCounter of this thread is active
std::atomic<std::uintptr_t> ignoredBegin{0}, ignoredEnd{0}; // callers whose allocations are not counted

inline void noteAllocation (const void* caller) noexcept
{
    // The depth is tested first, so a thread that is not counting skips the atomic loads. The
    // range is half open: with 0x1000 to 0x2000 ignored, a call from 0x1fff is skipped and one
    // from 0x2000 counts. The initial 0 to 0 holds no address, so it ignores nothing.
    const auto at = reinterpret_cast<std::uintptr_t> (caller);
    if (countingDepth > 0 && !(at >= ignoredBegin.load (std::memory_order_relaxed) &&
                               at < ignoredEnd.load (std::memory_order_relaxed)))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (const void* caller, std::size_t size, std::size_t alignment = 0)
{
    noteAllocation (caller);
    // operator new must give a non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;
    // Goes straight to glibc, since the malloc below would count the request a second time. The
    // default alignment of 0 takes the plain path.
    return alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size) : __libc_malloc (size);
}

void* allocateOrThrow (const void* caller, std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate (caller, size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace zeltest
{
// Counters may nest: an allocation inside two of them raises the total once, and both see it in
// their difference.
AllocationCounter::AllocationCounter() noexcept : startCount (allocations.load())
{
    ++countingDepth;
}

AllocationCounter::~AllocationCounter()
{
    stop();
}

// Must run on the constructing thread, because the depth it lowers is thread-local. A stoppedCount
// of -1 means still counting; later calls, the destructor's included, return the stored result and
// leave the depth alone. Started at 10 and stopped at 13, it gives 3.
long AllocationCounter::stop() noexcept
{
    if (stoppedCount < 0)
    {
        stoppedCount = allocations.load() - startCount;
        --countingDepth;
    }
    return stoppedCount;
}

long AllocationCounter::count() const noexcept
{
    return stoppedCount >= 0 ? stoppedCount : allocations.load() - startCount;
}

// Holds a single range, which a further call replaces. The two ends are stored separately, so set
// them before counting starts.
void ignoreAllocationsFrom (const void* begin, const void* end) noexcept
{
    ignoredBegin.store (reinterpret_cast<std::uintptr_t> (begin), std::memory_order_relaxed);
    ignoredEnd.store (reinterpret_cast<std::uintptr_t> (end), std::memory_order_relaxed);
}

long countedAllocations() noexcept
{
    return allocations.load();
}
} // namespace zeltest

void* operator new (std::size_t size)
{
    // The return address is taken here, not in the helper, where it could point into this operator
    // instead of at its caller.
    return allocateOrThrow (__builtin_return_address (0), size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (__builtin_return_address (0), size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (__builtin_return_address (0), size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (__builtin_return_address (0), size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateOrThrow (__builtin_return_address (0), size, (std::size_t)a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateOrThrow (__builtin_return_address (0), size, (std::size_t)a);
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate (__builtin_return_address (0), size, (std::size_t)a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate (__builtin_return_address (0), size, (std::size_t)a);
}

// The C allocator is replaced as well: the framework's containers allocate with malloc.
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        // Each call counts as one, even when the block shrinks or stays in place.
        noteAllocation (__builtin_return_address (0));
        return __libc_realloc (p, size);
    }
    void free (void* p)
    {
        __libc_free (p);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        void* p = __libc_memalign (alignment, size);
        // Failure is reported through the return value, and out is left untouched.
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}

// All forms of delete can ignore size and alignment, as __libc_free also takes blocks from
// __libc_memalign.
void operator delete (void* p) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    __libc_free (p);
}
