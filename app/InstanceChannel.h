#pragma once
// InstanceChannel: one running copy of the application per user, and the hand-over of a second
// launch's command line to it, over a Unix domain socket.
//
// The copy that takes the channel's lock (an flock on "<name>.lock" in the channel folder) is the
// first one: it listens on "<name>.socket" beside the lock. A later copy finds the lock taken,
// connects, sends its command line and ends. The listener accepts only a peer whose user id
// (SO_PEERCRED) passes the peer check (by default: our own user id), takes one message of at most
// maxMessageBytes bytes of UTF-8 within receiveTimeoutMs of the connection, answers with one byte
// (1 taken, 0 refused) and hands the text to the message thread. Peers are served side by side,
// so one that connects and says nothing delays no other: up to maxPeers connections at once, and
// when another arrives the oldest connection of the process that holds the most gives way. Texts
// wait for the message thread in a queue that keeps room for new peers: a process that already
// has a text waiting gets another in only while fewer than maxQueuedMessages wait, while a process
// with none waiting (a launch that hands over once) gets in while fewer than maxQueuedForNewPeers
// wait. So a flood of valid messages from a few processes cannot crowd out the hand-overs of others.
//
// Wire format: a 4-byte little-endian length, then that many bytes of UTF-8 text.
//
// Threads: construction, claim, startListening, send and destruction on the message thread (or
// the one thread of a test); the listener runs on a thread of its own and only posts to the
// message thread.
#include <juce_events/juce_events.h>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class InstanceChannel
{
public:
    static constexpr uint32_t maxMessageBytes = 64 * 1024;
    /** How long the listener waits for a connected peer's whole message. */
    static constexpr int receiveTimeoutMs = 2000;
    /** Peers served at once. */
    static constexpr int maxPeers = 8;
    /** Texts handed to the message thread that it has not taken yet, while the sending process
        has another one waiting. */
    static constexpr int maxQueuedMessages = 16;
    /** The same for a process with no text waiting (at most this many times maxMessageBytes). */
    static constexpr int maxQueuedForNewPeers = 128;

    /** Message thread: the command line of a second launch. */
    using MessageHandler = std::function<void (const juce::String& commandLine)>;
    /** Listener thread: whether a connected peer with this user id may hand over. */
    using PeerCheck = std::function<bool (uid_t peerUid)>;

    enum class Role
    {
        first,  // this copy holds the lock and may listen
        second, // another copy holds the lock: hand the command line over to it
        failed  // no usable folder or socket: run on without a single-instance channel
    };

    /** $XDG_RUNTIME_DIR when it is an absolute path to a folder of ours that only we can enter,
        else the folder "ZEL3/run" in the application data folder, created with every missing
        parent (each with mode 0700, so a fresh home works from the first start) and accepted only
        when it is ours with that mode. An invalid File when neither exists. */
    static juce::File defaultFolder();

    InstanceChannel (juce::File folder, juce::String name);
    /** Stops the listener and, in the first copy, removes the socket and releases the lock. */
    ~InstanceChannel();

    /** Takes the lock or finds it held. Call once. */
    Role claim();

    /** First copy only: binds the socket and starts the listener thread. An empty peer check means
        "same user id as this process". Returns false when the socket cannot be made. */
    bool startListening (MessageHandler handler, PeerCheck check = {});

    /** Second copy: connects to the running copy (retrying while it is still starting) and sends
        text. True when the running copy took it. */
    bool send (const juce::String& text, int timeoutMs = 3000);

    juce::File getSocketFile() const { return folder.getChildFile (name + ".socket"); }
    juce::File getLockFile() const { return folder.getChildFile (name + ".lock"); }

    /** Number of connections the listener refused (wrong user, too large, malformed, too slow,
        displaced by a newer peer, or the message thread's queue full). */
    int getNumRefused() const noexcept { return refused.load (std::memory_order_relaxed); }

private:
    struct HandlerSlot; // message thread: the handler, reachable from posted calls while alive
    struct Peer;
    void listen();
    /** Takes what the peer has sent; false once it is answered (or must be). */
    bool receive (Peer& peer);
    void refuse (int connection);
    void deliver (const Peer& peer, const char* text, uint32_t size);

    const juce::File folder;
    const juce::String name;
    int lockFd = -1;   // held by the first copy for its whole life
    int listenFd = -1; // first copy after startListening
    int wakePipe[2]{-1, -1};
    bool ownsSocket = false;
    PeerCheck peerCheck;                      // read by the listener thread only after start
    std::shared_ptr<HandlerSlot> handlerSlot; // message thread
    std::atomic<int> refused{0};
    std::thread listener;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
