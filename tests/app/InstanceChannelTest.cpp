// The single-instance channel: roles, the hand-over to the message thread, what the listener
// refuses (another user id, oversized, malformed or truncated messages), peers that say nothing,
// a message thread that takes nothing, peers that flood it, and the folder on a fresh account.
#include "app/InstanceChannel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{
juce::File privateFolder (const juce::String& name)
{
    auto folder = zeltest::testHome().getChildFile (name);
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

struct Received
{
    juce::StringArray texts;
    bool onMessageThread = true;
    InstanceChannel::MessageHandler handler()
    {
        return [this] (const juce::String& text)
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            texts.add (text);
        };
    }
};

/** The first copy in a private folder of its own, the set-up of most cases. */
struct FirstCopy
{
    const juce::File folder = privateFolder ("run");
    Received received;
    InstanceChannel first { folder, "ZEL3" };

    /** Claims the channel and listens; false when either fails. */
    bool listens() { return first.claim() == InstanceChannel::Role::first && first.startListening (received.handler()); }
};

/** A socket connected to the listener at socketFile, as a peer's; -1 when it cannot connect. */
int connectTo (const juce::File& socketFile)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, socketFile.getFullPathName().toRawUTF8());
    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

/** Sends raw bytes as a peer would and returns the listener's answer byte (-1: none). */
int sendRaw (const juce::File& socketFile, const std::string& bytes)
{
    const int fd = connectTo (socketFile);
    if (fd < 0)
        return -1;
    ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown (fd, SHUT_WR);
    char answer = -1;
    const auto n = ::recv (fd, &answer, 1, 0);
    ::close (fd);
    return n == 1 ? answer : -1;
}

std::string header (uint32_t size)
{
    return {char (size & 0xff), char ((size >> 8) & 0xff), char ((size >> 16) & 0xff),
            char ((size >> 24) & 0xff)};
}

/** A peer that connects and then says nothing; closes its end when it goes. */
struct IdlePeer
{
    const int fd;
    explicit IdlePeer (const juce::File& socketFile) : fd (connectTo (socketFile)) {}
    ~IdlePeer()
    {
        if (fd >= 0)
            ::close (fd);
    }
    /** The listener's answer byte once it came within waitMs, -1 when none came. */
    int answer (int waitMs) const
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll (&p, 1, waitMs) != 1)
            return -1;
        char a = -1;
        return ::recv (fd, &a, 1, MSG_DONTWAIT) == 1 ? a : -1;
    }
};
} // namespace

TEST (InstanceChannel, SecondCopyHandsItsCommandLineToTheFirst)
{
    FirstCopy copy;
    ASSERT_TRUE (copy.listens());

    const juce::String text = juce::CharPointer_UTF8 ("\"/tmp/Programme f\xc3\xbcr mich/a b.zelprog\"");
    for (int launch = 0; launch < 2; ++launch)
    {
        InstanceChannel second (copy.folder, "ZEL3");
        ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
        EXPECT_TRUE (second.send (text));
    }
    ASSERT_TRUE (zeltest::runUntil ([&] { return copy.received.texts.size() == 2; }, 3000));
    EXPECT_EQ (copy.received.texts[0], text);
    EXPECT_EQ (copy.received.texts[1], text);
    EXPECT_TRUE (copy.received.onMessageThread);
    EXPECT_EQ (copy.first.getNumRefused(), 0);

    // The socket can be reached by its owner only.
    struct stat st
    {
    };
    ASSERT_EQ (::stat (copy.first.getSocketFile().getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 077, 0u);
}

TEST (InstanceChannel, RefusesAPeerOfAnotherUser)
{
    const auto folder = privateFolder ("run");
    Received received;
    InstanceChannel first (folder, "ZEL3");
    ASSERT_EQ (first.claim(), InstanceChannel::Role::first);
    // Every real peer here has our user id; the check stands for a listener of another user.
    std::atomic<int> checked{0};
    const uid_t listenerUid = ::geteuid() + 1;
    ASSERT_TRUE (first.startListening (received.handler(),
                                       [&] (uid_t peer)
                                       {
                                           ++checked;
                                           return peer == listenerUid;
                                       }));

    InstanceChannel second (folder, "ZEL3");
    ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
    EXPECT_FALSE (second.send ("/tmp/x.zelprog"));
    zeltest::pumpFor (200);
    EXPECT_EQ (checked.load(), 1);
    EXPECT_EQ (first.getNumRefused(), 1);
    EXPECT_TRUE (received.texts.isEmpty());
}

TEST (InstanceChannel, RefusesMalformedMessagesAndKeepsListening)
{
    FirstCopy copy;
    ASSERT_TRUE (copy.listens());
    const auto socketFile = copy.first.getSocketFile();

    const std::string bad[] = {
        header (InstanceChannel::maxMessageBytes + 1) + "x", // larger than the bound
        header (0xffffffffu),                                // absurd length
        header (10) + "abc",                                 // truncated: the peer stops early
        header (2) + "\xc3\x28",                             // not UTF-8
        "ab",                                                // not even a header
    };
    for (const auto& bytes : bad)
        EXPECT_EQ (sendRaw (socketFile, bytes), 0) << bytes.size() << " bytes";
    EXPECT_EQ (copy.first.getNumRefused(), (int)std::size (bad));

    // The largest message that fits is taken, and the listener is still there for it.
    const std::string largest (InstanceChannel::maxMessageBytes, 'a');
    EXPECT_EQ (sendRaw (socketFile, header ((uint32_t)largest.size()) + largest), 1);
    EXPECT_EQ (sendRaw (socketFile, header (0)), 1);
    ASSERT_TRUE (zeltest::runUntil ([&] { return copy.received.texts.size() == 2; }, 3000));
    EXPECT_EQ (copy.received.texts[0].length(), (int)InstanceChannel::maxMessageBytes);
    EXPECT_EQ (copy.received.texts[1], "");

    // A sender refuses an oversized text itself.
    InstanceChannel second (copy.folder, "ZEL3");
    ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
    EXPECT_FALSE (
        second.send (juce::String::repeatedString ("b", (int)InstanceChannel::maxMessageBytes + 1)));
}

TEST (InstanceChannel, LockAndSocketLifeCycle)
{
    const auto folder = privateFolder ("run");
    {
        // A socket file left behind by a copy that crashed does not stop the next first copy.
        folder.getChildFile ("ZEL3.socket").replaceWithText ("stale");
        InstanceChannel first (folder, "ZEL3");
        ASSERT_EQ (first.claim(), InstanceChannel::Role::first);
        ASSERT_TRUE (first.startListening ([] (const juce::String&) {}));
        InstanceChannel second (folder, "ZEL3");
        ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
        EXPECT_TRUE (second.send ("x"));
    }
    // The first copy has gone: its socket is removed and the next copy is first again; with no
    // listener a send fails after its timeout.
    EXPECT_FALSE (folder.getChildFile ("ZEL3.socket").exists());
    InstanceChannel next (folder, "ZEL3");
    EXPECT_EQ (next.claim(), InstanceChannel::Role::first);
    InstanceChannel orphan (folder, "ZEL3");
    EXPECT_EQ (orphan.claim(), InstanceChannel::Role::second);
    EXPECT_FALSE (orphan.send ("x", 200));

    // A socket path longer than the address can hold is refused, not truncated.
    auto deep = privateFolder (juce::String::repeatedString ("d", 120));
    InstanceChannel tooLong (deep, "ZEL3");
    EXPECT_EQ (tooLong.claim(), InstanceChannel::Role::failed);
    EXPECT_EQ (InstanceChannel (juce::File(), "ZEL3").claim(), InstanceChannel::Role::failed);
}

TEST (InstanceChannel, DefaultFolderIsPrivate)
{
    const auto fallback = zeltest::configHome().getChildFile ("ZEL3/run");

    const auto runtime = privateFolder ("runtime");
    const zeltest::ScopedEnvironment restored ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8());
    EXPECT_EQ (InstanceChannel::defaultFolder(), runtime);

    // A runtime folder that others may enter is not used; nor is a relative one.
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (InstanceChannel::defaultFolder(), fallback);
    ::setenv ("XDG_RUNTIME_DIR", "relative/run", 1);
    EXPECT_EQ (InstanceChannel::defaultFolder(), fallback);
    ::unsetenv ("XDG_RUNTIME_DIR");
    EXPECT_EQ (InstanceChannel::defaultFolder(), fallback);

    struct stat st
    {
    };
    ASSERT_EQ (::stat (fallback.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);
}

TEST (InstanceChannel, DefaultFolderIsMadeWithItsParentsOnAFreshAccount)
{
    // No application data folder yet (a new account) and no runtime folder.
    const auto fresh = zeltest::testHome().getChildFile ("fresh home");
    ASSERT_FALSE (fresh.exists());
    const zeltest::ScopedEnvironment config ("XDG_CONFIG_HOME",
                                             fresh.getChildFile (".config").getFullPathName().toRawUTF8());
    const zeltest::ScopedEnvironment runtime ("XDG_RUNTIME_DIR", nullptr);

    const auto folder = InstanceChannel::defaultFolder();
    EXPECT_EQ (folder, fresh.getChildFile (".config/ZEL3/run"));
    for (const char* level : {"", "/.config", "/.config/ZEL3", "/.config/ZEL3/run"})
    {
        struct stat st
        {
        };
        const auto path = fresh.getFullPathName() + level;
        ASSERT_EQ (::stat (path.toRawUTF8(), &st), 0) << path;
        EXPECT_TRUE (S_ISDIR (st.st_mode)) << path;
        EXPECT_EQ (st.st_mode & 0777, 0700u) << path;
    }

    // A folder that cannot be made (below a regular file) gives no channel, not a crash.
    fresh.getChildFile ("file").replaceWithText ("x");
    const zeltest::ScopedEnvironment blocked ("XDG_CONFIG_HOME",
                                              fresh.getChildFile ("file/.config").getFullPathName().toRawUTF8());
    EXPECT_EQ (InstanceChannel::defaultFolder(), juce::File());
}

TEST (InstanceChannel, PeersThatSayNothingDoNotHoldUpAHandOver)
{
    FirstCopy copy;
    ASSERT_TRUE (copy.listens());
    const auto socketFile = copy.first.getSocketFile();

    // Three peers connect ahead of the launch and stay silent; the launch is served at once,
    // while they are still waiting for their answer.
    std::vector<std::unique_ptr<IdlePeer>> idle;
    for (int i = 0; i < 3; ++i)
    {
        idle.push_back (std::make_unique<IdlePeer> (socketFile));
        ASSERT_GE (idle.back()->fd, 0);
    }
    InstanceChannel second (copy.folder, "ZEL3");
    ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
    EXPECT_TRUE (second.send ("/tmp/first.zelprog"));
    for (const auto& peer : idle)
        EXPECT_EQ (peer->answer (0), -1) << "an idle peer was answered before the launch";

    // As many idle peers as can be served at once: the oldest give way to newer ones, and a
    // launch still gets through.
    for (int i = 0; i < InstanceChannel::maxPeers; ++i)
        idle.push_back (std::make_unique<IdlePeer> (socketFile));
    EXPECT_TRUE (second.send ("/tmp/second.zelprog"));
    EXPECT_EQ (idle.front()->answer (1000), 0); // displaced, and told so

    // Every other silent peer is refused too, once displaced or its time is up.
    for (size_t i = 1; i < idle.size(); ++i)
        EXPECT_EQ (idle[i]->answer (InstanceChannel::receiveTimeoutMs + 3000), 0) << i;
    EXPECT_EQ (copy.first.getNumRefused(), (int)idle.size());

    ASSERT_TRUE (zeltest::runUntil ([&] { return copy.received.texts.size() == 2; }, 3000));
    EXPECT_EQ (copy.received.texts, juce::StringArray ({"/tmp/first.zelprog", "/tmp/second.zelprog"}));
}

TEST (InstanceChannel, ABusyMessageThreadTakesABoundedNumberOfTexts)
{
    FirstCopy copy;
    ASSERT_TRUE (copy.listens());

    // This thread is the message thread and takes nothing while it sends.
    InstanceChannel second (copy.folder, "ZEL3");
    ASSERT_EQ (second.claim(), InstanceChannel::Role::second);
    int taken = 0;
    for (int i = 0; i < InstanceChannel::maxQueuedMessages + 3; ++i)
        taken += second.send ("/tmp/" + juce::String (i) + ".zelprog") ? 1 : 0;
    EXPECT_EQ (taken, InstanceChannel::maxQueuedMessages);
    EXPECT_EQ (copy.first.getNumRefused(), 3);

    // Once the message thread has taken them, there is room again.
    ASSERT_TRUE (zeltest::runUntil ([&] { return copy.received.texts.size() == taken; }, 3000));
    EXPECT_EQ (copy.received.texts[0], "/tmp/0.zelprog");
    EXPECT_TRUE (second.send ("/tmp/later.zelprog"));
    ASSERT_TRUE (zeltest::runUntil ([&] { return copy.received.texts.size() == taken + 1; }, 3000));
    EXPECT_EQ (copy.received.texts[taken], "/tmp/later.zelprog");
}

TEST (InstanceChannel, TwentyPeersFloodingValidMessagesStarveNoRealHandOver)
{
    FirstCopy copy;
    ASSERT_TRUE (copy.listens());
    // Everything the children use is made here: after the fork they make system calls only.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, copy.first.getSocketFile().getFullPathName().toRawUTF8());
    const auto handOver = [&address] (const std::string& bytes)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            return false;
        const bool sent = ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size();
        char answer = 0;
        const bool taken = sent && ::recv (fd, &answer, 1, 0) == 1 && answer == 1;
        ::close (fd);
        return taken;
    };
    constexpr int peers = 20, floodRounds = 60;
    const std::string flood =
        header (InstanceChannel::maxMessageBytes) + std::string (InstanceChannel::maxMessageBytes, 'f');
    std::vector<std::string> launches;
    for (int i = 0; i < peers; ++i)
    {
        const std::string text = "/tmp/launch-" + std::to_string (i) + ".zelprog";
        launches.push_back (header ((uint32_t)text.size()) + text);
    }

    // The message thread (this one) takes nothing until the end, as a busy one would.
    int flooding[2];
    ASSERT_EQ (::pipe (flooding), 0);
    std::vector<pid_t> flooders;
    for (int i = 0; i < peers; ++i)
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            for (int round = 0; round < floodRounds; ++round)
            {
                handOver (flood);
                if (round == 2) [[maybe_unused]]
                    auto ignored = ::write (flooding[1], "f", 1);
            }
            ::_exit (0);
        }
        flooders.push_back (child);
    }
    // Every flooder has been answered three times before the launches begin.
    for (int got = 0; got < peers;)
    {
        pollfd p{flooding[0], POLLIN, 0};
        ASSERT_EQ (::poll (&p, 1, 30000), 1) << "the flooders were not answered";
        char bytes[peers];
        const auto n = ::read (flooding[0], bytes, sizeof bytes);
        ASSERT_GT (n, 0);
        got += (int)n;
    }

    std::vector<pid_t> launched;
    for (const auto& message : launches)
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
            ::_exit (handOver (message) ? 0 : 1);
        launched.push_back (child);
    }
    int handedOver = 0;
    for (const pid_t child : launched)
    {
        int status = 0;
        ::waitpid (child, &status, 0);
        handedOver += WIFEXITED (status) && WEXITSTATUS (status) == 0 ? 1 : 0;
    }
    for (const pid_t child : flooders)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
    }
    ::close (flooding[0]);
    ::close (flooding[1]);
    EXPECT_EQ (handedOver, peers) << "real hand-overs taken while " << peers << " peers flooded";

    // Each of them reaches the message thread once it takes its queue.
    const auto arrived = [&]
    {
        int n = 0;
        for (int i = 0; i < peers; ++i)
            n += copy.received.texts.contains ("/tmp/launch-" + juce::String (i) + ".zelprog") ? 1 : 0;
        return n;
    };
    zeltest::runUntil ([&] { return arrived() == handedOver; }, 10000);
    EXPECT_EQ (arrived(), handedOver);
}

TEST (InstanceChannel, AFifoOrDeviceAtTheLockOrSocketNameIsNeitherOpenedNorRemoved)
{
    for (const bool atLock : {true, false})
    {
        SCOPED_TRACE (atLock ? "at the lock's name" : "at the socket's name");
        const auto folder = privateFolder (atLock ? "run-lock" : "run-socket");
        const auto taken = folder.getChildFile (atLock ? "ZEL3.lock" : "ZEL3.socket").getFullPathName();
        ASSERT_EQ (::mkfifo (taken.toRawUTF8(), 0600), 0);
        {
            InstanceChannel first (folder, "ZEL3");
            if (atLock)
                EXPECT_EQ (first.claim(), InstanceChannel::Role::failed) << "runs on without the channel";
            else
            {
                ASSERT_EQ (first.claim(), InstanceChannel::Role::first);
                EXPECT_FALSE (first.startListening ([] (const juce::String&) {}));
            }
        }
        struct stat st
        {
        };
        ASSERT_EQ (::lstat (taken.toRawUTF8(), &st), 0);
        EXPECT_TRUE (S_ISFIFO (st.st_mode));
    }
}
