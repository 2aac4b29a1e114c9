#include "PluginHarness.h"

#if ZEL_COUNT_ALLOCATIONS
#include "support/CountingAllocator.h"
#endif
#include "support/Measure.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plugtest
{
const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

juce::File bundle (Format f)
{
    return juce::File (ZEL_PLUGIN_DIR).getChildFile (f == Format::vst3 ? "ZEL3.vst3" : "ZEL3.lv2");
}

Plugin::~Plugin()
{
    instance.reset();
    format.reset();
}

void writeSineBank (bool withQuiet)
{
    juce::String parameters;
    const auto set = [&] (const juce::String& id, const juce::String& value)
    { parameters << "<" << id << ">" << value << "</" << id << ">"; };
    for (int n = 1; n <= 4; ++n)
    {
        const juce::String osc = "Osc" + juce::String (n);
        for (const char* level : {"SawLevel", "TriLevel", "PwmLevel", "NoiseLevel", "Tune"})
            set (osc + level, "0");
        set (osc + "Output1", "Off");
        set (osc + "Output2", "Off");
    }
    set ("Osc1TriLevel", "10");
    set ("Osc1Waveform2", "SIN");
    set ("Osc1Output1", "On");
    for (const char* filter : {"Filter1", "Filter2"})
    {
        set (juce::String (filter) + "Frequency", "10");
        set (juce::String (filter) + "Resonance", "0");
        set (juce::String (filter) + "Breath", "0");
    }
    set ("Filter3Enabled", "Off");
    set ("Mod1Depth", "0");
    set ("Analog", "0");

    const auto program = [] (const char* name, const juce::String& values)
    {
        return juce::String ("  <ZELState><CurrentProgram><ZELProgram><Name>") + name +
               "</Name><Author>Test</Author><Comment/><Parameters>" + values +
               "</Parameters></ZELProgram></CurrentProgram></ZELState>\r\n";
    };
    juce::String text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs>\r\n" + program ("Sine", parameters);
    if (withQuiet)
        text << program ("Quiet", parameters + "<MasterLevel>0</MasterLevel><Transpose>-12</Transpose>");
    text << "</Programs>\r\n";
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    bytes.append ("", 1); // the bank file's terminating zero byte
    const auto file = zeltest::configHome().getChildFile ("ZEL").getChildFile ("Default.zelpresets");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

Plugin load (Format f, double rate, int blockSize)
{
    Plugin plugin;
    if (f == Format::vst3)
        plugin.format = std::make_unique<juce::VST3PluginFormat>();
    else
        plugin.format = std::make_unique<juce::LV2PluginFormat>();

    juce::OwnedArray<juce::PluginDescription> types;
    plugin.format->findAllTypesForFile (types, bundle (f).getFullPathName());
    if (types.size() != 1)
    {
        ADD_FAILURE() << formatName (f) << ": " << types.size() << " plug-ins found in "
                      << bundle (f).getFullPathName();
        return {};
    }
    juce::String error;
    plugin.instance = plugin.format->createInstanceFromDescription (*types[0], rate, blockSize, error);
    if (plugin.instance == nullptr)
        ADD_FAILURE() << formatName (f) << ": " << error;
    return plugin;
}

void prepare (juce::AudioPluginInstance& p, double rate, int maxBlock)
{
    p.releaseResources();
    p.enableAllBuses();
    p.setRateAndBufferSizeDetails (rate, maxBlock);
    p.prepareToPlay (rate, maxBlock);
}

std::vector<Event> noteWithBreath (int position)
{
    return {{position, 0xb0, 2, 127}, {position, 0x90, 69, 127}};
}

BlockPattern constantBlocks (int n)
{
    return [n] (int) { return n; };
}

BlockPattern varyingBlocks (int maxBlock)
{
    return [maxBlock] (int k)
    {
        if (k % 7 == 3)
            return 0;
        // A fixed sequence (a linear congruential generator of the block index) over 1..maxBlock.
        const auto x = (static_cast<uint32_t> (k) * 1664525u + 1013904223u) >> 8;
        return 1 + static_cast<int> (x % static_cast<uint32_t> (maxBlock));
    };
}

namespace
{
int numChannels (const juce::AudioPluginInstance& p)
{
    return std::max (2, std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()));
}
} // namespace

#if ZEL_COUNT_ALLOCATIONS
// The host classes are linked into this executable, the plug-in is a module of its own: what the
// host code allocates (the LV2 host queues the plug-in's outgoing events for an editor in a
// growing vector) is left out of the count.
extern "C" char __executable_start, etext;
using AllocationCounter = zeltest::AllocationCounter;
#else
// A sanitizer build: its runtime owns the allocator, and nothing is counted (the allocations of a
// Render stay 0; the Release and Debug builds check them).
struct AllocationCounter
{
    long stop() const noexcept { return 0; }
};
#endif

Render render (juce::AudioPluginInstance& p, int numSamples, int maxBlock, const BlockPattern& blocks,
               const std::vector<Event>& events, int skipBlocks)
{
#if ZEL_COUNT_ALLOCATIONS
    zeltest::ignoreAllocationsFrom (&__executable_start, &etext);
#endif
    Render r;
    r.left.resize ((size_t)numSamples);
    r.right.resize ((size_t)numSamples);
    const int channels = numChannels (p);
    juce::AudioBuffer<float> storage (channels, std::max (maxBlock, 1));
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    size_t nextEvent = 0;
    for (int k = 0, pos = 0; pos < numSamples; ++k)
    {
        const int n = std::min ({blocks (k), maxBlock, numSamples - pos});
        storage.clear();
        midi.clear();
        for (; nextEvent < events.size() && events[nextEvent].position < pos + std::max (n, 1); ++nextEvent)
        {
            const auto& e = events[nextEvent];
            const juce::uint8 bytes[3] = {e.status, e.data1, e.data2};
            midi.addEvent (bytes, 3, std::clamp (e.position - pos, 0, std::max (n - 1, 0)));
        }
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, n);
        {
            AllocationCounter counter;
            p.processBlock (block, midi);
            if (k >= skipBlocks)
                r.allocations += counter.stop();
        }
        for (int i = 0; i < n; ++i)
        {
            const float a = block.getSample (0, i), b = block.getSample (1, i);
            r.allFinite = r.allFinite && std::isfinite (a) && std::isfinite (b);
            r.left[(size_t)(pos + i)] = a;
            r.right[(size_t)(pos + i)] = b;
        }
        pos += n;
    }
    return r;
}

bool waitUntilPlaying (juce::AudioPluginInstance& p, double rate, int maxBlock, int timeoutMs)
{
    prepare (p, rate, maxBlock);
    // One attempt is one span of 256 samples that starts with the note: blocks rendered while the
    // instance still starts up are silent and change nothing, so two instances that went through
    // this have the same history from their first sounding block on.
    const int probe = 256;
    const bool sounding = zeltest::runUntil (
        [&]
        {
            auto r = render (p, probe, maxBlock, constantBlocks (maxBlock), noteWithBreath(), 1000);
            return zeltest::peak (r.left.data(), r.left.size()) > 1e-4;
        },
        timeoutMs);
    // Release the note and let the sound end (the LV2 host makes a new instance in every
    // prepareToPlay, so the instance is not prepared again).
    render (p, probe, maxBlock, constantBlocks (maxBlock), {{0, 0x80, 69, 0}, {0, 0xb0, 2, 0}}, 1000);
    for (int k = 0; k < 400; ++k)
    {
        auto r = render (p, 4096, maxBlock, constantBlocks (maxBlock), {}, 1000);
        if (zeltest::peak (r.left.data(), r.left.size()) == 0.0 &&
            zeltest::peak (r.right.data(), r.right.size()) == 0.0)
            break;
    }
    return sounding;
}

std::vector<float> parameterValues (juce::AudioPluginInstance& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}
} // namespace plugtest
