/*
 * Sets up a processor and measures what it renders. The bank goes to disk before the processor is
 * constructed, and rendering then pushes blocks through processBlock on the calling thread. The
 * processor keeps its state between render calls, so a later call continues the sound of an
 * earlier one. Failed checks in the helpers are recorded, but do not by themselves end the calling
 * test.
 */
#include "ProcessorTestUtil.h"

#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace proctest
{
void writeInitBank (int count)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs>\r\n";
    for (int k = 0; k < count; ++k)
        text << "  <ZELState><CurrentProgram><ZELProgram><Name>Init " << k
             << "</Name><Author>Test</Author><Comment/><Parameters/></ZELProgram></CurrentProgram>"
                "</ZELState>\r\n";
    text << "</Programs>\r\n";
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The byte count above leaves out the terminator, so it is copied here from the empty literal.
    bytes.append ("", 1); // the bank file's terminating zero byte

    const juce::File file = zeltest::configHome().getChildFile ("ZEL").getChildFile ("Default.zelpresets");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

std::unique_ptr<ZelAudioProcessor> makeProcessor (bool waitForTables, bool sharedWaveCache)
{
    if (sharedWaveCache)
    {
        EXPECT_TRUE (zeltest::linkSharedWaveCache());
    }
    auto p = std::make_unique<ZelAudioProcessor>();
    p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    if (waitForTables)
    {
        // ASSERT_TRUE needs a void function; with EXPECT_TRUE a timeout still returns the
        // processor, possibly still loading.
        EXPECT_TRUE (zeltest::runUntil ([&] { return !p->isLoading(); }, 60000));
    }
    return p;
}

void setChannels (ZelAudioProcessor& p, int numInputs, int numOutputs)
{
    p.setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    ASSERT_EQ (p.getTotalNumInputChannels(), numInputs);
    ASSERT_EQ (p.getTotalNumOutputChannels(), numOutputs);
}

juce::MidiBuffer makeMidi (std::initializer_list<Event> events)
{
    juce::MidiBuffer midi;
    for (const auto& e : events)
    {
        const juce::uint8 bytes[3] = {e.status, e.data1, e.data2};
        // Program change and channel pressure carry one data byte, so data2 is dropped; the mask
        // removes the channel, e.g. 0xc3 gives 0xc0.
        const int size = (e.status & 0xf0) == 0xc0 || (e.status & 0xf0) == 0xd0 ? 2 : 3;
        midi.addEvent (bytes, size, e.position);
    }
    return midi;
}

std::vector<float> renderLeft (ZelAudioProcessor& p, int numBlocks, std::initializer_list<Event> events)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        auto midi = b == 0 ? makeMidi (events) : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return out;
}

std::initializer_list<Event> noteWithBreath()
{
    // Static, because a local list's backing array would be gone once the function returns.
    static const std::initializer_list<Event> events = {{0, 0xb0, 2, 127}, {0, 0x90, 60, 127}};
    return events;
}

double toneMagnitude (const float* x, size_t n, double hz, double rate)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // Rounding can push power just below zero, which sqrt would turn into NaN.
    return std::sqrt (std::max (0.0, power)) / (double)n;
}
} // namespace proctest
