#pragma once
// Replacements of the blocking pthread and semaphore calls (mutex, read-write lock, spin lock and
// semaphore waits; a condition wait needs its mutex first) that count the calls made on one thread while
// counting is switched on there, then do what the C library does. Try-locks are not counted: they never wait.
// Link CountingLocks.cpp only into the test binaries that use it (not under ThreadSanitizer, whose
// runtime replaces the same calls).
//
//     zeltest::LockCounter counter;   // counts on the constructing thread
//     processor.processBlock (buffer, midi);
//     EXPECT_EQ (counter.stop(), 0);
namespace zeltest
{
class LockCounter
{
public:
    /** Starts counting the blocking calls made by the calling thread. */
    LockCounter() noexcept;
    ~LockCounter();

    /** Stops counting (if still counting) and returns the number of calls. */
    long stop() noexcept;

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

private:
    long startCount;
    long stoppedCount = -1;
};
} // namespace zeltest
