#include "platform/KeptAside.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/SafeXml.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
bool standsThere (const juce::File& file)
{
    struct stat st
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &st) == 0;
}

juce::File fileOf (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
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

PathStanding examinePath (const std::string& path)
{
    PathStanding found;
    struct stat own
    {
    };
    if (::lstat (path.c_str(), &own) != 0)
        return found; // nothing there (or not reachable: a write fails on its own)
    found.real = resolveSymbolicLinks (path);
    const bool throughLink = S_ISLNK (own.st_mode);
    if (found.real.empty())
    {
        found.kind = PathStanding::Kind::other;
        found.what = "a loop of symbolic links";
        return found;
    }
    struct stat target
    {
    };
    if (::lstat (found.real.c_str(), &target) != 0)
    {
        found.real.clear(); // a dangling link: a write makes the file it names
        return found;
    }
    if (S_ISREG (target.st_mode))
        found.kind = PathStanding::Kind::regular;
    else if (S_ISDIR (target.st_mode) && !throughLink)
        found.kind = PathStanding::Kind::folder;
    else
        found.kind = PathStanding::Kind::other;
    found.what = (throughLink ? "a link to " : "") + describeFileType (target.st_mode);
    return found;
}

bool mayReplace (const std::string& path, std::string* why)
{
    const auto found = examinePath (path);
    if (found.kind == PathStanding::Kind::nothing || found.kind == PathStanding::Kind::regular)
        return true;
    if (why != nullptr)
        *why = path + " is " + found.what + ", not a regular file";
    return false;
}

juce::File moveAside (const juce::File& file, const juce::String& reason, juce::String* why)
{
    const auto found = examinePath (file.getFullPathName().toStdString());
    if (found.kind == PathStanding::Kind::nothing)
        return {};
    if (found.kind == PathStanding::Kind::other)
    {
        // Not ours to move: a device renamed here would be gone for the whole system.
        if (why != nullptr)
            *why = juce::String::fromUTF8 (found.what.c_str());
        errno = EPERM;
        return {};
    }
    const auto real = fileOf (found.real);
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

juce::File copyAside (const juce::File& file, const juce::String& reason, size_t maxBytes)
{
    const auto found = examinePath (file.getFullPathName().toStdString());
    if (found.kind != PathStanding::Kind::regular)
        return {};
    const auto read = readRegularFile (found.real, maxBytes);
    if (read.status != BoundedRead::Status::ok)
        return {};
    return placeAside (fileOf (found.real), reason,
                       [&read] (const juce::File& to)
                       {
                           const int fd = ::open (to.getFullPathName().toRawUTF8(),
                                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                           if (fd < 0)
                               return false;
                           bool ok = writeAll (fd, read.bytes) && ::fsync (fd) == 0;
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

bool isReadablePropertyFile (const juce::File& file, juce::StringRef rootTag)
{
    if (examinePath (file.getFullPathName().toStdString()).kind == PathStanding::Kind::nothing)
        return true; // a dangling link, or nothing at all: a new file will be made there
    // Only a regular file within the settings bound is read: a FIFO in its place would block.
    const auto read = readOutsideFile (file, settingsXmlLimits);
    if (!read.ok || read.bytes.empty())
        return false;
    const auto* data = read.bytes.data();
    if (!isValidUtf8 (data, read.bytes.size()))
        return false;
    const auto root = parseOutsideXml (juce::String::fromUTF8 (data, static_cast<int> (read.bytes.size())),
                                       settingsXmlLimits);
    return root != nullptr && root->hasTagName (rootTag);
}

KeepAsideOutcome keepAsideIfUnreadable (const juce::File& file, juce::StringRef rootTag)
{
    KeepAsideOutcome outcome;
    if (file == juce::File() || isReadablePropertyFile (file, rootTag))
        return outcome;
    outcome.damaged = true;
    outcome.keptAs = moveAside (file, "unreadable", &outcome.inTheWay);
    return outcome;
}
} // namespace platform
