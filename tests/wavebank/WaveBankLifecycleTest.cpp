// The bank's life across engines: one builds or loads, the others share it, the last counted
// engine frees it, and a later engine prepares it again.
#include "WaveBankTestUtil.h"
#include "engine/EnginePaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using wavetest::EngineWithBank;

time_t cacheMtime()
{
    struct stat st
    {
    };
    return ::lstat (wavetest::cachePathOfThisProcess().c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST (WaveBankLifecycle, SecondEngineSharesTheBankAndTheLastEngineFreesIt)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    auto first = std::make_unique<EngineWithBank>();
    {
        zeltest::StdoutCapture out;
        first->load();
        EXPECT_EQ (out.finish(), ""); // loaded from the cache: no line
    }
    ASSERT_TRUE (WaveBank::isReady());
    EXPECT_TRUE (first->thread->isDone());
    EXPECT_STREQ (WaveBank::waveStatusText, "");
    const float* buffer = WaveBank::sampleBuffer;
    const uint64_t hash = wavetest::bankHash();

    auto second = std::make_unique<EngineWithBank>();
    {
        zeltest::StdoutCapture out;
        second->load();
        EXPECT_EQ (out.finish(), "");
    }
    EXPECT_TRUE (second->thread->isDone());
    EXPECT_EQ (WaveBank::instanceCount.load(), 2);
    EXPECT_EQ (WaveBank::sampleBuffer, buffer);
    EXPECT_EQ (wavetest::bankHash(), hash);

    // An engine whose thread never ran did not count itself and cannot free the bank.
    {
        ZelCore neverStarted;
        neverStarted.resetAll();
    }
    EXPECT_TRUE (WaveBank::isReady());
    EXPECT_EQ (WaveBank::instanceCount.load(), 2);

    first.reset();
    EXPECT_TRUE (WaveBank::isReady());
    EXPECT_EQ (WaveBank::sampleBuffer, buffer);
    EXPECT_EQ (wavetest::bankHash(), hash);

    second.reset();
    EXPECT_FALSE (WaveBank::isReady());
    EXPECT_EQ (WaveBank::instanceCount.load(), 0);
    EXPECT_EQ (WaveBank::sampleBuffer, nullptr);
    EXPECT_EQ (WaveBank::wavePointers, nullptr);
    EXPECT_EQ (WaveBank::harmonicCounts, nullptr);

    // A later engine loads it again, with the same content.
    EngineWithBank later;
    later.load();
    ASSERT_TRUE (WaveBank::isReady());
    EXPECT_EQ (wavetest::bankHash(), hash);
}

TEST (WaveBankLifecycle, EnginesStartedTogetherPrepareTheBankOnce)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    const time_t before = cacheMtime();
    constexpr int count = 4;
    std::vector<std::unique_ptr<ZelCore>> engines;
    std::vector<std::unique_ptr<LoadingThread>> threads;
    for (int i = 0; i < count; ++i)
    {
        engines.push_back (std::make_unique<ZelCore>());
        engines.back()->resetAll();
        threads.push_back (std::make_unique<LoadingThread> (engines.back().get()));
    }
    zeltest::StdoutCapture out;
    for (auto& t : threads)
        t->startThread();
    for (auto& t : threads)
        ASSERT_TRUE (t->waitForThreadToExit (-1));
    EXPECT_EQ (out.finish(), "");
    EXPECT_TRUE (WaveBank::isReady());
    EXPECT_EQ (WaveBank::instanceCount.load(), count);
    EXPECT_EQ (cacheMtime(), before); // nobody rebuilt or rewrote it
    threads.clear();
    engines.clear();
    EXPECT_EQ (WaveBank::instanceCount.load(), 0);
    EXPECT_EQ (WaveBank::sampleBuffer, nullptr);
}

// A host closes its last instance while it opens new ones: engines are made, loaded, played and
// destroyed on several threads at once. The last engine's destructor frees the bank only when no
// new engine's loading thread has counted itself, so no engine ever reads a freed table (the
// sanitizer builds run this).
TEST (WaveBankLifecycle, EnginesMadeAndDestroyedOnSeveralThreadsNeverShareAFreedBank)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    constexpr int threadCount = 3, rounds = 3;
    zeltest::StdoutCapture out;
    std::atomic<int> unfinished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back (
            [&, t]
            {
                std::vector<float> left (256), right (256);
                float* outputs[2] = {left.data(), right.data()};
                for (int r = 0; r < rounds; ++r)
                {
                    EngineWithBank e;
                    e.load();
                    // Counted: whichever engine counted first is preparing the bank, and nobody
                    // frees it while this engine lives.
                    while (!WaveBank::isReady())
                        std::this_thread::yield();
                    e.engine->setParameter (param::Osc1Sync + 3, 10.0f); // OSC 1 saw
                    e.engine->processMidiMessage (0x90, 48 + 12 * t, 100, 0);
                    e.engine->processController (e.engine->getBreathCC(), 127, 0);
                    for (int b = 0; b < 4; ++b)
                        e.engine->renderBlock (nullptr, outputs, 256);
                    for (float v : left)
                        if (!std::isfinite (v))
                            unfinished.fetch_add (1);
                }
            });
    for (auto& th : threads)
        th.join();
    out.finish();
    EXPECT_EQ (unfinished.load(), 0);
    EXPECT_EQ (WaveBank::instanceCount.load(), 0);
    EXPECT_FALSE (WaveBank::isReady());
    EXPECT_EQ (WaveBank::sampleBuffer, nullptr);
}
} // namespace

// The status text is written by the loading thread while another thread shows it: a reader sees
// one whole text, never a mix of two (and the sanitizer sees no race).
TEST (WaveBankLifecycle, TheStatusTextIsReadWholeWhileTheLoadingThreadWritesIt)
{
    const std::string texts[] = {"Loading from cache...", "Generating DWGS 12 ...", ""};
    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
                setWaveStatusText (texts[i % 3].c_str());
            done.store (true);
        });
    int read = 0;
    while (!done.load() || read < 100)
    {
        char copy[WaveBank::statusTextSize];
        const auto n = copyWaveStatusText (copy, sizeof copy);
        ASSERT_EQ (n, std::strlen (copy));
        ASSERT_TRUE (copy == texts[0] || copy == texts[1] || copy == texts[2]) << copy;
        ++read;
    }
    writer.join();
    char small[8];
    setWaveStatusText ("Saving to cache...");
    EXPECT_EQ (copyWaveStatusText (small, sizeof small), 7u) << "cut to the buffer, terminated";
    EXPECT_STREQ (small, "Saving ");
    setWaveStatusText ("");
}
