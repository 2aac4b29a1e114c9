/*
 * Builds and creates paths, opens files for reading, and passes short texts between threads. The
 * path helpers check the full length before they write to the caller's buffer, so a result that
 * does not fit leaves it untouched. The wave status text is one shared buffer, written and copied
 * under a single mutex. Problem reports go through a set of texts already told, then to the
 * console and to the reporter if one is set.
 */
#include "engine/EnginePaths.h"

#include "engine/WaveBank.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

size_t getAppDataPath (char* out, const char* name)
{
    if (out == nullptr)
        return 0;
    std::string path = platform::appDataFolder();
    if (path.empty())
        return 0;
    if (name != nullptr)
        path.append ("/").append (name);
    // size() leaves out the terminator, so 259 characters is the longest path that fits the
    // 260-byte buffer.
    if (path.size() >= maxPathLength)
        return 0;
    std::memcpy (out, path.c_str(), path.size() + 1);
    return path.size();
}

size_t appendPathComponent (char* path, const char* name)
{
    if (path == nullptr || name == nullptr || path[0] == '\0')
        return 0;
    const size_t length = std::strlen (path);
    const bool needsSlash = path[length - 1] != '/';
    // "/a" plus "b" gives 2 + 1 + 1 = 4; "/a/" plus "b" gives 3 + 0 + 1 = 4.
    const size_t total = length + (needsSlash ? 1 : 0) + std::strlen (name);
    if (total >= maxPathLength)
        return 0;
    if (needsSlash)
        path[length] = '/';
    std::strcpy (path + length + (needsSlash ? 1 : 0), name);
    return total;
}

void createDirectories (const char* path)
{
    if (path == nullptr)
        return;
    const size_t length = strnlen (path, maxPathLength);
    if (length == 0 || length >= maxPathLength)
        return;
    char prefix[maxPathLength];
    for (size_t i = 0; i < length; ++i)
    {
        prefix[i] = path[i];
        // The leading '/' is skipped since the root exists. For "/a/b" the calls are "/a/", then
        // "/a/b" after the loop. The terminator set here is overwritten by the next character.
        if (path[i] == '/' && i > 0)
        {
            prefix[i + 1] = '\0';
            ::mkdir (prefix, 0755);
        }
    }
    prefix[length] = '\0';
    ::mkdir (prefix, 0755);
}

FILE* openFileUtf8 (const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    if (strnlen (path, maxPathLength) >= maxPathLength || strnlen (mode, 16) >= 16)
        return nullptr;
    if (mode[0] != 'r' || std::strchr (mode, '+') != nullptr)
        return nullptr; // the engine writes through the atomic writer only
    // Checked before it is opened: a FIFO, device or socket at the name is never opened (the read
    // would block the loading thread for good) and nothing larger than any file of ours is read.
    auto opened = platform::openRegularFile (path, maxReadFileBytes);
    if (opened.fd < 0)
        return nullptr;
    FILE* f = ::fdopen (opened.fd, mode);
    // On success the FILE owns the descriptor and fclose closes it; after a failed fdopen it is
    // still ours to close.
    if (f == nullptr)
        ::close (opened.fd);
    return f;
}

int formatText (char* buffer, size_t size, const char* format, ...)
{
    if (buffer == nullptr || size == 0 || format == nullptr)
        return -1;
    va_list args;
    va_start (args, format);
    const int n = std::vsnprintf (buffer, size, format, args);
    va_end (args);
    // vsnprintf returns the length the whole text needs, so n equal to size already means the last
    // character was cut.
    return (n < 0 || (size_t)n >= size) ? -1 : n;
}

namespace
{
std::mutex& waveStatusMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

const char* setWaveStatusText (const char* text)
{
    char* status = WaveBank::waveStatusText;
    // Stopping at statusTextSize - 1 leaves room for the terminator; null text gives n = 0 and
    // clears the status.
    size_t n = text != nullptr ? strnlen (text, WaveBank::statusTextSize - 1) : 0;
    const std::lock_guard<std::mutex> lock (waveStatusMutex());
    std::memcpy (status, text != nullptr ? text : "", n);
    status[n] = '\0';
    return status;
}

size_t copyWaveStatusText (char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return 0;
    const std::lock_guard<std::mutex> lock (waveStatusMutex());
    const size_t n =
        strnlen (WaveBank::waveStatusText, std::min (size - 1, (size_t)WaveBank::statusTextSize - 1));
    std::memcpy (out, WaveBank::waveStatusText, n);
    out[n] = '\0';
    return n;
}

int compareTextNoCase (const char* a, const char* b)
{
    return ::strcasecmp (a, b);
}

namespace
{
std::atomic<FileProblemReporter> fileProblemReporter{nullptr};
}

void setFileProblemReporter (FileProblemReporter reporter)
{
    fileProblemReporter.store (reporter, std::memory_order_release);
}

void reportFileProblem (const char* text)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        // The lock covers only the set, so a reporter that calls back into this function does not
        // deadlock.
        const std::lock_guard<std::mutex> lock (mutex);
        if (!told.insert (text).second)
            return;
    }
    std::printf ("ZEL: %s\n", text);
    if (auto* reporter = fileProblemReporter.load (std::memory_order_acquire))
        reporter (text);
}
