// The bank's region, the mapped cache and the lease watcher (see WaveBankStorage.h).
#include "engine/WaveBankStorage.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace wavebank
{
namespace
{
constexpr size_t pageBytes = 4096;
constexpr size_t hugePage = size_t (2) << 20;
// The copy of a broken lease's 200 MB takes a fraction of a second; a lease-break time shorter
// than this leaves too little room for it on a loaded machine, and the file is not mapped.
constexpr long shortestLeaseBreakSeconds = 5;
constexpr int leaseSignal = SIGIO;

size_t roundUp (size_t bytes, size_t to) noexcept
{
    return (bytes + to - 1) / to * to;
}

/** Anonymous read-write memory of length bytes at a huge-page boundary (so the kernel can back it
    with huge pages, and mremap moves them whole); nullptr when there is none. */
unsigned char* mapAnonymous (size_t length) noexcept
{
    void* raw = ::mmap (nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<unsigned char*> (raw);
    auto* aligned = reinterpret_cast<unsigned char*> (roundUp (reinterpret_cast<uintptr_t> (start), hugePage));
    if (aligned > start)
        ::munmap (start, (size_t)(aligned - start));
    unsigned char* end = start + length + hugePage;
    if (end > aligned + length)
        ::munmap (aligned + length, (size_t)(end - (aligned + length)));
    ::madvise (aligned, length, MADV_HUGEPAGE);
    return aligned;
}

/** File systems on which every writer goes through this kernel (so a lease sees it) and that
    grant leases. Network, FUSE and layered file systems are left out: a write on another machine,
    by a FUSE server or through an overlay's lower layer would not break the lease. */
bool guardsItsFiles (long type) noexcept
{
    switch ((unsigned long)type)
    {
        case EXT4_SUPER_MAGIC: // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

bool leaseBreakTimeIsLongEnough() noexcept
{
    FILE* f = std::fopen ("/proc/sys/fs/lease-break-time", "re");
    if (f == nullptr)
        return false;
    long seconds = 0;
    const bool read = std::fscanf (f, "%ld", &seconds) == 1;
    std::fclose (f);
    return read && seconds >= shortestLeaseBreakSeconds;
}

void giveUpLease (int fd) noexcept
{
    ::fcntl (fd, F_SETLEASE, F_UNLCK);
    ::close (fd);
}

/** The region and the lease that guards it while it is the mapped cache. */
struct Storage
{
    std::mutex mutex;
    unsigned char* base = nullptr;
    size_t length = 0;
    int leaseFd = -1; // -1: the region is private memory
};

Storage& storage()
{
    static Storage s;
    return s;
}

/** Turns the mapped region into private memory at the same addresses and gives the lease up.
    The caller holds the storage mutex. */
void unshareLocked (Storage& s) noexcept
{
    if (s.leaseFd < 0)
        return;
    bool moved = false;
    if (unsigned char* copy = mapAnonymous (s.length))
    {
        std::memcpy (copy, s.base, s.length);
        moved = ::mremap (copy, s.length, s.length, MREMAP_MAYMOVE | MREMAP_FIXED, s.base) != MAP_FAILED;
        if (!moved)
            ::munmap (copy, s.length);
    }
    // Without memory for the copy the bank falls silent rather than leaving the file's pages
    // under the render.
    if (!moved)
        ::mmap (s.base, s.length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    giveUpLease (s.leaseFd);
    s.leaseFd = -1;
    std::fprintf (stderr, "ZEL: the wave cache is being changed; the tables are kept in private memory\n");
}

/** The thread that lease breaks are signalled to. It runs from the first mapping until the bank
    is released (never longer: a plug-in's code may be unloaded after its last instance). */
class LeaseWatcher
{
public:
    // At exit (or when the library is unloaded) with a bank still held, the thread is stopped.
    ~LeaseWatcher() { stop(); }

    /** The watcher's thread id, starting it if needed; 0 when it cannot run. */
    pid_t ensureRunning() noexcept
    {
        if (thread.joinable())
            return tid;
        wakeFd = ::eventfd (0, EFD_CLOEXEC);
        if (wakeFd < 0)
            return 0;
        // The thread starts with every signal blocked, so the lease's signal stays pending for
        // its signalfd and never reaches a handler or the default action.
        sigset_t all, previous;
        sigfillset (&all);
        ::pthread_sigmask (SIG_SETMASK, &all, &previous);
        started = false;
        try
        {
            thread = std::thread ([this] { run(); });
        }
        catch (const std::system_error&)
        {
        }
        ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        if (!thread.joinable())
        {
            ::close (wakeFd);
            wakeFd = -1;
            return 0;
        }
        std::unique_lock<std::mutex> lock (startMutex);
        startCondition.wait (lock, [this] { return started; });
        if (tid == 0)
            stop();
        return tid;
    }

    void stop() noexcept
    {
        if (thread.joinable())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write (wakeFd, &one, sizeof one);
            thread.join();
        }
        if (wakeFd >= 0)
            ::close (wakeFd);
        wakeFd = -1;
        tid = 0;
    }

private:
    void run() noexcept
    {
        sigset_t mask;
        sigemptyset (&mask);
        sigaddset (&mask, leaseSignal);
        const int signalFd = ::signalfd (-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
        {
            const std::lock_guard<std::mutex> lock (startMutex);
            tid = signalFd >= 0 ? (pid_t)::syscall (SYS_gettid) : 0;
            started = true;
        }
        startCondition.notify_all();
        if (signalFd < 0)
            return;
        for (;;)
        {
            pollfd fds[2] = {{signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll (fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents != 0)
                break;
            signalfd_siginfo info;
            while (::read (signalFd, &info, sizeof info) == (ssize_t)sizeof info)
            {
            }
            // The signal only wakes the watcher; whether the lease is being broken is asked of the
            // kernel (a breaking lease reports the type it is being broken to).
            Storage& s = storage();
            const std::lock_guard<std::mutex> lock (s.mutex);
            if (s.leaseFd >= 0 && ::fcntl (s.leaseFd, F_GETLEASE) != F_RDLCK)
                unshareLocked (s);
        }
        ::close (signalFd);
    }

    std::thread thread;
    int wakeFd = -1;
    pid_t tid = 0;
    std::mutex startMutex;
    std::condition_variable startCondition;
    bool started = false;
};

LeaseWatcher& watcher()
{
    static LeaseWatcher w;
    return w;
}
} // namespace

float* allocateStorage (size_t sampleBytes) noexcept
{
    releaseStorage();
    const size_t length = roundUp (cacheHeaderBytes + sampleBytes, pageBytes);
    unsigned char* base = mapAnonymous (length); // zero-filled, and untouched until written
    if (base == nullptr)
        return nullptr;
    Storage& s = storage();
    const std::lock_guard<std::mutex> lock (s.mutex);
    s.base = base;
    s.length = length;
    return reinterpret_cast<float*> (base + cacheHeaderBytes);
}

void releaseStorage() noexcept
{
    watcher().stop();
    Storage& s = storage();
    const std::lock_guard<std::mutex> lock (s.mutex);
    if (s.base != nullptr)
        ::munmap (s.base, s.length);
    if (s.leaseFd >= 0)
        giveUpLease (s.leaseFd);
    s.leaseFd = -1;
    s.base = nullptr;
    s.length = 0;
}

MappedCache MappedCache::map (int fd, size_t fileBytes) noexcept
{
    MappedCache m;
    Storage& s = storage();
    std::unique_lock<std::mutex> lock (s.mutex);
    struct stat st
    {
    };
    struct statfs fs
    {
    };
    if (s.base == nullptr || s.length != roundUp (fileBytes, pageBytes) || ::fstat (fd, &st) != 0
        || !S_ISREG (st.st_mode) || st.st_uid != ::geteuid() || (uint64_t)st.st_size != fileBytes
        || ::fstatfs (fd, &fs) != 0 || !guardsItsFiles ((long)fs.f_type) || !leaseBreakTimeIsLongEnough())
        return m;
    const pid_t owner = watcher().ensureRunning();
    if (owner == 0)
        return m;
    const int own = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return m;
    // The signal goes to the watcher's thread alone: the owner is set before the lease (which
    // sets the process as the owner only when there is none), and checked after it.
    const f_owner_ex target{F_OWNER_TID, owner};
    f_owner_ex got{};
    if (::fcntl (own, F_SETOWN_EX, &target) != 0 || ::fcntl (own, F_SETSIG, leaseSignal) != 0
        || ::fcntl (own, F_SETLEASE, F_RDLCK) != 0)
    {
        ::close (own);
        return m;
    }
    // A truncation before the lease was granted is seen here; every later one breaks the lease.
    if (::fcntl (own, F_GETOWN_EX, &got) != 0 || got.type != F_OWNER_TID || got.pid != owner
        || ::fstat (own, &st) != 0 || (uint64_t)st.st_size != fileBytes)
    {
        giveUpLease (own);
        return m;
    }
    void* bytes = ::mmap (nullptr, s.length, PROT_READ, MAP_SHARED, own, 0);
    if (bytes == MAP_FAILED)
    {
        giveUpLease (own);
        return m;
    }
    ::madvise (bytes, s.length, MADV_WILLNEED);
    m.lock = std::move (lock);
    m.fd = own;
    m.bytes = static_cast<unsigned char*> (bytes);
    m.length = s.length;
    return m;
}

MappedCache::MappedCache (MappedCache&& other) noexcept
    : lock (std::move (other.lock)), fd (other.fd), bytes (other.bytes), length (other.length)
{
    other.fd = -1;
    other.bytes = nullptr;
    other.length = 0;
}

MappedCache::~MappedCache()
{
    if (bytes != nullptr)
        ::munmap (bytes, length);
    if (fd >= 0)
        giveUpLease (fd);
}

bool MappedCache::adopt() noexcept
{
    Storage& s = storage();
    if (bytes == nullptr || !lock.owns_lock() || s.base == nullptr || s.length != length)
        return false;
    if (::mremap (bytes, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, s.base) == MAP_FAILED)
        return false;
    // The mapping that an earlier lease guarded is gone with the move.
    if (s.leaseFd >= 0)
        giveUpLease (s.leaseFd);
    s.leaseFd = fd;
    fd = -1;
    bytes = nullptr;
    lock.unlock();
    return true;
}
} // namespace wavebank
