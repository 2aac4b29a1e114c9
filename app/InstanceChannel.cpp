#include "app/InstanceChannel.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
bool isPrivateFolderOfOurs (const juce::File& folder)
{
    struct stat st
    {
    };
    if (::lstat (folder.getFullPathName().toRawUTF8(), &st) != 0)
        return false;
    return S_ISDIR (st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool fillAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof (address.sun_path))
        return false; // a path that does not fit is refused, never truncated
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void closeFd (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

/** Waits for fd to become readable (or writable) until the deadline; false on timeout or error. */
bool waitFor (int fd, short events, juce::uint32 deadline)
{
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll (&p, 1, (int)(deadline - now));
        if (r > 0)
            return (p.revents & (events | POLLHUP)) != 0;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool readExactly (int fd, void* buffer, size_t size, juce::uint32 deadline)
{
    auto* bytes = static_cast<char*> (buffer);
    while (size > 0)
    {
        if (!waitFor (fd, POLLIN, deadline))
            return false;
        const auto n = ::recv (fd, bytes, size, 0);
        if (n > 0)
        {
            bytes += n;
            size -= (size_t)n;
        }
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

/** Well-formed UTF-8 without NUL: no overlong forms, no surrogates, nothing above U+10FFFF. */
bool isWellFormedText (const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const unsigned char b = bytes[i];
        if (b == 0)
            return false;
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t code, minimum;
        if ((b & 0xe0) == 0xc0)
            extra = 1, code = b & 0x1fu, minimum = 0x80;
        else if ((b & 0xf0) == 0xe0)
            extra = 2, code = b & 0x0fu, minimum = 0x800;
        else if ((b & 0xf8) == 0xf0)
            extra = 3, code = b & 0x07u, minimum = 0x10000;
        else
            return false;
        if (i + extra >= size)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3fu);
        }
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

bool writeAll (int fd, const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const char*> (buffer);
    while (size > 0)
    {
        const auto n = ::send (fd, bytes, size, MSG_NOSIGNAL);
        if (n > 0)
        {
            bytes += n;
            size -= (size_t)n;
        }
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}
} // namespace

//==================================================================================================
struct InstanceChannel::HandlerSlot
{
    MessageHandler handler;
};

juce::File InstanceChannel::defaultFolder()
{
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    {
        juce::File folder (juce::String::fromUTF8 (runtime));
        if (isPrivateFolderOfOurs (folder))
            return folder;
    }

    const auto appData = platform::appDataFolder();
    if (appData.empty())
        return {};
    juce::File base (juce::String::fromUTF8 (appData.c_str()));
    auto folder = base.getChildFile ("ZEL3").getChildFile ("run");
    ::mkdir (base.getChildFile ("ZEL3").getFullPathName().toRawUTF8(), 0700);
    ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    return isPrivateFolderOfOurs (folder) ? folder : juce::File();
}

InstanceChannel::InstanceChannel (juce::File f, juce::String n) : folder (std::move (f)), name (std::move (n))
{
}

InstanceChannel::~InstanceChannel()
{
    if (listener.joinable())
    {
        const char wake = 1;
        [[maybe_unused]] auto ignored = ::write (wakePipe[1], &wake, 1);
        listener.join();
    }
    closeFd (wakePipe[0]);
    closeFd (wakePipe[1]);
    closeFd (listenFd);
    if (ownsSocket)
        ::unlink (getSocketFile().getFullPathName().toRawUTF8());
    if (handlerSlot != nullptr)
        handlerSlot->handler = nullptr; // calls already posted find no handler
    closeFd (lockFd);
}

InstanceChannel::Role InstanceChannel::claim()
{
    if (folder == juce::File())
        return Role::failed;
    sockaddr_un address;
    if (!fillAddress (getSocketFile(), address))
        return Role::failed;

    lockFd =
        ::open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Role::failed;
    if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        return Role::first;
    const bool held = errno == EWOULDBLOCK;
    closeFd (lockFd);
    return held ? Role::second : Role::failed;
}

bool InstanceChannel::startListening (MessageHandler handler, PeerCheck check)
{
    jassert (lockFd >= 0 && !listener.joinable());
    sockaddr_un address;
    if (lockFd < 0 || !fillAddress (getSocketFile(), address))
        return false;

    // We hold the lock, so a socket file left behind is stale.
    ::unlink (address.sun_path);
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    const auto oldMask = ::umask (077);
    const bool bound = ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    ::umask (oldMask);
    if (!bound || ::listen (listenFd, 4) != 0 || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
    {
        closeFd (listenFd);
        return false;
    }
    ownsSocket = true;

    const uid_t self = ::geteuid();
    peerCheck = check ? std::move (check) : PeerCheck ([self] (uid_t peer) { return peer == self; });
    handlerSlot = std::make_shared<HandlerSlot>();
    handlerSlot->handler = std::move (handler);
    listener = std::thread ([this] { listen(); });
    return true;
}

void InstanceChannel::listen()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

void InstanceChannel::serve (int connection)
{
    const auto refuse = [this, connection]
    {
        refused.fetch_add (1, std::memory_order_relaxed);
        const char answer = 0;
        writeAll (connection, &answer, 1);
    };

    ucred credentials{};
    socklen_t length = sizeof (credentials);
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof (credentials) || !peerCheck (credentials.uid))
        return refuse();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)receiveTimeoutMs;
    unsigned char header[4];
    if (!readExactly (connection, header, sizeof (header), deadline))
        return refuse();
    const uint32_t size = (uint32_t)header[0] | ((uint32_t)header[1] << 8) | ((uint32_t)header[2] << 16) |
                          ((uint32_t)header[3] << 24);
    if (size > maxMessageBytes)
        return refuse();
    juce::HeapBlock<char> body (size + 1, true);
    if (!readExactly (connection, body.get(), size, deadline) ||
        !isWellFormedText (reinterpret_cast<const unsigned char*> (body.get()), size))
        return refuse();

    const auto text = juce::String::fromUTF8 (body.get(), (int)size);
    std::weak_ptr<HandlerSlot> slot = handlerSlot;
    juce::MessageManager::callAsync (
        [slot, text]
        {
            if (auto s = slot.lock(); s != nullptr && s->handler)
                s->handler (text);
        });
    const char answer = 1;
    writeAll (connection, &answer, 1);
}

bool InstanceChannel::send (const juce::String& text, int timeoutMs)
{
    sockaddr_un address;
    if (!fillAddress (getSocketFile(), address))
        return false;
    const auto utf8 = text.toStdString();
    if (utf8.size() > maxMessageBytes)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);
    for (;;)
    {
        int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            const auto size = (uint32_t)utf8.size();
            const unsigned char header[4] = {
                (unsigned char)(size & 0xff), (unsigned char)((size >> 8) & 0xff),
                (unsigned char)((size >> 16) & 0xff), (unsigned char)((size >> 24) & 0xff)};
            char answer = 0;
            const bool ok =
                writeAll (fd, header, sizeof (header)) && writeAll (fd, utf8.data(), utf8.size()) &&
                readExactly (fd, &answer, 1, deadline + (juce::uint32)receiveTimeoutMs) && answer == 1;
            ::close (fd);
            return ok;
        }
        const int error = errno;
        ::close (fd);
        // The running copy may still be starting: its socket appears once it listens.
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) ||
            juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
}
