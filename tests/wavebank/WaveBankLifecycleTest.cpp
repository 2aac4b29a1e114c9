// The bank's life across engines: one builds or loads, the others share it, the last counted
// engine frees it, and a later engine prepares it again.
#include "WaveBankTestUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
} // namespace
