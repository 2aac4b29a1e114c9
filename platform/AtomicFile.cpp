#include "platform/AtomicFile.h"

#include "platform/BoundedFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Saves errno before building any string, since an allocation may change it. Callers call it
// straight after the failing step, or set errno first; the false result lets them report and
// return in one statement.
bool fail (std::string* error, const char* step)
{
    const int code = errno;
    if (error != nullptr)
        *error = std::string (step) + ": " + std::strerror (code);
    return false;
}

// Keeps the folder part, because rename works only within one file system. For "/a/b.txt", process
// 12 and counter 0 the result is "/a/.b.txt.tmp-12-0-" plus hex digits. The pid separates
// processes, the counter separates calls within one, and the clock helps when a pid is reused.
std::string temporaryName (const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind ('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr (0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr (slash + 1);
    const auto ticks =
        static_cast<unsigned long long> (std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf (suffix, sizeof (suffix), ".tmp-%d-%u-%llx", static_cast<int> (::getpid()),
                   counter.fetch_add (1, std::memory_order_relaxed), ticks & 0xffffffffULL);
    return folder + "." + name + suffix;
}

// The new name is an entry in the folder, so the folder needs its own sync for the rename to
// survive a power loss. "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
void syncFolderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr (0, slash));
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd); // best effort: the rename is already done
        ::close (fd);
    }
}
/** When the running process started, in seconds since 1970: its start in clock ticks after boot
    (/proc/self/stat) plus the boot time (/proc/stat); the time of the first call when either
    cannot be read. */
double processStartTime()
{
    // Computed once, even with several threads calling; a fallback value is kept for the rest of
    // the process too.
    static const double start = []
    {
        const double now = (double)std::time (nullptr);
        std::ifstream statFile ("/proc/self/stat");
        std::string line;
        if (!std::getline (statFile, line))
            return now;
        // The command name (field 2) may hold blanks and parentheses: fields are counted after
        // its closing parenthesis, where field 3 begins; the start time is field 22.
        const auto close = line.rfind (')');
        if (close == std::string::npos)
            return now;
        std::istringstream fields (line.substr (close + 1));
        std::string field;
        // Skips fields 3 to 21, so the next extraction takes field 22. A line that ends early
        // makes that extraction fail and selects the fallback.
        for (int n = 3; n < 22 && fields >> field; ++n)
        {
        }
        unsigned long long ticks = 0;
        if (!(fields >> ticks))
            return now;
        std::ifstream stat ("/proc/stat");
        unsigned long long bootTime = 0;
        for (std::string key; stat >> key;)
            if (key == "btime" && (stat >> bootTime))
                break;
        const long ticksPerSecond = ::sysconf (_SC_CLK_TCK);
        if (bootTime == 0 || ticksPerSecond <= 0)
            return now;
        // With a boot time of 1000, 250 ticks and 100 ticks per second this gives 1002.5.
        return (double)bootTime + (double)ticks / (double)ticksPerSecond;
    }();
    return start;
}

/** The writer's process id in ".<name>.tmp-<pid>-<n>-<hex>", or -1 when name is not of that form. */
long atomicTemporaryWriter (const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return -1;
    // The last marker is taken, so a target whose own name contains ".tmp-" still parses. A
    // position below 2 would mean an empty target name: in ".a.tmp-1-0-f" the marker is at 2.
    const auto tmp = name.rfind (".tmp-");
    if (tmp == std::string::npos || tmp < 2)
        return -1;
    const char* p = name.c_str() + tmp + 5;
    // Moves the shared p over a run of digits and tells whether there was at least one, so the
    // condition below walks the suffix from left to right.
    const auto digits = [&p] (bool hex)
    {
        const char* first = p;
        while (std::isdigit ((unsigned char)*p) || (hex && std::isxdigit ((unsigned char)*p)))
            ++p;
        return p > first;
    };
    const char* pidText = p;
    // A terminator met too early fails its comparison and ends the chain, so nothing behind it is
    // read.
    if (!digits (false) || *p++ != '-' || !digits (false) || *p++ != '-' || !digits (true) || *p != 0)
        return -1;
    return std::strtol (pidText, nullptr, 10);
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but may
// not be signalled. The own pid counts as not running, because a file older than this process that
// carries it came from an earlier process with the same number.
bool processIsRunning (long pid)
{
    return pid > 0 && pid != (long)::getpid() && (::kill ((pid_t)pid, 0) == 0 || errno == EPERM);
}
} // namespace

int createTemporaryBeside (const std::string& path, unsigned int mode, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temp = temporaryName (path);
        const int fd = ::open (temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                               static_cast<mode_t> (mode & 07777));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll (int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers
        // the other 6.
        const ssize_t n = ::write (fd, p, left);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t> (n);
    }
    return true;
}

int removeStaleTemporaryFiles (const std::string& folder)
{
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return 0;
    // A margin for file systems whose times are coarser than the clock.
    const double before = processStartTime() - 2.0;
    int removed = 0;
    while (const dirent* entry = ::readdir (dir))
    {
        const std::string name = entry->d_name;
        const long writer = atomicTemporaryWriter (name);
        if (writer < 0)
            continue;
        const std::string path = folder + "/" + name;
        struct stat info
        {
        };
        if (::lstat (path.c_str(), &info) != 0 || !S_ISREG (info.st_mode))
            continue;
        const double changed = (double)info.st_mtim.tv_sec + (double)info.st_mtim.tv_nsec * 1e-9;
        if (changed >= before || processIsRunning (writer))
            continue;
        if (::unlink (path.c_str()) == 0)
            ++removed;
    }
    ::closedir (dir);
    return removed;
}

std::string resolveSymbolicLinks (const std::string& path)
{
    std::string p = path;
    for (int links = 0; links < 40; ++links)
    {
        struct stat st
        {
        };
        // A path that does not exist ends the walk here as well, which is how a dangling link
        // yields the name to create.
        if (::lstat (p.c_str(), &st) != 0 || !S_ISLNK (st.st_mode))
            return p;
        char target[PATH_MAX];
        const ssize_t n = ::readlink (p.c_str(), target, sizeof (target));
        // readlink adds no terminator and cuts long targets silently, so a completely filled
        // buffer is not trusted as a whole target.
        if (n <= 0 || static_cast<size_t> (n) >= sizeof (target))
            return p;
        std::string next (target, static_cast<size_t> (n));
        if (next.front() != '/')
        {
            // From "/a/link" with target "b/c" the next path is "/a/b/c".
            const auto slash = p.rfind ('/');
            next = (slash == std::string::npos ? std::string() : p.substr (0, slash + 1)) + next;
        }
        p = std::move (next);
    }
    return {};
}

bool writeFileAtomically (const std::string& linkOrPath, std::string_view bytes, std::string* error,
                          AtomicWriteOptions options)
{
    if (linkOrPath.empty() || linkOrPath.back() == '/')
    {
        errno = EINVAL;
        return fail (error, "invalid path");
    }
    // The temporary file goes next to the file a link points to, and replaces that file: renaming
    // it over the link would replace the link with a file of its own.
    const std::string path = resolveSymbolicLinks (linkOrPath);
    if (path.empty())
    {
        errno = ELOOP;
        return fail (error, "resolve symbolic links");
    }

    struct stat existing
    {
    };
    const bool hasExisting = ::stat (path.c_str(), &existing) == 0;
    if (hasExisting && !S_ISREG (existing.st_mode))
    {
        // Never written through nor replaced: a device or FIFO is no file of ours.
        if (error != nullptr)
            *error = "the file's place is taken by " + describeFileType (existing.st_mode) +
                     ", not a regular file";
        errno = EISDIR;
        return false;
    }

    std::string temp;
    const int fd = createTemporaryBeside (path, options.newFileMode, temp);
    if (fd < 0)
        return fail (error, "create temporary file");

    const auto abandon = [&] (const char* step)
    {
        const int code = errno;
        ::close (fd);
        ::unlink (temp.c_str());
        errno = code;
        return fail (error, step);
    };

    if (hasExisting && ::fchmod (fd, existing.st_mode & 07777) != 0)
        return abandon ("keep file mode");
    if (!writeAll (fd, bytes))
        return abandon ("write");
    if (::fsync (fd) != 0)
        return abandon ("flush to disk");
    if (::close (fd) != 0)
    {
        const int code = errno;
        ::unlink (temp.c_str());
        errno = code;
        return fail (error, "close");
    }
    if (::rename (temp.c_str(), path.c_str()) != 0)
    {
        const int code = errno;
        ::unlink (temp.c_str());
        errno = code;
        return fail (error, "replace file");
    }
    syncFolderOf (path);
    return true;
}
} // namespace platform
