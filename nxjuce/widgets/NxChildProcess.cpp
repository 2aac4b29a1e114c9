/*
 * Runs one program at a time limit set by the caller and gathers its output without a reader
 * thread. start spawns the child with both output streams on one pipe, and waitForExit then loops
 * over three steps: kill if the grace is over, reap if ended, read a little. The lock covers the
 * process id and the flags, so a signal from terminate and the reaping of the child cannot
 * overlap. The pipe and the collected bytes are used without it, by the owning thread. On Windows
 * start returns false.
 */
#include "nxjuce/widgets/NxChildProcess.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace nxjuce
{
NxChildProcess::~NxChildProcess()
{
#if !JUCE_WINDOWS
    // Reap first, so that a child that has already ended is neither signalled nor waited for.
    reapIfEnded (false);
    if (pid >= 0 && !hasEnded())
    {
        terminate();
        waitForExit (killGraceMs); // kills it at the end of the grace
        // The wait can run out just before its loop sees the grace as over, so the kill may still
        // be due here. Without it the blocking reap below could wait for as long as the child
        // ignores SIGTERM.
        const juce::ScopedLock sl (lock);
        if (!ended && !killed)
        {
            ::kill (pid, SIGKILL);
            killed = true;
        }
    }
    reapIfEnded (true);
    if (readFd >= 0)
        ::close (readFd);
#endif
}

bool NxChildProcess::start (const juce::StringArray& arguments)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (arguments);
    return false;
#else
    // pid is never reset, so an object starts one child in its life; after a failed start it may
    // try again.
    if (pid >= 0 || arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of other programs this process starts. The copies dup2
    // makes below lack that flag, so the child's output streams survive its exec.
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // The strings stay alive in `arguments` until posix_spawnp returns.
    std::vector<char*> argv;
    argv.reserve ((size_t)arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.toRawUTF8()));
    // The vector has to end in a null pointer: three arguments make four entries.
    argv.push_back (nullptr);

    pid_t child = -1;
    // The child starts with no blocked signals and the default action for those that end it, so
    // that terminate reaches it whatever the starting thread blocks or the process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset (&defaults, number);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The result is the error number itself; errno is not used.
    const int error = ::posix_spawnp (&child, argv[0], &actions, &attributes, argv.data(), environ);
    // Along with these, the parent's write end has to be closed: while it stayed open, the pipe
    // would never report end of output.
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeFds[1]);

    if (error != 0)
    {
        ::close (pipeFds[0]);
        return false;
    }

    const juce::ScopedLock sl (lock);
    pid = child;
    readFd = pipeFds[0];
    return true;
#endif
}

// Waits at most waitMs for output and does at most one read, so callers loop to empty the pipe.
void NxChildProcess::drainPipe (int waitMs)
{
#if !JUCE_WINDOWS
    // With the pipe closed there is nothing to poll, so sleep instead; otherwise waitForExit would
    // spin until the child ends.
    if (readFd < 0)
    {
        if (waitMs > 0)
            juce::Thread::sleep (waitMs);
        return;
    }
    pollfd pfd{readFd, POLLIN, 0};
    if (::poll (&pfd, 1, waitMs) <= 0)
        return;
    char buffer[4096];
    const auto n = ::read (readFd, buffer, sizeof (buffer));
    if (n > 0)
        output.write (buffer, (size_t)n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
    {
        ::close (readFd); // end of output: every writer has gone
        readFd = -1;
    }
#else
    juce::ignoreUnused (waitMs);
#endif
}

void NxChildProcess::reapIfEnded (bool block)
{
#if !JUCE_WINDOWS
    const juce::ScopedLock sl (lock);
    if (pid < 0 || ended)
        return;
    int status = 0;
    // With WNOHANG a child that is still running gives 0, which matches neither branch and changes
    // nothing.
    const auto r = ::waitpid (pid, &status, block ? 0 : WNOHANG);
    if (r == pid)
    {
        ended = true;
        // A child that calls exit (3) gives 3; one ended by a signal gives -1.
        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    else if (r < 0 && errno != EINTR)
        ended = true; // not our child any more
#else
    juce::ignoreUnused (block);
#endif
}

void NxChildProcess::killIfGraceOver()
{
#if !JUCE_WINDOWS
    const juce::ScopedLock sl (lock);
    // The unsigned subtraction stays right when the counter wraps: a request at 4294967200 seen at
    // 404 is 500 ms old, so the kill is due.
    if (pid > 0 && !ended && !killed && terminateRequestedAt != 0 &&
        juce::Time::getMillisecondCounter() - terminateRequestedAt >= (juce::uint32)killGraceMs)
    {
        ::kill (pid, SIGKILL);
        killed = true;
    }
#endif
}

bool NxChildProcess::waitForExit (int timeoutMs)
{
    // A negative timeout counts as 0, which still makes one pass through the checks below.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);
    for (;;)
    {
        killIfGraceOver();
        reapIfEnded (false);
        if (hasEnded())
        {
            // Collect what is still in the pipe (a grandchild may keep it open: do not wait long).
            for (int i = 0; i < 100 && readFd >= 0; ++i)
                drainPipe (i == 0 ? 5 : 0);
            return true;
        }
        if (pid < 0 || juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // Reading while waiting is needed for progress: a child that fills the pipe blocks in its
        // write and would not end.
        drainPipe (10);
    }
}

juce::String NxChildProcess::readAll (int timeoutMs)
{
    // The result is dropped on purpose of the contract: after a timeout the caller gets the
    // partial output and the child runs on.
    waitForExit (timeoutMs);
    return getOutput();
}

juce::String NxChildProcess::getOutput() const
{
    // Decoding the whole buffer at once keeps a character intact when its bytes came in two reads.
    return juce::String::fromUTF8 (static_cast<const char*> (output.getData()), (int)output.getDataSize());
}

int NxChildProcess::getExitCode() const
{
    const juce::ScopedLock sl (lock);
    return ended ? exitStatus : -1;
}

bool NxChildProcess::hasEnded() const
{
    const juce::ScopedLock sl (lock);
    return ended;
}

void NxChildProcess::terminate()
{
#if !JUCE_WINDOWS
    const juce::ScopedLock sl (lock);
    // Only the first request counts, so repeated calls do not extend the grace.
    if (pid > 0 && !ended && terminateRequestedAt == 0)
    {
        ::kill (pid, SIGTERM);
        // 0 stands for no request, so a counter that reads 0 is stored as 1.
        terminateRequestedAt = juce::jmax ((juce::uint32)1, juce::Time::getMillisecondCounter());
    }
#endif
}
} // namespace nxjuce
