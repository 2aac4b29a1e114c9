// The audio callback: MIDI intake, silence while loading, external input, mono fold, the clamp,
// bypass overrides and the listener tap.
#include "ProcessorTestUtil.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace proctest;

namespace
{
constexpr int bypassIndex[] = {200, 206, 210, 216, 222}; // host index of each unit's Bypass

void bypassAllUnitsBut (ZelAudioProcessor& p, int keep)
{
    for (int u = 0; u < 5; ++u)
        p.setParameterValue (bypassIndex[u], u == keep ? 0.0f : 1.0f);
}

void drainEngine (ZelCore& engine)
{
    engine.processEvents (1u << 30);
    engine.processDataQueue (1u << 30);
}

/** Renders numBlocks stereo blocks whose input channels carry the given tones, returns the
    left output. */
std::vector<float> renderWithInput (ZelAudioProcessor& p, int numBlocks, double leftHz, double rightHz,
                                    float amplitude, std::initializer_list<Event> firstEvents)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    int64_t t = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++t)
        {
            const double time = (double)t / sampleRate;
            buffer.setSample (0, i, amplitude * (float)std::sin (2.0 * M_PI * leftHz * time));
            buffer.setSample (1, i, amplitude * (float)std::sin (2.0 * M_PI * rightHz * time));
        }
        auto midi = b == 0 ? makeMidi (firstEvents) : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return out;
}

/** A program that plays the external input through oscillator 1 alone, with an open filter. */
void setExternalInputProgram (ZelAudioProcessor& p, int waveform2Choice)
{
    const std::pair<int, float> values[] = {
        {3, 0.0f},  {4, 10.0f}, {5, 0.0f},   {7, 1.0f},  {130, (float)waveform2Choice},
        {12, 0.0f}, {16, 0.0f}, {37, 10.0f}, {38, 0.0f}, {40, 0.0f},
        {47, 0.0f},
    };
    for (const auto& [index, value] : values)
        p.setParameterValue (index, value);
    bypassAllUnitsBut (p, -1);
}
} // namespace

TEST (ProcessorMidi, DecodingTableIntoEngine)
{
    auto p = makeProcessor (false);
    ZelCore& e = p->getEngine();
    const DspState& s = e.getDspState();

    struct Case
    {
        const char* what;
        int breathCC;
        std::vector<std::array<int, 3>> events;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"note on",
         2,
         {{0x90, 60, 100}},
         [&]
         {
             EXPECT_EQ (s.heldCount, 1);
             EXPECT_EQ (s.currentNote, 60);
             EXPECT_FLOAT_EQ (s.velocityRaw, 100.0f / 127.0f);
         }},
        {"note on, any channel", 2, {{0x9f, 62, 90}}, [&] { EXPECT_EQ (s.currentNote, 62); }},
        {"note on velocity 0 is a note off",
         2,
         {{0x90, 60, 100}, {0x90, 60, 0}},
         [&] { EXPECT_EQ (s.heldCount, 0); }},
        {"note off", 2, {{0x90, 61, 100}, {0x80, 61, 64}}, [&] { EXPECT_EQ (s.heldCount, 0); }},
        {"breath controller",
         2,
         {{0xb0, 2, 127}},
         [&]
         {
             EXPECT_EQ (e.getBreathMsb(), 127);
             EXPECT_FLOAT_EQ (s.breathRaw, (127 << 7) * 0.00006103888f);
         }},
        {"controller 95 reaches the engine", 95, {{0xb5, 95, 50}}, [&] { EXPECT_EQ (e.getBreathMsb(), 50); }},
        {"controller 96 is ignored", 96, {{0xb0, 96, 50}}, [&] { EXPECT_EQ (e.getBreathMsb(), 0); }},
        {"controller 127 is ignored", 127, {{0xb0, 127, 50}}, [&] { EXPECT_EQ (e.getBreathMsb(), 0); }},
        {"channel pressure is controller 96", 96, {{0xd3, 77, 0}}, [&] { EXPECT_EQ (e.getBreathMsb(), 77); }},
        {"vibrato and glide controllers",
         2,
         {{0xb0, 1, 64}, {0xb0, 5, 100}, {0xb0, 65, 10}},
         [&]
         {
             EXPECT_EQ (e.getVibratoValue(), 64);
             EXPECT_EQ (e.getGlideValue(), 100);
             EXPECT_EQ (e.getPortamentoValue(), 10);
         }},
        {"bend centre",
         2,
         {{0xe0, 0, 64}},
         [&]
         {
             EXPECT_EQ (e.getBendValue(), 0);
             EXPECT_EQ (s.pitchBendRaw, 0.0f);
         }},
        {"bend top",
         2,
         {{0xe0, 127, 127}},
         [&]
         {
             EXPECT_EQ (e.getBendValue(), 8191);
             EXPECT_FLOAT_EQ (s.pitchBendRaw, 8191.0f / 8192.0f);
         }},
        {"bend bottom",
         2,
         {{0xe1, 0, 0}},
         [&]
         {
             EXPECT_EQ (e.getBendValue(), -8192);
             EXPECT_FLOAT_EQ (s.pitchBendRaw, -1.0f);
         }},
        {"poly pressure, system and stray data bytes are ignored",
         2,
         {{0xa0, 60, 100}, {0xf8, 0, 0}, {0xf0, 2, 127}, {0x40, 60, 100}},
         [&]
         {
             EXPECT_EQ (s.heldCount, 0);
             EXPECT_EQ (e.getBreathMsb(), 0);
             EXPECT_EQ (e.getBendValue(), 0);
         }},
        {"data bytes are seven bits wide",
         2,
         {{0x90, 0x80 | 72, 100}},
         [&]
         {
             EXPECT_EQ (s.currentNote, 72);
             EXPECT_EQ (s.heldCount, 1);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Start every case from silence with neutral controllers.
        e.setBreathCC (2);
        e.queueNoteEvent (0, 128, 0, 0);
        e.processController (2, 0, 0);
        e.setPitchBend (0, 0);
        drainEngine (e);
        e.setBreathCC (c.breathCC);

        for (const auto& ev : c.events)
            p->handleMidiEvent ((uint8_t)ev[0], (uint8_t)ev[1], (uint8_t)ev[2], 0);
        drainEngine (e);
        c.check();
    }
}

TEST (ProcessorMidi, ProgramChangeFollowsTheFilter)
{
    writeInitBank (3);
    auto p = makeProcessor();
    ASSERT_EQ (p->getNumPrograms(), 3);

    struct ProgramListener : ZelAudioProcessor::Listener
    {
        std::vector<int> changes;
        bool onMessageThread = true;
        void currentProgramChanged (int index) override
        {
            changes.push_back (index);
            onMessageThread =
                onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
    } listener;
    p->addListener (&listener);

    auto sendProgramChanges = [&] (std::initializer_list<Event> events)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        auto midi = makeMidi (events);
        p->processBlock (buffer, midi);
    };

    // Filter on (every wrapper but the standalone one): ignored.
    ASSERT_TRUE (p->getMidiProgramChangeFilter());
    sendProgramChanges ({{10, 0xc0, 2, 0}});
    zeltest::pumpFor (100);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_TRUE (listener.changes.empty());

    // Filter off: selected on the message thread, never inside the block.
    p->setMidiProgramChangeFilter (false);
    sendProgramChanges ({{10, 0xc0, 2, 0}});
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_TRUE (zeltest::runUntil ([&] { return p->getCurrentProgram() == 2; }, 2000));
    EXPECT_EQ (listener.changes, std::vector<int>{2});
    EXPECT_TRUE (listener.onMessageThread);

    // A program outside the bank selects nothing; several in one block end on the last.
    sendProgramChanges ({{0, 0xc5, 99, 0}});
    zeltest::pumpFor (100);
    EXPECT_EQ (p->getCurrentProgram(), 2);
    sendProgramChanges ({{0, 0xc0, 0, 0}, {5, 0xc0, 1, 0}});
    EXPECT_TRUE (zeltest::runUntil ([&] { return p->getCurrentProgram() == 1; }, 2000));

    // Turning the filter back on drops a change that has not been delivered yet.
    sendProgramChanges ({{0, 0xc0, 0, 0}});
    p->setMidiProgramChangeFilter (true);
    zeltest::pumpFor (100);
    EXPECT_EQ (p->getCurrentProgram(), 1);
    p->removeListener (&listener);
}

namespace
{
/** Renders blocks with the events in the first one for as long as the tables load; every block
    that ran while loading (loading before and after it) must be silent. Returns whether the first
    block ran while loading; lastBlock gets the left output of the block during which loading
    ended, which the processor may have rendered already. */
bool sendWhileLoading (ZelAudioProcessor& p, std::initializer_list<Event> events,
                       std::vector<float>& lastBlock)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    bool firstRanWhileLoading = false;
    for (bool first = true; p.isLoading(); first = false)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f,
                                               blockSize); // input must not leak
        auto midi = first ? makeMidi (events) : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        if (p.isLoading())
        {
            firstRanWhileLoading = firstRanWhileLoading || first;
            EXPECT_EQ (peak (buffer.getReadPointer (0), blockSize), 0.0);
            EXPECT_EQ (peak (buffer.getReadPointer (1), blockSize), 0.0);
        }
        else
            lastBlock.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return firstRanWhileLoading;
}
} // namespace

// (A first start without a wave cache: the tables are built for seconds, so the first blocks
// find them loading. The one program of the bank sounds only with a note and breath.)
TEST (ProcessorAudio, BreathSentWhileLoadingIsThereForANoteAfterLoading)
{
    writeInitBank();
    auto p = makeProcessor (false, false);
    std::vector<float> last;
    ASSERT_TRUE (sendWhileLoading (*p, {{0, 0xb0, 2, 127}}, last))
        << "the tables loaded before the first block";
    auto played = renderLeft (*p, 40, {{0, 0x90, 60, 127}}); // the note alone
    EXPECT_GT (rms (played.data() + 8192, played.size() - 8192), 0.01);
}

TEST (ProcessorAudio, NoteSentWhileLoadingSoundsFromTheFirstBlockAfterLoading)
{
    writeInitBank();
    auto p = makeProcessor (false, false);
    std::vector<float> last;
    ASSERT_TRUE (sendWhileLoading (*p, noteWithBreath(), last)) << "the tables loaded before the first block";
    auto played = renderLeft (*p, 40);
    // The block during which loading ended was either silent (still loading when it began) or
    // the first one rendered.
    if (peak (last.data(), last.size()) > 0.0)
        played.insert (played.begin(), last.begin(), last.end());
    EXPECT_GT (peak (played.data(), blockSize), 0.001) << "silent in the first block after loading";
    EXPECT_GT (rms (played.data() + 8192, played.size() - 8192), 0.01);
}

TEST (ProcessorAudio, OfflineRenderFromAFreshHomeWaitsForTheTables)
{
    // A first start with no wave cache, rendered offline (a host's export) from the first block
    // on: processBlock waits for the tables, so the note of block 0 sounds from block 0.
    ASSERT_FALSE (zeltest::configHome().getChildFile ("ZEL/wavecache.dat").exists());
    writeInitBank();
    auto p = makeProcessor (false, false);
    p->setNonRealtime (true);
    ASSERT_TRUE (p->isLoading());
    // A sine through open filters, the effect units bypassed (their delays would move the pitch).
    const std::pair<int, float> sine[] = {{3, 0.0f},  {4, 10.0f}, {5, 0.0f},   {7, 1.0f},  {130, 4.0f},
                                          {12, 0.0f}, {16, 0.0f}, {37, 10.0f}, {38, 0.0f}, {40, 0.0f},
                                          {47, 0.0f}, {32, 0.0f}, {87, 0.0f}};
    for (const auto& [index, value] : sine)
        p->setParameterValue (index, value);
    bypassAllUnitsBut (*p, -1);

    auto out = renderLeft (*p, 40, {{0, 0xb0, 2, 127}, {0, 0x90, 69, 127}});
    EXPECT_FALSE (p->isLoading());
    EXPECT_GT (peak (out.data(), blockSize), 0.001) << "the first block is silent";
    EXPECT_GT (rms (out.data(), out.size()), 0.01);
    EXPECT_NEAR (zeltest::peakFrequency (out.data() + 4096, out.size() - 4096, sampleRate), 440.0, 2.0);
}

TEST (ProcessorAudio, ExternalInputIsReadBeforeTheOutputOverwritesIt)
{
    // Oscillator 1 plays the external input: Ext.In L must carry the left tone, Ext.In R the right.
    struct Case
    {
        const char* waveform;
        bool expectLeft;
    };
    for (const auto& c : {Case{"Ext.In L", true}, Case{"Ext.In R", false}})
    {
        SCOPED_TRACE (c.waveform);
        auto p = makeProcessor();
        int count = 0;
        const char* const* names = getParameterChoices (130, count);
        int choice = -1;
        for (int i = 0; i < count; ++i)
            if (juce::String (names[i]) == c.waveform)
                choice = i;
        ASSERT_GE (choice, 0);
        setExternalInputProgram (*p, choice);

        const double leftHz = 700.0, rightHz = 1900.0;
        auto out = renderWithInput (*p, 40, leftHz, rightHz, 0.5f, noteWithBreath());
        const float* tail = out.data() + 8192;
        const size_t n = out.size() - 8192;
        const double left = toneMagnitude (tail, n, leftHz), right = toneMagnitude (tail, n, rightHz);
        const double wanted = c.expectLeft ? left : right, other = c.expectLeft ? right : left;
        EXPECT_GT (wanted, 0.01);
        EXPECT_GT (wanted, 20.0 * other) << "left " << left << " right " << right;
    }
}

TEST (ProcessorAudio, MonoOutputFoldsAndRendersLargeBlocksInSpans)
{
    // The same program and MIDI on a stereo processor and on a one-output processor: the mono
    // output is the clamped mean of the stereo pair, for a block that fits the scratch buffer and
    // for one that does not (rendered in spans, with each event in its own span).
    auto stereo = makeProcessor();
    auto mono = makeProcessor();
    setChannels (*mono, 0, 1);

    struct Block
    {
        int size;
        std::initializer_list<Event> events;
    };
    const Block blocks[] = {
        {2048, {{0, 0xb0, 2, 127}, {100, 0x90, 60, 127}}},
        {5000, {{2100, 0x90, 67, 127}, {3000, 0xe0, 0, 96}, {4500, 0x80, 67, 0}, {4600, 0xb0, 2, 0}}},
        {2049, {{0, 0xb0, 2, 127}, {2048, 0x90, 55, 127}}},
    };
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.size);
        juce::AudioBuffer<float> stereoBuffer (2, block.size), monoBuffer (1, block.size);
        stereoBuffer.clear();
        monoBuffer.clear();
        auto midiA = makeMidi (block.events), midiB = makeMidi (block.events);
        stereo->processBlock (stereoBuffer, midiA);
        mono->processBlock (monoBuffer, midiB);

        double maxDifference = 0.0;
        const float* l = stereoBuffer.getReadPointer (0);
        const float* r = stereoBuffer.getReadPointer (1);
        const float* m = monoBuffer.getReadPointer (0);
        for (int i = 0; i < block.size; ++i)
            maxDifference = std::max (maxDifference, (double)std::abs (m[i] - 0.5f * (l[i] + r[i])));
        EXPECT_LT (maxDifference, 1e-4);
        EXPECT_LE (peak (m, (size_t)block.size), 1.0);
        EXPECT_GT (rms (m + block.size / 2, (size_t)block.size / 2), 0.001);
    }
}

TEST (ProcessorAudio, ClampComesAfterTheWholeChain)
{
    // Delay 1, fully wet with high feedback and a time of exactly five periods of the tone, builds
    // the engine's tone up far beyond full scale; delay 2 follows at half wet with a time longer
    // than the test, so it only halves what it gets. Were the output clamped between units, the
    // result could reach only 0.5; clamped after the whole chain, it reaches full scale.
    auto p = makeProcessor();
    int count = 0;
    const char* const* names = getParameterChoices (130, count);
    ASSERT_STREQ (names[0], "Ext.In L+R");
    setExternalInputProgram (*p, 0);
    bypassAllUnitsBut (*p, -1);
    const std::pair<int, float> chain[] = {
        {210, 0.0f}, {211, 0.05f}, {212, 10.0f}, {213, 20000.0f}, {214, 10.0f}, {215, 10.0f}, // delay 1
        {216, 0.0f}, {217, 2.0f},  {218, 0.0f},  {219, 20000.0f}, {220, 10.0f}, {221, 5.0f},  // delay 2
    };
    for (const auto& [index, value] : chain)
        p->setParameterValue (index, value);

    auto out = renderWithInput (*p, 130, 100.0, 100.0, 0.9f, noteWithBreath());
    EXPECT_LE (peak (out.data(), out.size()), 1.0);
    const size_t from = (size_t)(0.8 * sampleRate);
    EXPECT_EQ (peak (out.data() + from, out.size() - from), 1.0);

    // Without delay 1 the same signal stays well inside full scale: the limit above is the clamp.
    p->setParameterValue (210, 1.0f);
    auto plain = renderWithInput (*p, 40, 100.0, 100.0, 0.9f, {});
    EXPECT_LT (peak (plain.data() + 8192, plain.size() - 8192), 0.5);
}

TEST (ProcessorAudio, BypassOverrideLeavesStoredBypassAndHostParameterAlone)
{
    // The reverb's tail after a short note tells whether it ran: all other units are bypassed
    // and the engine stops sounding soon after its note ends.
    auto p = makeProcessor();
    bypassAllUnitsBut (*p, 4);
    p->setParameterValue (223, 10.0f); // large room
    p->setParameterValue (226, 10.0f); // fully wet

    auto tailAfterNote = [&]
    {
        renderLeft (*p, 10, noteWithBreath());
        auto tail = renderLeft (*p, 30, {{0, 0x80, 60, 0}, {0, 0xb0, 2, 0}});
        // Skip the engine's own release, then measure what is left.
        return rms (tail.data() + 4096, tail.size() - 4096);
    };
    NxfxCore& reverb = *p->getFxUnit (4);

    const double running = tailAfterNote();
    ASSERT_GT (running, 1e-3);

    p->setFxBypass (4, true);
    const double overridden = tailAfterNote();
    EXPECT_LT (overridden, running * 0.01);
    EXPECT_EQ (reverb.getParameter (0), 0.0f); // stored Bypass untouched
    EXPECT_EQ (p->getParameterValue (222), 0.0f);
    EXPECT_FALSE (p->parameterDiffers (222));

    // A change of the unit's Bypass while overridden (as a program load makes) is kept.
    p->setParameterValue (222, 1.0f);
    renderLeft (*p, 4);
    EXPECT_EQ (reverb.getParameter (0), 1.0f);
    p->setFxBypass (4, false);
    EXPECT_LT (tailAfterNote(), running * 0.01); // follows its own Bypass, now on
    EXPECT_EQ (p->getParameterValue (222), 1.0f);

    p->setParameterValue (222, 0.0f);
    EXPECT_GT (tailAfterNote(), running * 0.5); // and runs again when it is off
}

TEST (ProcessorAudio, ListenerTapSeesFinalOutputAndSkipsWhileLockIsHeld)
{
    auto p = makeProcessor();
    struct Tap : ZelAudioProcessor::Listener
    {
        std::vector<juce::AudioBuffer<float>> blocks;
        void audioBlockProcessed (const juce::AudioBuffer<float>& b) override { blocks.push_back (b); }
    } tap;
    p->addListener (&tap);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto play = [&] (std::initializer_list<Event> events)
    {
        buffer.clear();
        auto midi = makeMidi (events);
        p->processBlock (buffer, midi);
    };
    play (noteWithBreath());
    for (int i = 0; i < 10; ++i)
        play ({});
    ASSERT_EQ (tap.blocks.size(), 11u);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (tap.blocks.back().getSample (ch, i), buffer.getSample (ch, i));

    // Another thread holds the listener lock: the block completes untapped.
    juce::WaitableEvent locked, release;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (p->getListenerLock());
            locked.signal();
            release.wait (10000);
        });
    ASSERT_TRUE (locked.wait (5000));
    play ({});
    EXPECT_EQ (tap.blocks.size(), 11u);
    EXPECT_GT (rms (buffer.getReadPointer (0), blockSize), 0.0); // still rendered
    release.signal();
    holder.join();

    play ({});
    EXPECT_EQ (tap.blocks.size(), 12u);
    p->removeListener (&tap);
}

TEST (ProcessorAudio, EveryRateAndBlockSizeGivesBoundedSound)
{
    // prepareToPlay again without a release in between, as a device change does.
    auto p = makeProcessor();
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (int size : {1, 7, 64, 512, 4096})
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (size));
            p->setPlayConfigDetails (2, 2, rate, size);
            p->prepareToPlay (rate, size);
            juce::AudioBuffer<float> buffer (2, size);
            const int total = (int)(0.25 * rate);
            double sum = 0.0;
            bool bounded = true;
            for (int done = 0; done < total; done += size)
            {
                buffer.clear();
                auto midi = done == 0 ? makeMidi (noteWithBreath()) : juce::MidiBuffer();
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < size; ++i)
                    {
                        const float x = buffer.getSample (ch, i);
                        bounded = bounded && std::isfinite (x) && std::abs (x) <= 1.0f;
                        if (done >= total / 2)
                            sum += (double)x * x;
                    }
            }
            EXPECT_TRUE (bounded);
            EXPECT_GT (sum, 1e-3);
            juce::MidiBuffer off = makeMidi ({{0, 0x80, 60, 0}, {0, 0xb0, 2, 0}});
            buffer.clear();
            p->processBlock (buffer, off);
        }
}

TEST (ProcessorConcurrency, ParametersAndListenersChangeWhileProcessing)
{
    // An audio thread renders while the message thread moves parameters, toggles overrides and
    // adds and removes tap listeners; every block stays finite and bounded.
    auto p = makeProcessor();
    struct Tap : ZelAudioProcessor::Listener
    {
        std::atomic<int> blocks{0};
        void audioBlockProcessed (const juce::AudioBuffer<float>&) override { ++blocks; }
    } taps[4];

    std::atomic<bool> stop{false}, bad{false};
    std::atomic<int> rendered{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            int n = 0;
            while (!stop.load())
            {
                buffer.clear();
                auto midi =
                    makeMidi ({{0, 0xb0, 2, (uint8_t)(n % 128)}, {1, 0x90, (uint8_t)(48 + n % 24), 100}});
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (buffer.getSample (ch, i)) ||
                            std::abs (buffer.getSample (ch, i)) > 1.0f)
                            bad = true;
                ++n;
                ++rendered;
            }
        });

    juce::Random random (7);
    while (rendered.load() < 300)
    {
        const int index = random.nextInt (p->getParameterCount());
        const auto& range =
            dynamic_cast<juce::RangedAudioParameter*> (p->getParameters()[index])->getNormalisableRange();
        p->setParameterValue (index, range.convertFrom0to1 (random.nextFloat()));
        p->setFxBypass (random.nextInt (5), random.nextBool());
        auto& tap = taps[random.nextInt (4)];
        if (random.nextBool())
            p->addListener (&tap);
        else
            p->removeListener (&tap);
    }
    stop = true;
    audio.join();
    for (auto& tap : taps)
        p->removeListener (&tap);
    EXPECT_FALSE (bad.load());
}
