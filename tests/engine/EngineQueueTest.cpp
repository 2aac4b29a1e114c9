// The two rings and the ramp slots: capacity, ordering under two producers, the 64-sample
// chunk schedule of the render, and the ramp slot rules.
#include "engine/ZelCore.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
TEST (EngineRing, HoldsCapacityMinusOne)
{
    LockFreeQueue<int> ring (8192);
    for (int i = 0; i < 8191; ++i)
        ASSERT_TRUE (ring.push (i)) << i;
    EXPECT_FALSE (ring.push (8191)); // the 8192nd is dropped
    for (int i = 0; i < 8191; ++i)
    {
        ASSERT_NE (ring.front(), nullptr);
        ASSERT_EQ (*ring.front(), i);
        ring.pop();
    }
    EXPECT_EQ (ring.front(), nullptr);
    EXPECT_TRUE (ring.push (1)); // room again after the drain
}

/** Stalls the one producer thread that asks for it between its fullness check and its claim. */
struct StallOnce
{
    static inline thread_local bool stallHere = false;
    static inline std::atomic<bool> stalled{false}, resume{false};
    static void beforeClaim() noexcept
    {
        if (!stallHere)
            return;
        stallHere = false;
        stalled = true;
        while (!resume)
            std::this_thread::yield();
    }
};

TEST (EngineRing, AProducerHeldUpForAWholeLapClaimsNoUnfreedSlot)
{
    StallOnce::stalled = false; // (a repeated run starts afresh)
    StallOnce::resume = false;
    // A producer checks the ring of 8 (not full) and is held up before its claim. Meanwhile the
    // ring goes round a whole lap and fills: entries 9..15 wait in slots 1..7, and the claim
    // index stands where the held producer saw it, modulo the capacity. When it resumes it must
    // find the ring full, and so must the next producer: the consumer then reads 9..15 and
    // nothing written over them.
    using Ring = LockFreeQueue<int, StallOnce>;
    Ring ring (8);
    std::atomic<int> heldResult{-1};
    std::thread held (
        [&]
        {
            StallOnce::stallHere = true;
            heldResult = ring.push (-1) ? 1 : 0;
        });
    while (!StallOnce::stalled)
        std::this_thread::yield();

    int next = 0;
    for (; next < 9; ++next) // a whole lap and one more, consumed as it goes
    {
        ASSERT_TRUE (ring.push (next));
        ring.pop();
    }
    for (; next < 16; ++next)
        ASSERT_TRUE (ring.push (next));
    StallOnce::resume = true;
    held.join();
    EXPECT_EQ (heldResult.load(), 0) << "the held producer claimed a slot of a full ring";
    EXPECT_FALSE (ring.push (100)) << "the ring took an entry over its capacity";

    std::vector<int> read;
    while (const int* e = ring.front())
    {
        read.push_back (*e);
        ring.pop();
        if (read.size() > 16)
            break;
    }
    EXPECT_EQ (read, (std::vector<int>{9, 10, 11, 12, 13, 14, 15}));
}

TEST (EngineRing, FullDataQueueRefusesWithoutPrinting)
{
    // The 8192nd entry does not fit. Nothing is printed: a producer may be the audio thread,
    // and a parameter whose conversion is refused is converted again by the render.
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    for (int i = 0; i < 8191; ++i)
        engine->queueValue (&d.transpose, (float)i);

    zeltest::StdoutCapture capture;
    engine->queueValue (&d.masterTune, 5.0f);
    engine->queuePointer (&d.filter2Input, d.bus2Delayed);
    std::fflush (stdout);
    EXPECT_EQ (capture.finish(), "");

    engine->processDataQueue (UINT32_MAX);
    EXPECT_EQ (d.transpose, 8190.0f);
    EXPECT_EQ (d.masterTune, 0.0f);
    EXPECT_EQ (d.filter2Input, nullptr);
}

TEST (EngineRing, NoteEventsWakeTheEngineEvenWhenTheRingIsFull)
{
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    for (int i = 0; i < 8191; ++i)
        engine->queueRamp (1.0f, &d.masterLevel, 0.0f);
    EXPECT_EQ (d.notePending.load(), 0);
    engine->queueNoteOn (0, 60, 100, 0);
    EXPECT_EQ (d.notePending.load(), 1);
}

// Two producers push numbered entries while one consumer drains: every entry arrives exactly
// once and in its producer's order. Run under ThreadSanitizer too.
TEST (EngineRing, TwoProducersOneConsumerDeliverEveryEntryOnce)
{
    struct Entry
    {
        uint32_t producer, sequence;
    };
    constexpr uint32_t perProducer = 200000;
    LockFreeQueue<Entry> ring (8192);
    std::atomic<bool> go{false};

    auto produce = [&] (uint32_t id)
    {
        while (!go.load())
            std::this_thread::yield();
        for (uint32_t s = 0; s < perProducer; ++s)
            while (!ring.push ({id, s}))
                std::this_thread::yield(); // full: the test retries; the engine would drop
    };
    std::thread a (produce, 0), b (produce, 1);

    std::vector<uint32_t> next (2, 0);
    uint64_t received = 0;
    bool ordered = true;
    go.store (true);
    while (received < 2ull * perProducer)
    {
        const Entry* e = ring.front();
        if (e == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        ordered = ordered && e->producer < 2 && e->sequence == next[e->producer];
        ++next[e->producer & 1];
        ++received;
        ring.pop();
    }
    a.join();
    b.join();
    EXPECT_TRUE (ordered);
    EXPECT_EQ (next[0], perProducer);
    EXPECT_EQ (next[1], perProducer);
    EXPECT_EQ (ring.front(), nullptr);
}

// The engine's own producers on two threads against the render-side drain: each producer's
// writes arrive in order and none is lost (4000 each fit the ring even if the drain stalls).
TEST (EngineRing, EngineProducersOnTwoThreadsAgainstTheDrain)
{
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    constexpr int count = 4000;
    std::atomic<int> producersDone{0};
    auto produce = [&] (float* target)
    {
        for (int i = 1; i <= count; ++i)
            engine->queueValue (target, (float)i);
        producersDone.fetch_add (1);
    };
    float previous[2] = {0.0f, 0.0f};
    bool monotonic = true;
    std::thread a (produce, &d.transpose), b (produce, &d.masterTune);
    for (;;)
    {
        const bool finished = producersDone.load() == 2;
        engine->processDataQueue (UINT32_MAX);
        monotonic = monotonic && d.transpose >= previous[0] && d.masterTune >= previous[1];
        previous[0] = d.transpose;
        previous[1] = d.masterTune;
        if (finished)
            break;
    }
    a.join();
    b.join();
    EXPECT_TRUE (monotonic);
    EXPECT_EQ (d.transpose, (float)count);
    EXPECT_EQ (d.masterTune, (float)count);
}

// Simulates the render's drain schedule: at every sample i with i % 64 == 0 it drains up to
// i + 63, and records the target per sample.
std::vector<float> renderSchedule (ZelCore& engine, float& target, int samples)
{
    std::vector<float> seen;
    for (int i = 0; i < samples; ++i)
    {
        if ((i & 63) == 0)
            engine.processDataQueue ((uint32_t)i + 63);
        seen.push_back (target);
    }
    return seen;
}

TEST (EngineChunks, EntriesTakeEffectAtTheStartOfTheirChunkInRingOrder)
{
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    engine->queueValue (&d.transpose, 7.0f, 100); // due in the chunk 64..127
    engine->queueValue (&d.masterTune, 3.0f, 0);  // due at once, but behind the entry above
    float* const tune = &d.masterTune;

    std::vector<float> transposeSeen, tuneSeen;
    for (int i = 0; i < 192; ++i)
    {
        if ((i & 63) == 0)
            engine->processDataQueue ((uint32_t)i + 63);
        transposeSeen.push_back (d.transpose);
        tuneSeen.push_back (*tune);
    }
    EXPECT_EQ (transposeSeen[63], 0.0f);
    EXPECT_EQ (transposeSeen[64], 7.0f);
    EXPECT_EQ (tuneSeen[63], 0.0f) << "an entry behind one not yet due must wait";
    EXPECT_EQ (tuneSeen[64], 3.0f);

    // Times are compared unsigned: an entry at the last sample of a chunk belongs to it.
    engine->queueValue (&d.transpose, 9.0f, 191);
    const std::vector<float> seen = renderSchedule (*engine, d.transpose, 192);
    EXPECT_EQ (seen[127], 7.0f);
    EXPECT_EQ (seen[128], 9.0f);
}

class EngineRamps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<ZelCore>();
        engine->setSampleRate (1000.0); // one sample per millisecond
        engine->parkAllRamps();
    }

    void step (int samples)
    {
        for (int i = 0; i < samples; ++i)
            engine->stepRamps();
    }

    int slotDriving (const float* target) const
    {
        for (int s = 0; s < ZelCore::numRamps; ++s)
            if (engine->getRamp (s).target == target && engine->getRamp (s).samplesLeft > 0)
                return s;
        return -1;
    }

    std::unique_ptr<ZelCore> engine;
    float targets[20]{};
};

TEST_F (EngineRamps, ZeroLengthWritesAtOnceAndFreesTheSlotOfThatTarget)
{
    engine->startRamp (1.0f, &targets[0], 0.1f); // 100 samples
    step (10);
    ASSERT_GE (slotDriving (&targets[0]), 0);
    engine->startRamp (5.0f, &targets[0], 0.0004f); // shorter than one sample
    EXPECT_EQ (targets[0], 5.0f);
    EXPECT_EQ (slotDriving (&targets[0]), -1);
    step (50);
    EXPECT_EQ (targets[0], 5.0f);
}

TEST_F (EngineRamps, SecondRampOnATargetRestartsFromItsPresentValue)
{
    engine->startRamp (1.0f, &targets[0], 0.0105f); // 10 samples (integer part), 0.1 per sample
    step (5);
    EXPECT_NEAR (targets[0], 0.5f, 1e-6f);
    engine->startRamp (0.0f, &targets[0], 0.0105f); // back down from 0.5 in 10 samples
    step (1);
    EXPECT_NEAR (targets[0], 0.45f, 1e-6f) << "no jump at the restart";
    step (9);
    engine->finishRamps();
    EXPECT_EQ (targets[0], 0.0f);
    for (int s = 0; s < ZelCore::numRamps; ++s)
        EXPECT_EQ (engine->getRamp (s).target, engine->getParkTarget());
}

TEST_F (EngineRamps, WithAllSlotsBusyTheShortestIsOustedAndJumpsToItsEnd)
{
    // Slot s gets target s with 100 - s samples, except that slots 14 and 15 tie at 50.
    for (int s = 0; s < 16; ++s)
        engine->startRamp (1.0f + (float)s, &targets[s], (s >= 14 ? 50.0f : 100.0f - (float)s) / 1000.0f);
    for (int s = 0; s < 16; ++s)
        ASSERT_EQ (slotDriving (&targets[s]), s);

    engine->startRamp (-1.0f, &targets[16], 0.2f);
    EXPECT_EQ (slotDriving (&targets[16]), 15) << "the later slot wins a tie";
    EXPECT_EQ (targets[15], 16.0f) << "the ousted ramp jumps to its end";
    EXPECT_EQ (slotDriving (&targets[14]), 14);
}

TEST_F (EngineRamps, FinishedRampsLandExactlyOnTheirEnds)
{
    const float ends[3] = {0.3f, -7.77f, 1234.5f};
    for (int k = 0; k < 3; ++k)
        engine->startRamp (ends[k], &targets[k], 0.013f * (float)(k + 1));
    step (39);
    engine->finishRamps();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (targets[k], ends[k]);
}
} // namespace

namespace
{
// The LFO meter: the audio thread adds while the page's timer takes; no sample is lost or
// counted twice, and sum and count always come from the same samples.
TEST (LfoMeter, TakesAreAtomicAgainstTheAdds)
{
    LfoOutputMeter meter;
    constexpr int blocks = 200000;
    std::atomic<bool> done{false};
    std::thread audio (
        [&]
        {
            for (int i = 0; i < blocks; ++i)
                meter.add (0.5f * 3.0f, 3); // three samples of 0.5
            done.store (true);
        });
    uint64_t taken = 0;
    bool meansExact = true;
    auto take = [&]
    {
        const uint64_t word = meter.sumAndCount.exchange (0);
        const uint32_t count = (uint32_t)word;
        float sum;
        const uint32_t bits = (uint32_t)(word >> 32);
        std::memcpy (&sum, &bits, 4);
        taken += count;
        if (count > 0 && count < (1u << 20)) // exact while the float sum holds every half
            meansExact = meansExact && sum == 0.5f * (float)count;
    };
    while (!done.load())
        take();
    audio.join();
    take();
    EXPECT_EQ (taken, 3ull * blocks);
    EXPECT_TRUE (meansExact);

    meter.add (2.0f, 4);
    EXPECT_EQ (meter.takeMean(), 0.5f);
    EXPECT_EQ (meter.takeMean(), 0.5f) << "nothing new: the previous mean";
}

// Nobody takes for a long time (an editor closed): the mean stays the mean of what the audio side
// fed. Without a restart the float sum stops growing long before the count wraps, and the mean
// sinks towards zero.
TEST (LfoMeter, ALongStretchWithoutATakeStillGivesTheMean)
{
    LfoOutputMeter meter;
    for (int i = 0; i < 20'000'000; ++i) // 64-sample blocks of 0.3: about eight hours at 44.1 kHz
        meter.add (0.3f * 64.0f, 64);
    EXPECT_NEAR (meter.takeMean(), 0.3f, 1.0e-3f);
}

// Program loads while blocks are being rendered leave their entries to the render; a later
// reset() (prepareToPlay, no block running) settles whatever piled up, so a ring that filled
// while no device ran never keeps the program from arriving.
TEST (EngineLifeCycle, LoadsDuringPlaybackWaitForTheRenderAndResetSettlesThem)
{
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    DspState& d = engine->getDspState();
    float left[1], right[1];
    float* outputs[2] = {left, right};
    engine->renderBlock (nullptr, outputs, 0); // a block claims the rings' consumer role
    EXPECT_TRUE (engine->isRenderRunning());

    ProgramRecord record;
    record.values[param::Transpose] = 5.0f;
    record.values[param::MasterLevel] = 4.0f;
    engine->setProgramValues (record);
    EXPECT_EQ (d.transpose, 0.0f) << "no drain while blocks are being rendered";
    engine->processDataQueue (UINT32_MAX);
    EXPECT_EQ (d.transpose, 5.0f);

    // Many loads and no render: both rings fill up and drop.
    for (int i = 0; i < 100; ++i)
    {
        record.values[param::Transpose] = (float)(i % 24);
        engine->setProgramValues (record);
    }
    record.values[param::Transpose] = -7.0f;
    record.values[param::MasterLevel] = 8.0f;
    engine->setProgramValues (record); // lost in the full rings
    engine->reset();
    EXPECT_FALSE (engine->isRenderRunning());
    EXPECT_EQ (d.transpose, -7.0f);
    EXPECT_EQ (d.masterLevelSet, 0.8f);
    // The ramp of the smoothed level is queued again and reaches its value.
    engine->processEvents (UINT32_MAX);
    for (int i = 0; i < 2300; ++i)
        engine->stepRamps();
    engine->finishRamps();
    EXPECT_EQ (d.masterLevel, 0.8f);
}
} // namespace

// One thread loads programs in a loop while another renders blocks and, at random moments,
// prepares again (setSampleRate and reset), and a third plays controllers and reads the monitors.
// Whoever drains, the rings keep one consumer: afterwards every kind of change still arrives (a
// ring corrupted by two consumers reports full for good and drops plain values, routing choices
// and raw controller values). Run under ThreadSanitizer it also proves the shared values race-free.
TEST (EngineLifeCycle, ProgramLoadsRacingRendersAndResetsLeaveEveryParameterReachingTheEngine)
{
    constexpr int loads = 1500, minimumBlocks = 3000;
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    engine->setSampleRate (48000.0);
    engine->reset();

    zeltest::StdoutCapture capture; // a flood of loads fills the rings now and then: dropped, and said
    std::atomic<bool> loading{true};
    std::thread loader (
        [&]
        {
            ProgramRecord record;
            for (int i = 0; i < loads; ++i)
            {
                record.values[param::Transpose] = (float)(i % 24 - 12);
                record.values[param::Filter1Type] = (float)(i % 4);
                record.values[param::Mod1Source1 + 2] = (float)(i % 7);
                engine->setProgramValues (record);
            }
            loading.store (false);
        });
    std::thread player (
        [&]
        {
            for (int i = 0; loading.load(); ++i)
            {
                engine->processController (engine->getBreathCC(), i % 128, 0);
                engine->processController (engine->getVibratoCC(), (i * 7) % 128, 0);
                float monitors = engine->getVibratoOutput() + engine->getLfoMean (i % 2);
                EXPECT_TRUE (std::isfinite (monitors));
                std::this_thread::yield();
            }
        });

    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<float> left (64), right (64);
    float* outputs[2] = {left.data(), right.data()};
    int blocks = 0, resets = 0;
    for (; blocks < minimumBlocks || loading.load(); ++blocks)
    {
        engine->renderBlock (nullptr, outputs, 1 + (int)(next() >> 26)); // 1..64 samples
        if ((next() >> 24) < 8)                                          // about one block in 32
        {
            engine->setSampleRate (48000.0);
            engine->reset();
            ++resets;
        }
    }
    loader.join();
    player.join();
    capture.finish();
    std::printf ("%d program loads, %d blocks, %d resets\n", loads, blocks, resets);
    EXPECT_GT (resets, 0);

    // The flood may have left the data ring full of older loads; the next block settles them.
    // Then every kind of change reaches the render state at the block after it.
    engine->renderBlock (nullptr, outputs, 64);
    const DspState& d = engine->getDspState();
    ProgramRecord last;
    last.values[param::Transpose] = 7.0f;
    last.values[param::Filter1Type] = 2.0f;     // HPF12: a routing pointer and a mask
    last.values[param::Mod1Source1 + 2] = 3.0f; // a destination choice
    last.values[param::MasterLevel] = 3.0f;
    engine->setProgramValues (last);
    engine->processController (engine->getBreathCC(), 100, 0);
    engine->renderBlock (nullptr, outputs, 64);
    EXPECT_EQ (d.transpose, 7.0f);
    EXPECT_EQ (d.filterTap[0], d.ladderHpf12.lanePtr (0));
    EXPECT_EQ (d.filterTypeMask[0], 0.0f);
    EXPECT_NE (d.modSlots[0].destination, &d.mod.sink);
    EXPECT_EQ (d.masterLevelSet, 0.3f);
    EXPECT_NEAR (d.breathRaw, 12800.0f / 16383.0f, 1.0e-4f); // 14 bits, fine part 0

    // And a long run of single changes never meets a full ring.
    for (int i = 0; i < 5000; ++i)
    {
        engine->setParameter (param::Transpose, (float)(i % 24));
        engine->renderBlock (nullptr, outputs, 64);
        ASSERT_EQ (d.transpose, (float)(i % 24)) << "change " << i;
    }
}
