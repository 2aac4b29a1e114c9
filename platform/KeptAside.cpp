#include "platform/KeptAside.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
juce::File resolved (const juce::File& file)
{
    const auto path = resolveSymbolicLinks (file.getFullPathName().toStdString());
    return path.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (path.c_str()));
}

bool standsThere (const juce::File& file)
{
    struct stat st
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &st) == 0;
}

/** Calls place (name) with free names in turn until it succeeds or answers that the name is taken
    no more; returns the name it succeeded with. */
template <typename Place>
juce::File placeAside (const juce::File& real, const juce::String& reason, Place place)
{
    const juce::String base =
        real.getFileName() + "." + reason + "-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    for (int n = 1; n < 1000; ++n)
    {
        const auto candidate = real.getSiblingFile (n == 1 ? base : base + "-" + juce::String (n));
        if (standsThere (candidate))
            continue;
        errno = 0;
        if (place (candidate))
            return candidate;
        if (errno != EEXIST && errno != ENOTEMPTY)
            return {};
    }
    return {};
}
} // namespace

juce::File moveAside (const juce::File& file, const juce::String& reason)
{
    const auto real = resolved (file);
    if (real == juce::File() || !standsThere (real))
        return {};
    return placeAside (real, reason,
                       [&real] (const juce::File& to)
                       {
                           // Never over a name that appeared meanwhile.
                           if (::renameat2 (AT_FDCWD, real.getFullPathName().toRawUTF8(), AT_FDCWD,
                                            to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
                               return true;
                           if (errno != EINVAL && errno != ENOSYS)
                               return false;
                           // A file system without that flag: the name was free a moment ago.
                           return std::rename (real.getFullPathName().toRawUTF8(),
                                               to.getFullPathName().toRawUTF8()) == 0;
                       });
}

juce::File copyAside (const juce::File& file, const juce::String& reason)
{
    const auto real = resolved (file);
    juce::MemoryBlock bytes;
    if (real == juce::File() || !real.existsAsFile() || !real.loadFileAsData (bytes))
        return {};
    return placeAside (real, reason,
                       [&bytes] (const juce::File& to)
                       {
                           const int fd = ::open (to.getFullPathName().toRawUTF8(),
                                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                           if (fd < 0)
                               return false;
                           bool ok =
                               writeAll (fd, std::string_view (static_cast<const char*> (bytes.getData()),
                                                               bytes.getSize())) &&
                               ::fsync (fd) == 0;
                           if (::close (fd) != 0)
                               ok = false;
                           if (!ok)
                           {
                               ::unlink (to.getFullPathName().toRawUTF8());
                               errno = EIO; // not "taken": no other name is tried
                           }
                           return ok;
                       });
}
} // namespace platform
