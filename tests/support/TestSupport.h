#pragma once
// Shared fixtures for every test binary: the private test home, the shared wave cache,
// pumping the message loop, and the snapshot folder for pictures a person looks at.
#include <juce_events/juce_events.h>
#include <functional>
#include <string>

namespace zeltest
{
/** The private home folder of this test process (HOME and XDG_CONFIG_HOME point into it). */
juce::File testHome();

/** $XDG_CONFIG_HOME of this process (testHome()/.config). */
juce::File configHome();

/** An empty folder at testHome()/relativePath: whatever was there is removed first. */
juce::File freshFolder (const juce::String& relativePath);

/** Binds a Unix domain socket at path and closes it: the socket file stays, with no listener.
    False when it cannot be made (a path longer than a socket address holds). */
bool makeSocketFile (const std::string& path);

/** Makes the shared wave cache (built once per test run by the wavebank fixture) visible as
    this process's own ZEL/wavecache.dat. Returns false when the fixture has not run. */
bool linkSharedWaveCache();

/** Runs the message loop until pred() is true or timeoutMs passed; returns pred(). */
bool runUntil (const std::function<bool()>& pred, int timeoutMs = 5000);

/** Runs the message loop for ms milliseconds. */
void pumpFor (int ms);

/** Folder where tests write PNG snapshots for a person to look at (created on demand). */
juce::File snapshotDir();

/** Captures what is written to a standard stream (its file descriptor: 1 output, 2 error)
    between construction and finish. */
class OutputCapture
{
public:
    explicit OutputCapture (int streamFd);
    ~OutputCapture();
    std::string finish(); // stops capturing and returns what was written
private:
    int fd;
    int savedFd = -1;
    int tmpFd = -1;
    bool active = false;
};

/** Captures standard output written by the calling thread's code between begin and end. */
struct StdoutCapture : OutputCapture
{
    StdoutCapture() : OutputCapture (1) {}
};

/** Captures standard error between begin and end. */
struct StderrCapture : OutputCapture
{
    StderrCapture() : OutputCapture (2) {}
};

/** Collects what is written to the framework's log while it lives, and then gives the log back
    to the logger it found (in a Debug build, the one that fails a test on a failed assertion). */
struct LogCapture : juce::Logger
{
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::String text() const { return lines.joinIntoString ("\n"); }

    juce::StringArray lines;

private:
    juce::Logger* const previous;
};

/** Sets an environment variable (unsets it for nullptr) while it lives and puts the old value back. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value);
    ~ScopedEnvironment();
private:
    std::string name, previous;
    bool wasSet;
};
} // namespace zeltest
