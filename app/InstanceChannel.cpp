#include "app/InstanceChannel.h"

#include "platform/Folders.h"
#include "platform/MakeFolders.h"
#include "platform/SafeXml.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

namespace
{
// lstat does not follow a symbolic link, so a link fails the folder test even when its target
// would pass. Mode 0700 is accepted; 0750 leaves 050 under the mask and is not.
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
    // The comparison is >= because the terminating zero needs a place too: with the 108 bytes that
    // Linux gives sun_path, the longest path has 107.
    if (path.size() >= sizeof (address.sun_path))
        return false; // a path that does not fit is refused, never truncated
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

/** Nothing at path, or a regular file (no link followed). */
bool isRegularOrMissing (const juce::String& path)
{
    struct stat st
    {
    };
    return ::lstat (path.toRawUTF8(), &st) != 0 ? errno == ENOENT : S_ISREG (st.st_mode);
}

/** Nothing at path, or a socket or regular file (no link followed): what a copy of ours left. */
bool isSocketOrMissing (const char* path)
{
    struct stat st
    {
    };
    return ::lstat (path, &st) != 0 ? errno == ENOENT : S_ISSOCK (st.st_mode) || S_ISREG (st.st_mode);
}

void closeFd (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    // The reset to -1 makes a second call harmless, which the destructor relies on after a failed
    // startListening.
    fd = -1;
}

/** Waits for fd to become readable (or writable) until the deadline; false on timeout or error. */
bool waitFor (int fd, short events, juce::uint32 deadline)
{
    for (;;)
    {
        // The time left is worked out anew in each round, so a signal that interrupts poll does
        // not lengthen the wait.
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll (&p, 1, (int)(deadline - now));
        // A hang-up counts as ready: bytes may still be waiting, and after them recv reports the
        // end.
        if (r > 0)
            return (p.revents & (events | POLLHUP)) != 0;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

// The deadline covers all the bytes together, not each recv. An end of stream before size bytes
// gives false.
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

bool writeAll (int fd, const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const char*> (buffer);
    while (size > 0)
    {
        // Without MSG_NOSIGNAL, writing to a peer that has already gone would raise SIGPIPE, which
        // by default ends the process; this way it is an ordinary error.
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
    MessageHandler handler; // message thread

    /** Counts a text from pid as waiting when the queue has room for it; false when it has not. */
    bool admit (pid_t pid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& fromPeer = waitingFrom[pid];
        if (queued >= (fromPeer == 0 ? maxQueuedForNewPeers : maxQueuedMessages))
        {
            if (fromPeer == 0)
                waitingFrom.erase (pid);
            return false;
        }
        ++fromPeer;
        ++queued;
        return true;
    }

    /** A text from pid was taken (or could not be posted). */
    void taken (pid_t pid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        --queued;
        if (auto it = waitingFrom.find (pid); it != waitingFrom.end() && --it->second <= 0)
            waitingFrom.erase (it);
    }

private:
    std::mutex mutex;
    int queued = 0;                   // posted texts that the message thread has not taken yet
    std::map<pid_t, int> waitingFrom; // of them, per sending process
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
    // On a fresh account not even the application data folder exists yet.
    const auto folder = juce::File (juce::String::fromUTF8 ((appData + "/ZEL3/run").c_str()));
    // The result is not looked at, because the check of the folder below decides whether it can be
    // used.
    platform::makeFolders (folder.getFullPathName().toStdString(), 0700);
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
    if (ownsSocket && isSocketOrMissing (getSocketFile().getFullPathName().toRawUTF8()))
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

    // Examined before it is opened, and opened without blocking: only a regular file (or none,
    // which is made) serves as the lock; a FIFO or device there is never opened nor replaced.
    const auto lockPath = getLockFile().getFullPathName();
    if (!isRegularOrMissing (lockPath))
    {
        juce::Logger::writeToLog ("Single-instance channel not used: " + lockPath + " is not a regular file");
        return Role::failed;
    }
    lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (lockFd < 0)
        return Role::failed;
    struct stat opened
    {
    };
    if (::fstat (lockFd, &opened) != 0 || !S_ISREG (opened.st_mode))
    {
        closeFd (lockFd);
        return Role::failed;
    }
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

    // We hold the lock, so a socket file left behind is stale; anything else at its name is not
    // ours to remove, and the channel is not used.
    if (!isSocketOrMissing (address.sun_path))
    {
        juce::Logger::writeToLog ("Single-instance channel not used: " + getSocketFile().getFullPathName() +
                                  " is neither a socket nor a file");
        return false;
    }
    ::unlink (address.sun_path);
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    const auto oldMask = ::umask (077);
    const bool bound = ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    ::umask (oldMask);
    if (!bound || ::listen (listenFd, 16) != 0 || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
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

struct InstanceChannel::Peer
{
    int fd = -1;
    pid_t pid = 0; // the sending process (SO_PEERCRED)
    juce::uint32 deadline = 0;
    unsigned char header[4]{};
    size_t headerBytes = 0;
    uint32_t size = 0;
    std::vector<char> body; // sized once the header is in
    size_t bodyBytes = 0;
};

void InstanceChannel::listen()
{
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    const auto drop = [&peers] (size_t i)
    {
        ::close (peers[i].fd);
        peers.erase (peers.begin() + (std::ptrdiff_t)i);
    };

    for (;;)
    {
        // Wake up for the next connection, the stop request, any peer's bytes and the earliest
        // peer's deadline.
        fds.assign ({{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}});
        int timeout = -1;
        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& peer : peers)
        {
            fds.push_back ({peer.fd, POLLIN, 0});
            const int left = peer.deadline > now ? (int)(peer.deadline - now) : 0;
            timeout = timeout < 0 ? left : juce::jmin (timeout, left);
        }
        if (::poll (fds.data(), (nfds_t)fds.size(), timeout) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;

        // The peers first (their slots in fds follow the two fixed ones), from the last, so that
        // dropping one keeps the indices of the others.
        const auto later = juce::Time::getMillisecondCounter();
        for (size_t i = peers.size(); i-- > 0;)
        {
            const bool readable = fds.size() > i + 2 && fds[i + 2].revents != 0;
            if (readable && !receive (peers[i]))
                drop (i);
            else if (later >= peers[i].deadline)
            {
                refuse (peers[i].fd); // too slow: the others must not wait for it
                drop (i);
            }
        }

        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            continue;
        ucred credentials{};
        socklen_t length = sizeof (credentials);
        if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
            length != sizeof (credentials) || !peerCheck (credentials.uid))
        {
            refuse (connection);
            ::close (connection);
            continue;
        }
        if ((int)peers.size() >= maxPeers)
        {
            // The oldest connection of the process holding the most gives way: a real launch
            // sends at once, and one process cannot take every place from the others.
            size_t giving = 0;
            long most = 0;
            for (size_t i = 0; i < peers.size(); ++i)
            {
                const auto held = std::count_if (peers.begin(), peers.end(),
                                                 [&] (const Peer& p) { return p.pid == peers[i].pid; });
                if (held > most)
                {
                    most = held;
                    giving = i;
                }
            }
            refuse (peers[giving].fd);
            drop (giving);
        }
        Peer peer;
        peer.fd = connection;
        peer.pid = credentials.pid;
        peer.deadline = juce::Time::getMillisecondCounter() + (juce::uint32)receiveTimeoutMs;
        peers.push_back (std::move (peer));
    }

    for (const auto& peer : peers)
        ::close (peer.fd);
}

bool InstanceChannel::receive (Peer& peer)
{
    for (;;)
    {
        char* into;
        size_t wanted;
        if (peer.headerBytes < sizeof (peer.header))
        {
            into = reinterpret_cast<char*> (peer.header) + peer.headerBytes;
            wanted = sizeof (peer.header) - peer.headerBytes;
        }
        else
        {
            into = peer.body.data() + peer.bodyBytes;
            wanted = peer.size - peer.bodyBytes;
        }
        const auto n = wanted > 0 ? ::recv (peer.fd, into, wanted, 0) : 0;
        if (wanted > 0 && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true; // more later
        if (wanted > 0 && n <= 0)
        {
            refuse (peer.fd); // the peer stopped before its message was complete
            return false;
        }

        if (peer.headerBytes < sizeof (peer.header))
        {
            peer.headerBytes += (size_t)n;
            if (peer.headerBytes < sizeof (peer.header))
                continue;
            const auto* h = peer.header;
            peer.size =
                (uint32_t)h[0] | ((uint32_t)h[1] << 8) | ((uint32_t)h[2] << 16) | ((uint32_t)h[3] << 24);
            if (peer.size > maxMessageBytes)
            {
                refuse (peer.fd);
                return false;
            }
            peer.body.resize (peer.size);
        }
        else
        {
            peer.bodyBytes += (size_t)juce::jmax<ssize_t> (n, 0);
        }

        if (peer.headerBytes == sizeof (peer.header) && peer.bodyBytes == peer.size)
        {
            deliver (peer, peer.body.data(), peer.size);
            return false;
        }
    }
}

// Counts and answers only; closing the connection is left to listen.
void InstanceChannel::refuse (int connection)
{
    refused.fetch_add (1, std::memory_order_relaxed);
    const char answer = 0;
    writeAll (connection, &answer, 1);
}

void InstanceChannel::deliver (const Peer& peer, const char* text, uint32_t size)
{
    const int connection = peer.fd;
    // Strict UTF-8 without a zero byte: anything else is no command line.
    if (!isValidUtf8 (text, size) || (size > 0 && std::memchr (text, 0, size) != nullptr))
        return refuse (connection);

    // A message thread that is busy (a modal loop, a long load) takes a bounded number, with room
    // kept for processes that have nothing waiting.
    if (!handlerSlot->admit (peer.pid))
        return refuse (connection);
    std::weak_ptr<HandlerSlot> slot = handlerSlot;
    const bool posted = juce::MessageManager::callAsync (
        [slot, pid = peer.pid, line = juce::String::fromUTF8 (text, (int)size)]
        {
            if (auto s = slot.lock(); s != nullptr)
            {
                s->taken (pid);
                if (s->handler)
                    s->handler (line);
            }
        });
    if (!posted)
    {
        handlerSlot->taken (peer.pid);
        return refuse (connection);
    }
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

    // The deadline limits the attempts to connect, and even a timeout of 0 allows one. The answer
    // may take receiveTimeoutMs longer: with the default, until 5000 ms after the start.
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
        // Saved before close can change it. Only errors that a copy still starting up can cause
        // lead to another try.
        const int error = errno;
        ::close (fd);
        // The running copy may still be starting: its socket appears once it listens.
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) ||
            juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
}
