#pragma once
// A child process started from an argument vector, with its standard output and standard error
// read together through one pipe.
#include <juce_core/juce_core.h>

namespace nxjuce
{
/** Starts a program with an exact argument vector: the program name and every argument reach the
    new process unchanged, each as one argument; no shell is involved and nothing is split again.
    The program is looked up on PATH when its name holds no '/'.

    Ending a child is a request first and a kill second: the child gets SIGTERM, which a program
    such as sudo passes on to the command it runs (a SIGKILL would end sudo alone and leave the
    command running), and SIGKILL once killGraceMs have passed without it ending.

    Threads: start, waitForExit, readAll and the destructor belong to the thread that owns the
    object; terminate may be called from any other thread at any time (it never reaps the child, so
    it can never hit a recycled process id). */
class NxChildProcess
{
public:
    static constexpr int killGraceMs = 500;

    NxChildProcess() = default;
    /** Ends a child that is still running (SIGTERM, then SIGKILL after killGraceMs) and reaps it. */
    ~NxChildProcess();

    /** Returns false when the program cannot be started (not found, not executable, no resources). */
    bool start (const juce::StringArray& arguments);

    /** Reads output and waits until the child has ended or timeoutMs passed; true when it ended.
        A child asked to terminate that is still running killGraceMs later is killed. */
    bool waitForExit (int timeoutMs);

    /** Waits up to timeoutMs for the child to end and returns everything it wrote. */
    juce::String readAll (int timeoutMs);

    /** The output collected so far (standard output and standard error interleaved). */
    juce::String getOutput() const;

    /** The exit code once the child has ended; -1 when it did not end normally or is running. */
    int getExitCode() const;
    bool hasEnded() const;

    /** Any thread: asks the running child to end (SIGTERM); the owning thread kills it when it
        has not ended killGraceMs later, and reaps it. */
    void terminate();

private:
    void drainPipe (int waitMs);
    void reapIfEnded (bool block);
    void killIfGraceOver();

    mutable juce::CriticalSection lock; // guards the fields below up to exitStatus
    int pid = -1;
    bool ended = false;
    bool killed = false;
    juce::uint32 terminateRequestedAt = 0; // millisecond counter; 0: no request
    int exitStatus = -1;
    int readFd = -1;
    juce::MemoryOutputStream output; // owning thread only

    JUCE_DECLARE_NON_COPYABLE (NxChildProcess)
};
} // namespace nxjuce
