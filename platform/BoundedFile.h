#pragma once
// Reading a file from outside (bank, program files, presets, settings) with two guarantees: only a
// regular file is read, so a FIFO, a device or a socket put in its place never blocks the read or
// feeds it without end; and no more than a given number of bytes is read, so an oversized file is
// refused whole rather than loaded into memory or cut short and parsed. Any thread; no shared state.
#include <cstddef>
#include <string>

namespace platform
{
struct BoundedRead
{
    enum class Status
    {
        ok,
        missing,    // no such file (a dangling link, a path through a file)
        notRegular, // a folder, FIFO, device or socket
        tooLarge,   // more bytes than the bound
        failed      // open or read failed (permissions, I/O error)
    };
    Status status = Status::missing;
    std::string bytes;  // the whole file when ok
    std::string reason; // when not ok: a short text for a message (no file contents)
};

/** Reads the whole regular file at path (symbolic links followed) when it holds at most maxBytes
    bytes. The file is examined before it is opened and opened without blocking, so a FIFO is
    refused at once; a file that grows past the bound while it is read is refused too. */
BoundedRead readRegularFile (const std::string& path, size_t maxBytes);

struct OpenedFile
{
    int fd = -1; // open for reading (blocking, close-on-exec) when status is ok; the caller closes it
    BoundedRead::Status status = BoundedRead::Status::missing;
    unsigned long long size = 0; // bytes when opened
    std::string reason;          // when not ok, as for BoundedRead
};

/** Opens the regular file at path for reading when it holds at most maxBytes bytes, with the
    checks readRegularFile makes: examined before the open, opened without blocking (so a FIFO that
    took its place meanwhile is refused at once) and examined again through the descriptor. With
    followLinks false a symbolic link at path is refused too. Every reader of a file from outside
    opens it through this function or readRegularFile. */
OpenedFile openRegularFile (const std::string& path, size_t maxBytes, bool followLinks = true);

/** "a FIFO (named pipe)", "a character device", "a folder", ... for a stat mode, for messages. */
std::string describeFileType (unsigned int mode);

/** Whether path names a regular file (symbolic links followed), examined without opening it. */
bool isRegularFile (const std::string& path);

/** "1.5 MB"-style text of a byte count, for messages about a bound. */
std::string describeSize (size_t bytes);
} // namespace platform
