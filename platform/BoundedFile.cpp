/*
 * Turns a path into an open descriptor or a whole buffer of bytes, or into a refusal with a status
 * and a short reason. readRegularFile gets its descriptor from openRegularFile, which checks type
 * and size by path, opens the file, then checks both again on the descriptor. The read loop
 * enforces the bound a last time by counting the bytes that really arrive. The text helpers supply
 * the wording of the reasons.
 */
#include "platform/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
BoundedRead refuse (BoundedRead::Status status, std::string reason)
{
    BoundedRead result;
    result.status = status;
    result.reason = std::move (reason);
    return result;
}

// Must run straight after the failed call, since another system call may overwrite errno. A
// permission error, for instance, becomes failed, so missing keeps its narrow meaning for callers
// that act on it.
BoundedRead refuseWithErrno (const char* step)
{
    // ENOTDIR: a part of the path is a file, so there is no such file either.
    return refuse (errno == ENOENT || errno == ENOTDIR ? BoundedRead::Status::missing
                                                       : BoundedRead::Status::failed,
                   std::string (step) + ": " + std::strerror (errno));
}

std::string tooLargeReason (size_t maxBytes)
{
    return "the file is larger than " + describeSize (maxBytes) + ", the most such a file can be";
}
} // namespace

std::string describeSize (size_t bytes)
{
    char text[32];
    // Uses the largest unit that reaches 1: 1023 gives "1023 bytes", 1024 gives "1 KB" and
    // 16777216 gives "16 MB".
    if (bytes >= 1024 * 1024)
        std::snprintf (text, sizeof text, "%.0f MB", (double)bytes / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::snprintf (text, sizeof text, "%.0f KB", (double)bytes / 1024.0);
    else
        std::snprintf (text, sizeof text, "%zu bytes", bytes);
    return text;
}

std::string describeFileType (unsigned int mode)
{
    // The mask drops the permission bits. The symbolic link case can match only a mode from lstat,
    // because stat reports the link's target.
    switch (mode & S_IFMT)
    {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO (named pipe)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "not a regular file";
    }
}

bool isRegularFile (const std::string& path)
{
    struct stat info
    {
    };
    // A failed stat also gives false, so false does not mean that the name is free.
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

OpenedFile openRegularFile (const std::string& path, size_t maxBytes, bool followLinks)
{
    OpenedFile opened;
    // Common exit for refusals: it leaves fd at -1, which readRegularFile tests, so a refused open
    // leaves the caller nothing to close.
    const auto refuseOpen = [&opened] (BoundedRead::Status status, std::string reason)
    {
        if (opened.fd >= 0)
            ::close (opened.fd);
        opened.fd = -1;
        opened.status = status;
        opened.reason = std::move (reason);
        return std::move (opened);
    };
    const auto refuseErrno = [&] (const char* step)
    {
        // errno is turned into a status and text before refuseOpen closes the descriptor, as close
        // can change errno.
        const auto refused = refuseWithErrno (step);
        return refuseOpen (refused.status, refused.reason);
    };

    // Examined first, so that a device is never opened (opening some has effects of its own).
    struct stat info
    {
    };
    // Without followLinks, lstat reports the link itself, which then fails the regular file test;
    // O_NOFOLLOW covers a link that appears after this check.
    if ((followLinks ? ::stat (path.c_str(), &info) : ::lstat (path.c_str(), &info)) != 0)
        return refuseErrno ("cannot examine the file");
    if (!S_ISREG (info.st_mode))
        return refuseOpen (BoundedRead::Status::notRegular, "it is " + describeFileType (info.st_mode));
    if ((unsigned long long)info.st_size > maxBytes)
        return refuseOpen (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));

    // Without blocking, in case a FIFO took the file's place since: the open returns at once and
    // the check below refuses it.
    opened.fd =
        ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (opened.fd < 0)
        return refuseErrno ("cannot open the file");
    // The name may lead to another file by now, so the checks are repeated on what was really
    // opened.
    if (::fstat (opened.fd, &info) != 0)
        return refuseErrno ("cannot examine the file");
    if (!S_ISREG (info.st_mode))
        return refuseOpen (BoundedRead::Status::notRegular, "it is " + describeFileType (info.st_mode));
    if ((unsigned long long)info.st_size > maxBytes)
        return refuseOpen (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));
    // A regular file never blocks; the flag goes so that the descriptor reads as any other.
    const int flags = ::fcntl (opened.fd, F_GETFL);
    if (flags < 0 || ::fcntl (opened.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuseErrno ("cannot open the file");
    opened.size = (unsigned long long)info.st_size;
    opened.status = BoundedRead::Status::ok;
    return opened;
}

BoundedRead readRegularFile (const std::string& path, size_t maxBytes)
{
    auto opened = openRegularFile (path, maxBytes);
    if (opened.fd < 0)
        return refuse (opened.status, std::move (opened.reason));
    // Closes the descriptor on every way out. A returned reason is built before the destructor
    // runs, so it still sees the errno of the read.
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer{opened.fd};
    const int fd = opened.fd;

    BoundedRead result;
    // One byte more than the bound is asked for, so that a file that grew is noticed.
    result.bytes.resize ((size_t)opened.size + 1);
    size_t got = 0;
    for (;;)
    {
        // A full buffer only shows that the file grew. With maxBytes 150 and 100 bytes at opening,
        // the buffer starts at 101; once full it becomes min(151, 4298) = 151, and filling that
        // too means refusal.
        if (got == result.bytes.size())
        {
            if (got > maxBytes)
                return refuse (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));
            result.bytes.resize (std::min (maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read (fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return refuseWithErrno ("cannot read the file");
        }
        if (n == 0)
            break;
        got += (size_t)n;
    }
    if (got > maxBytes)
        return refuse (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));
    // Cuts off the spare space, at least the one extra byte, so that bytes holds just what was
    // read.
    result.bytes.resize (got);
    result.status = BoundedRead::Status::ok;
    return result;
}
} // namespace platform
