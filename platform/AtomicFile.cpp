#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
bool fail (std::string* error, const char* step)
{
    const int code = errno;
    if (error != nullptr)
        *error = std::string (step) + ": " + std::strerror (code);
    return false;
}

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

bool writeAll (int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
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
} // namespace

std::string resolveSymbolicLinks (const std::string& path)
{
    std::string p = path;
    for (int links = 0; links < 40; ++links)
    {
        struct stat st
        {
        };
        if (::lstat (p.c_str(), &st) != 0 || !S_ISLNK (st.st_mode))
            return p;
        char target[PATH_MAX];
        const ssize_t n = ::readlink (p.c_str(), target, sizeof (target));
        if (n <= 0 || static_cast<size_t> (n) >= sizeof (target))
            return p;
        std::string next (target, static_cast<size_t> (n));
        if (next.front() != '/')
        {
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
        errno = EISDIR;
        return fail (error, "target is not a regular file");
    }

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = temporaryName (path);
        fd = ::open (temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     static_cast<mode_t> (options.newFileMode & 07777));
        if (fd < 0 && errno != EEXIST)
            return fail (error, "create temporary file");
    }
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
