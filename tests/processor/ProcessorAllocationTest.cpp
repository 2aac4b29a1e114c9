// processBlock allocates nothing: MIDI of every kind (program changes accepted), every unit
// running, one unit overridden, a listener tap, stereo and mono outputs.
#include "ProcessorTestUtil.h"

#include "support/CountingAllocator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace proctest;

TEST (ProcessorAllocation, CounterSeesNewAndMalloc)
{
    zeltest::AllocationCounter counter;
    void* p = ::operator new (16); // a direct call is never elided
    ::operator delete (p);
    juce::Array<int> grown;
    grown.add (1); // the framework's containers use malloc
    EXPECT_EQ (counter.stop(), 2);
}

TEST (ProcessorAllocation, ProcessBlockAllocatesNothing)
{
    auto p = makeProcessor();
    for (int i = 0; i < 3; ++i)
        p->getUserBank().addChildElement (new juce::XmlElement ("ZELState"));
    p->setMidiProgramChangeFilter (false);
    p->setFxBypass (3, true);

    struct Tap : ZelAudioProcessor::Listener
    {
        double sum = 0.0;
        void audioBlockProcessed (const juce::AudioBuffer<float>& b) override
        {
            sum += b.getRMSLevel (0, 0, b.getNumSamples());
        }
    } tap;
    p->addListener (&tap);

    // Every kind of message the callback decodes, spread over the block.
    const Event events[] = {
        {0, 0xb0, 2, 127},  {3, 0x90, 60, 120},  {64, 0xd0, 80, 0},  {100, 0xe0, 0, 80},
        {200, 0xb0, 1, 64}, {250, 0xb0, 100, 1}, {300, 0xa0, 60, 5}, {310, 0xc0, 1, 0},
        {400, 0x80, 60, 0}, {401, 0x90, 64, 90}, {511, 0xb0, 34, 3},
    };
    std::vector<juce::MidiBuffer> midi (8);
    for (auto& m : midi)
    {
        for (const auto& e : events)
        {
            const juce::uint8 bytes[3] = {e.status, e.data1, e.data2};
            m.addEvent (bytes, (e.status & 0xf0) == 0xc0 || (e.status & 0xf0) == 0xd0 ? 2 : 3, e.position);
        }
    }
    juce::AudioBuffer<float> stereo (2, blockSize), mono (1, 4096);

    // One block outside the count lets lazily made framework state settle.
    stereo.clear();
    juce::MidiBuffer warmUp;
    p->processBlock (stereo, warmUp);

    {
        zeltest::AllocationCounter counter;
        for (auto& m : midi)
        {
            stereo.clear();
            p->processBlock (stereo, m);
        }
        EXPECT_EQ (counter.stop(), 0);
    }
    EXPECT_GT (tap.sum, 0.0);

    setChannels (*p, 0, 1);
    p->processBlock (mono, warmUp);
    {
        zeltest::AllocationCounter counter;
        for (auto& m : midi)
        {
            mono.clear();
            p->processBlock (mono, m);
        }
        EXPECT_EQ (counter.stop(), 0);
    }

    // The program change went through without allocating and still arrives.
    EXPECT_TRUE (zeltest::runUntil ([&] { return p->getCurrentProgram() == 1; }, 2000));
    p->removeListener (&tap);
}
