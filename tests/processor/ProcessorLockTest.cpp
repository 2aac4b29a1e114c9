// The audio thread takes no lock: processBlock with MIDI of every kind, and host automation handed
// over on the audio thread as the plug-in wrappers do it, while another host thread automates all
// parameters and the message thread loads programs and restores the state.
#include "ProcessorTestUtil.h"

#include "support/CountingLocks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

using namespace proctest;

TEST (ProcessorLocks, CounterSeesBlockingLocksOnly)
{
    std::mutex m;
    juce::CriticalSection section;
    zeltest::LockCounter counter;
    m.lock();
    m.unlock();
    section.enter();
    section.exit();
    if (m.try_lock()) // a try-lock never waits
        m.unlock();
    EXPECT_EQ (counter.stop(), 2);
}

TEST (ProcessorLocks, AudioThreadTakesNoLockWhileEverythingMoves)
{
    writeInitBank (3);
    auto p = makeProcessor();
    p->setMidiProgramChangeFilter (false);
    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 227);
    juce::MemoryBlock state;
    p->getStateInformation (state);

    constexpr int numBlocks = 400;
    std::atomic<bool> done{false};
    std::atomic<long> locks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            std::mt19937 random (3);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            for (int k = 0; k < numBlocks; ++k)
            {
                const auto b = (uint8_t)(k % 128);
                auto midi = makeMidi ({{0, 0xb0, 2, b},
                                       {5, 0x90, (uint8_t)(48 + k % 24), 100},
                                       {64, 0xe0, 0, b},
                                       {100, 0xd0, b, 0},
                                       {200, 0xb0, 1, b},
                                       {300, 0xc0, (uint8_t)(k % 3), 0},
                                       {400, 0x80, (uint8_t)(48 + k % 24), 0}});
                buffer.clear();
                zeltest::LockCounter counter;
                // Host automation that arrives with the block: the framework's wrappers store the
                // value and call the parameter's listeners on this thread (under the framework's
                // own listener lock, which is theirs, not ours).
                for (int j = 0; j < 8; ++j)
                {
                    const int index = (k * 8 + j) % params.size();
                    params[index]->setValue (value (random));
                    p->parameterValueChanged (index, params[index]->getValue());
                }
                p->processBlock (buffer, midi);
                locks += counter.stop();
            }
            done = true;
        });
    std::thread host (
        [&]
        {
            std::mt19937 random (5);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            for (int round = 0; round < 50 && !done; ++round)
                for (auto* param : params)
                    param->setValueNotifyingHost (value (random));
        });
    for (int load = 0; load < 200 && !done; ++load)
    {
        if (load % 4 == 3)
            p->setStateInformation (state.getData(), (int)state.getSize());
        else
            p->setCurrentProgram (load % 3);
        zeltest::pumpFor (2);
    }
    EXPECT_TRUE (zeltest::runUntil ([&] { return done.load(); }, 120000));
    audio.join();
    host.join();
    EXPECT_EQ (locks.load(), 0) << "locks taken on the audio thread in " << numBlocks << " blocks";
}
