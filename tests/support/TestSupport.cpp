/*
 * Gives tests their folders, a pumped message loop, and scoped changes to standard streams and
 * environment variables. The folders derive from HOME and XDG_CONFIG_HOME, so both must be set
 * before the folder functions are called. OutputCapture and ScopedEnvironment change state of the
 * whole process and put it back when they end, so overlapping instances must end in reverse order.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zeltest
{
bool makeSocketFile (const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // bind creates the file and close does not remove it. A path that already exists makes bind
    // fail.
    const bool bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    ::close (fd);
    return bound;
}

juce::File testHome()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
}

juce::File configHome()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_CONFIG_HOME")));
}

juce::File freshFolder (const juce::String& relativePath)
{
    auto dir = testHome().getChildFile (relativePath);
    dir.deleteRecursively();
    dir.createDirectory();
    return dir;
}

bool linkSharedWaveCache()
{
    const char* shared = std::getenv ("ZEL_SHARED_CACHE");
    if (shared == nullptr || ! juce::File (shared).existsAsFile())
        return false;
    auto dir = configHome().getChildFile ("ZEL");
    dir.createDirectory();
    // The cache's checksum file beside it, so the cache is trusted as it is.
    const auto sum = juce::File (shared).getSiblingFile ("wavecache.sum");
    const auto sumTarget = dir.getChildFile ("wavecache.sum");
    if (sum.existsAsFile() && ! sumTarget.exists())
        ::symlink (sum.getFullPathName().toRawUTF8(), sumTarget.getFullPathName().toRawUTF8());
    auto target = dir.getChildFile ("wavecache.dat");
    // A cache already in place counts as success, so repeated calls are fine.
    if (target.exists())
        return true;
    return ::symlink (shared, target.getFullPathName().toRawUTF8()) == 0;
}

bool runUntil (const std::function<bool()>& pred, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! pred())
    {
        // The last check after the deadline counts a condition that came true during the final 5
        // ms slice.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return pred();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

juce::File snapshotDir()
{
    const char* dir = std::getenv ("ZEL_SNAPSHOT_DIR");
    juce::File f = dir != nullptr ? juce::File (dir) : testHome().getChildFile ("ui-snapshots");
    f.createDirectory();
    return f;
}

OutputCapture::OutputCapture (int streamFd) : fd (streamFd)
{
    // Text still buffered from before the capture must reach the real stream first, or it would
    // land in the temporary file.
    std::fflush (nullptr);
    char name[] = "/tmp/zel-output-XXXXXX";
    tmpFd = ::mkstemp (name);
    if (tmpFd < 0)
        return;
    ::unlink (name);
    // This duplicate is the only way back to the original stream, so it is taken before dup2
    // replaces fd.
    savedFd = ::dup (fd);
    ::dup2 (tmpFd, fd);
    active = true;
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::finish()
{
    // A second call returns an empty string, which lets the destructor call finish after a test
    // already has.
    if (! active)
        return {};
    // Pushes buffered text into the temporary file while fd still points there.
    std::fflush (nullptr);
    ::dup2 (savedFd, fd);
    ::close (savedFd);
    active = false;
    std::string out;
    ::lseek (tmpFd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read (tmpFd, buf, sizeof buf)) > 0;)
        out.append (buf, (size_t) n);
    ::close (tmpFd);
    return out;
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const char* value) : name (variable)
{
    const char* old = std::getenv (variable);
    // Kept apart from the value, so that a variable set to an empty string is restored as such and
    // not unset.
    wasSet = old != nullptr;
    previous = wasSet ? old : "";
    if (value != nullptr)
        ::setenv (variable, value, 1);
    else
        ::unsetenv (variable);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (wasSet)
        ::setenv (name.c_str(), previous.c_str(), 1);
    else
        ::unsetenv (name.c_str());
}
} // namespace zeltest
