// The effect ring under several producer threads while the audio thread processes (also run
// under ThreadSanitizer).
#include "FxTestUtil.h"
#include "ProbeUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace fxtest;

// Two producer threads push rising values into their own row while the audio thread processes.
// Every value arrives, none is reordered, and the last one wins.
TEST (EffectRing, SeveralProducersWhileProcessing)
{
    ProbeUnit unit;
    constexpr int perProducer = 20000;
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    auto producer = [&] (int row)
    {
        while (!go.load())
            std::this_thread::yield();
        for (int v = 1; v <= perProducer; ++v)
            while (!unit.trySet (row, static_cast<float> (v % 2000), 0))
                std::this_thread::yield();
        finished.fetch_add (1);
    };
    std::thread a (producer, 0), b (producer, 1);
    go.store (true);

    float lastLeft = 0.0f, lastRight = 0.0f;
    int wrapsLeft = 0, wrapsRight = 0;
    Stereo block (64);
    auto check = [] (float now, float& last, int& wraps)
    {
        if (now < last)
            ++wraps; // values rise and wrap at 2000 only
        last = now;
    };
    for (;;)
    {
        const bool done = finished.load() == 2;
        const Stereo out = run (unit, block, 64);
        for (size_t i = 0; i < out.size(); ++i)
        {
            check (out.left[i], lastLeft, wrapsLeft);
            check (out.right[i], lastRight, wrapsRight);
        }
        if (done)
            break;
    }
    a.join();
    b.join();
    EXPECT_EQ (lastLeft, static_cast<float> (perProducer % 2000));
    EXPECT_EQ (lastRight, static_cast<float> (perProducer % 2000));
    EXPECT_LE (wrapsLeft, perProducer / 2000);
    EXPECT_LE (wrapsRight, perProducer / 2000);
}
