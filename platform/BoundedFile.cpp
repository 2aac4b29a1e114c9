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
    if (bytes >= 1024 * 1024)
        std::snprintf (text, sizeof text, "%.0f MB", (double)bytes / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::snprintf (text, sizeof text, "%.0f KB", (double)bytes / 1024.0);
    else
        std::snprintf (text, sizeof text, "%zu bytes", bytes);
    return text;
}

bool isRegularFile (const std::string& path)
{
    struct stat info
    {
    };
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

BoundedRead readRegularFile (const std::string& path, size_t maxBytes)
{
    // Examined first, so that a device is never opened (opening some has effects of its own).
    struct stat info
    {
    };
    if (::stat (path.c_str(), &info) != 0)
        return refuseWithErrno ("cannot examine the file");
    if (!S_ISREG (info.st_mode))
        return refuse (BoundedRead::Status::notRegular, "it is not a regular file");
    if ((unsigned long long)info.st_size > maxBytes)
        return refuse (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));

    // Without blocking, in case a FIFO took the file's place since: the open returns at once and
    // the check below refuses it.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuseWithErrno ("cannot open the file");
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer{fd};

    if (::fstat (fd, &info) != 0)
        return refuseWithErrno ("cannot examine the file");
    if (!S_ISREG (info.st_mode))
        return refuse (BoundedRead::Status::notRegular, "it is not a regular file");
    if ((unsigned long long)info.st_size > maxBytes)
        return refuse (BoundedRead::Status::tooLarge, tooLargeReason (maxBytes));

    BoundedRead result;
    // One byte more than the bound is asked for, so that a file that grew is noticed.
    result.bytes.resize ((size_t)info.st_size + 1);
    size_t got = 0;
    for (;;)
    {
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
    result.bytes.resize (got);
    result.status = BoundedRead::Status::ok;
    return result;
}
} // namespace platform
