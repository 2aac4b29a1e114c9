/*
 * Defines the blocking lock calls in the executable itself, so that calls bound to these names are
 * counted and then passed on to the next definition that dlsym finds. A per-thread depth, raised
 * while a LockCounter is active, decides whether a call counts. The total is shared by the whole
 * process, and a counter's result is the difference between two readings of it.
 */
#include "CountingLocks.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
std::atomic<long> lockCalls{0};
// A depth rather than a flag lets counters nest: stopping the inner one takes it from 2 to 1 and
// the outer still counts.
thread_local int countingDepth = 0; // > 0 while a LockCounter of this thread is active

inline void noteLock() noexcept
{
    if (countingDepth > 0)
        lockCalls.fetch_add (1, std::memory_order_relaxed);
}

/** The next definition of name after this executable's (the C library's), looked up once. */
template <typename Fn> Fn next (std::atomic<Fn>& cache, const char* name) noexcept
{
    // Threads racing here at worst repeat the lookup and store the same pointer. A mutex would
    // re-enter these replacements.
    Fn fn = cache.load (std::memory_order_acquire);
    if (fn == nullptr)
    {
        fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
        cache.store (fn, std::memory_order_release);
    }
    return fn;
}

using MutexLock = int (*) (pthread_mutex_t*);
using RwLock = int (*) (pthread_rwlock_t*);
using TimedLock = int (*) (pthread_mutex_t*, const struct timespec*);
using SpinLock = int (*) (pthread_spinlock_t*);
using SemWait = int (*) (sem_t*);
using SemTimedWait = int (*) (sem_t*, const struct timespec*);
std::atomic<MutexLock> realMutexLock{nullptr};
std::atomic<RwLock> realReadLock{nullptr}, realWriteLock{nullptr};
std::atomic<TimedLock> realTimedLock{nullptr};
std::atomic<SpinLock> realSpinLock{nullptr};
std::atomic<SemWait> realSemWait{nullptr};
std::atomic<SemTimedWait> realSemTimedWait{nullptr};
} // namespace

namespace zeltest
{
LockCounter::LockCounter() noexcept : startCount (lockCalls.load())
{
    ++countingDepth;
}

LockCounter::~LockCounter()
{
    stop();
}

long LockCounter::stop() noexcept
{
    // Negative means still counting, so the destructor after an explicit stop() does not lower the
    // depth twice. The depth is thread-local: stop on the constructing thread.
    if (stoppedCount < 0)
    {
        stoppedCount = lockCalls.load() - startCount;
        --countingDepth;
    }
    return stoppedCount;
}
} // namespace zeltest

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        noteLock();
        return next (realMutexLock, "pthread_mutex_lock") (m);
    }
    int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
    {
        noteLock();
        return next (realTimedLock, "pthread_mutex_timedlock") (m, t);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        noteLock();
        return next (realReadLock, "pthread_rwlock_rdlock") (l);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        noteLock();
        return next (realWriteLock, "pthread_rwlock_wrlock") (l);
    }
    int pthread_spin_lock (pthread_spinlock_t* l)
    {
        noteLock();
        return next (realSpinLock, "pthread_spin_lock") (l);
    }
    int sem_wait (sem_t* s)
    {
        noteLock();
        return next (realSemWait, "sem_wait") (s);
    }
    int sem_timedwait (sem_t* s, const struct timespec* t)
    {
        // Counted before the wait, so one that times out counts too.
        noteLock();
        return next (realSemTimedWait, "sem_timedwait") (s, t);
    }
}
