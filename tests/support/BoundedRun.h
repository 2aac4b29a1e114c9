#pragma once
// Running a read that a regression could make hang or flood memory, so that the regression fails
// the test instead: in a child process with a time limit, or in this process with a FIFO that is
// opened from the other end when the read is still waiting for it after a while. Header only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeltest
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEL_TEST_SANITIZED 1
#endif

/** Caps this process's address space at what it uses now plus extraMegabytes, so that a read
    without end fails its allocation instead of taking the machine's memory. Nothing happens in a
    sanitizer build (its shadow memory is counted against the cap). */
inline void capMemoryGrowth (size_t extraMegabytes = 2048)
{
#ifndef ZEL_TEST_SANITIZED
    long pages = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose (f);
    }
    if (pages <= 0)
        return;
    const rlim_t limit =
        (rlim_t)pages * (rlim_t)::sysconf (_SC_PAGESIZE) + (rlim_t)extraMegabytes * 1024 * 1024;
    rlimit cap{limit, limit};
    ::setrlimit (RLIMIT_AS, &cap);
#else
    (void)extraMegabytes;
#endif
}

/** Runs body in a child process (forked: only the calling thread goes on there) with its memory
    growth capped; the child's exit code is body's result (0 = passed). Fails the test when the
    child does not end within timeoutMs (it is killed) or dies of a signal. */
inline void expectChildPasses (const std::function<int()>& body, int timeoutMs = 20000, const char* what = "")
{
    std::fflush (nullptr);
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        capMemoryGrowth();
        ::_exit (body());
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        const pid_t done = ::waitpid (child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            ADD_FAILURE() << what << ": did not end within " << timeoutMs << " ms";
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (WIFSIGNALED (status))
        ADD_FAILURE() << what << ": died of signal " << WTERMSIG (status);
    else
        EXPECT_EQ (WEXITSTATUS (status), 0) << what;
}

/** A FIFO at path for as long as the object lives. When something in this process still waits to
    open it for reading after waitMs, it is opened from the writing end and closed again, which
    lets the waiting open return (and its read end): the test goes on, and rescued() tells it
    that the FIFO was waited for. */
class FifoWithRescue
{
public:
    explicit FifoWithRescue (std::string fifoPath, int waitMs = 3000) : path (std::move (fifoPath))
    {
        made = ::mkfifo (path.c_str(), 0600) == 0;
        rescuer = std::thread (
            [this, waitMs]
            {
                std::unique_lock lock (mutex);
                if (wake.wait_for (lock, std::chrono::milliseconds (waitMs), [this] { return done; }))
                    return;
                // Repeated until the reader's open is there (the open of a writer without a reader
                // fails) or the object goes.
                while (!done)
                {
                    const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                    {
                        ::close (fd);
                        wasRescued = true;
                    }
                    wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return done; });
                }
            });
    }

    ~FifoWithRescue()
    {
        {
            std::lock_guard lock (mutex);
            done = true;
        }
        wake.notify_all();
        rescuer.join();
        ::unlink (path.c_str());
    }

    bool ok() const noexcept { return made; }
    bool rescued() const noexcept { return wasRescued; }

private:
    const std::string path;
    bool made = false;
    std::atomic<bool> wasRescued{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread rescuer;
};
} // namespace zeltest
