// The built bundles (build/plugins/ZEL3.vst3 and ZEL3.lv2) in the framework's own VST3 and LV2
// hosts, in this process: every rate and block pattern, state, automation from other threads,
// several instances, the editor in a window, the first start without a wave cache.
#include "PluginHarness.h"

#include <juce_cryptography/juce_cryptography.h>

#include "support/Measure.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <thread>

using namespace plugtest;

namespace
{
/** Runs fn on a thread of its own (the host's audio or worker thread) while the message loop
    of this thread keeps running, and returns when fn has. */
void onOtherThread (const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread t (
        [&]
        {
            fn();
            done = true;
        });
    zeltest::runUntil ([&] { return done.load(); }, 600000);
    t.join();
}

/** Bypasses the five effect units (their modulated delays would move the measured pitch). */
void bypassEffectUnits (juce::AudioPluginInstance& p)
{
    int effectUnits = 0;
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter() && param->getName (100) == "Bypass")
        {
            param->setValueNotifyingHost (1.0f);
            ++effectUnits;
        }
    EXPECT_EQ (effectUnits, 5);
}

/** A loaded instance on the shared wave cache with the sine program and its effect units
    bypassed, playing at rate with blocks up to maxBlock. */
Plugin loadPlaying (Format f, double rate = 48000.0, int maxBlock = 512, bool withQuiet = false)
{
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    writeSineBank (withQuiet);
    auto p = load (f, rate, maxBlock);
    if (p.instance != nullptr)
    {
        bypassEffectUnits (*p.instance);
        EXPECT_TRUE (waitUntilPlaying (*p.instance, rate, maxBlock)) << formatName (f) << " never sounded";
    }
    return p;
}

/** Samples for a note: settling time, then a window of at least 0.2 s for the pitch. */
int noteLength (double rate)
{
    return (int)(0.35 * rate);
}

void expectA440 (const Render& r, double rate, const std::string& what)
{
    const size_t window = (size_t)(0.2 * rate);
    ASSERT_GE (r.left.size(), window);
    EXPECT_GT (zeltest::rms (r.left.data() + r.left.size() - window, window), 0.01) << what;
    EXPECT_NEAR (zeltest::peakFrequency (r.left.data(), r.left.size(), rate), 440.0, 1.0) << what;
}

class PluginHost : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (PluginHost, StartsWithStereoInAndOutActive)
{
    // A host that takes the default layout (pluginval's LV2 host does) finds every port in use:
    // the ports of a bus that is off by default are optional, and may be left unconnected.
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    auto p = load (GetParam());
    ASSERT_NE (p.instance, nullptr);
    EXPECT_EQ (p->getTotalNumInputChannels(), 2);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (p->acceptsMidi());
}

TEST_P (PluginHost, PlaysA440AtEveryRateAndBlockPattern)
{
    const Format f = GetParam();
    auto p = loadPlaying (f);
    ASSERT_NE (p.instance, nullptr);

    struct Pattern
    {
        const char* name;
        int maxBlock;
        BlockPattern blocks;
    };
    const Pattern patterns[] = {{"1", 1, constantBlocks (1)},          {"32", 32, constantBlocks (32)},
                                {"64", 64, constantBlocks (64)},       {"512", 512, constantBlocks (512)},
                                {"4096", 4096, constantBlocks (4096)}, {"varying", 512, varyingBlocks (512)}};
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
        for (const auto& pattern : patterns)
        {
            const std::string what = std::string (formatName (f)) + " at " + std::to_string ((int)rate) +
                                     " Hz, blocks " + pattern.name;
            SCOPED_TRACE (what);
            // The sample rate changes with the host's transport stopped, as hosts do it. (The
            // LV2 host makes a new instance for a new rate, which starts up before it plays.)
            ASSERT_TRUE (waitUntilPlaying (*p.instance, rate, pattern.maxBlock));
            Render silence, note;
            onOtherThread (
                [&]
                {
                    silence = render (*p.instance, (int)(0.05 * rate), pattern.maxBlock, pattern.blocks, {});
                    const int n = noteLength (rate);
                    auto events = noteWithBreath();
                    events.push_back ({n - 1, 0x80, 69, 0});
                    note = render (*p.instance, n, pattern.maxBlock, pattern.blocks, events);
                });
            EXPECT_TRUE (silence.allFinite && note.allFinite);
            EXPECT_EQ (zeltest::peak (silence.left.data(), silence.left.size()), 0.0);
            EXPECT_EQ (zeltest::peak (silence.right.data(), silence.right.size()), 0.0);
            expectA440 (note, rate, what);
            EXPECT_EQ (note.allocations + silence.allocations, 0);
        }
}

TEST_P (PluginHost, BypassSilencesAndReleasesTheInstrument)
{
    const Format f = GetParam();
    auto p = loadPlaying (f);
    ASSERT_NE (p.instance, nullptr);
    auto* bypass = p->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    Render bypassed, playing;
    onOtherThread ([&] { bypass->setValue (1.0f); });
    onOtherThread ([&]
                   { bypassed = render (*p.instance, 24000, 512, constantBlocks (512), noteWithBreath()); });
    EXPECT_LT (zeltest::peak (bypassed.left.data() + 12000, 12000), 1e-6);
    onOtherThread ([&] { bypass->setValue (0.0f); });
    onOtherThread (
        [&]
        { playing = render (*p.instance, noteLength (48000), 512, constantBlocks (512), noteWithBreath()); });
    expectA440 (playing, 48000, "after bypass");
}

TEST_P (PluginHost, StateRestoresParametersAndSoundExactly)
{
    const Format f = GetParam();
    auto a = loadPlaying (f);
    ASSERT_NE (a.instance, nullptr);

    // Some sound-shaping parameters away from their defaults (no noise, no analog drift).
    int changed = 0;
    for (auto* param : a->getParameters())
    {
        const auto name = param->getName (100);
        if (name.contains ("Cutoff") || name.contains ("Resonance") || name.contains ("Attack") ||
            name == "Master Tune" || name.contains ("Amp 1 Level"))
        {
            param->setValueNotifyingHost (0.25f + 0.5f * param->getValue() * 0.5f);
            ++changed;
        }
    }
    EXPECT_GT (changed, 3);
    // The LV2 host hands parameter changes over with the next block.
    onOtherThread ([&] { render (*a.instance, 512, 512, constantBlocks (512), {}); });
    zeltest::pumpFor (200);

    // Save and restore from a worker thread, as hosts do.
    juce::MemoryBlock state;
    onOtherThread ([&] { a->getStateInformation (state); });
    ASSERT_GT (state.getSize(), 0u);

    auto b = loadPlaying (f);
    ASSERT_NE (b.instance, nullptr);
    onOtherThread ([&] { b->setStateInformation (state.getData(), (int)state.getSize()); });
    zeltest::pumpFor (300);

    // (The LV2 host learns the restored values from the blocks that follow.)
    Render ra, rb;
    ASSERT_TRUE (waitUntilPlaying (*a.instance, 48000, 512));
    ASSERT_TRUE (waitUntilPlaying (*b.instance, 48000, 512));
    EXPECT_EQ (parameterValues (*a.instance), parameterValues (*b.instance));
    onOtherThread (
        [&]
        {
            ra = render (*a.instance, 48000, 512, constantBlocks (512), noteWithBreath());
            rb = render (*b.instance, 48000, 512, constantBlocks (512), noteWithBreath());
        });
    EXPECT_GT (zeltest::rms (ra.left.data(), ra.left.size()), 0.001);
    EXPECT_TRUE (ra.left == rb.left && ra.right == rb.right) << "the restored instance sounds different";
}

TEST_P (PluginHost, RestoredStateReachesEveryParameterThroughTheHost)
{
    // After a restore the host reads the restored value of every parameter, whatever the instance
    // held before: B (every parameter elsewhere first) reads what C (defaults first) reads after
    // the same restore, and a parameter the restore left out or did not report differs.
    const Format f = GetParam();
    auto a = loadPlaying (f);
    auto b = loadPlaying (f);
    auto c = loadPlaying (f);
    ASSERT_TRUE (a.instance != nullptr && b.instance != nullptr && c.instance != nullptr);
    std::vector<int> instrument; // the instrument's parameters (not the VST3 MIDI stand-ins nor bypass)
    for (auto* param : a->getParameters())
        if (param != a->getBypassParameter() && !param->getName (100).startsWith ("MIDI CC "))
            instrument.push_back (param->getParameterIndex());
    ASSERT_EQ (instrument.size(), 227u);

    // Random values (a step of a stepped parameter): a third of them for the state, all for B.
    std::mt19937 random (11);
    const auto randomValue = [&] (const juce::AudioProcessorParameter& param)
    {
        const float v = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        const int steps = param.getNumSteps();
        return steps > 1 && steps < 1000 ? std::round (v * (float)(steps - 1)) / (float)(steps - 1) : v;
    };
    const auto& pa = a->getParameters();
    const auto& pb = b->getParameters();
    const auto& pc = c->getParameters();
    for (int i : instrument)
        if (i % 3 == 0)
            pa[i]->setValueNotifyingHost (randomValue (*pa[i]));
    for (int i : instrument)
        pb[i]->setValueNotifyingHost (randomValue (*pb[i]));
    // (The LV2 host hands parameter changes over with the next block.)
    onOtherThread (
        [&]
        {
            render (*a.instance, 512, 512, constantBlocks (512), {});
            render (*b.instance, 512, 512, constantBlocks (512), {});
        });
    zeltest::pumpFor (200);

    juce::MemoryBlock state;
    onOtherThread ([&] { a->getStateInformation (state); });
    for (auto* p : {&b, &c})
    {
        onOtherThread ([&] { (*p)->setStateInformation (state.getData(), (int)state.getSize()); });
        // (The LV2 host learns the values from the blocks that follow the restore.)
        onOtherThread ([&] { render (*p->instance, 2048, 512, constantBlocks (512), {}); });
    }
    // Until both read the same (bounded: the loop below says which do not).
    zeltest::runUntil (
        [&]
        {
            for (int i : instrument)
                if (std::abs (pb[i]->getValue() - pc[i]->getValue()) > 1e-5f)
                    return false;
            return true;
        },
        5000);
    onOtherThread (
        [&]
        {
            render (*b.instance, 512, 512, constantBlocks (512), {});
            render (*c.instance, 512, 512, constantBlocks (512), {});
        });

    int wrong = 0, moved = 0;
    for (int i : instrument)
    {
        moved += std::abs (pc[i]->getValue() - pc[i]->getDefaultValue()) > 1e-4f ? 1 : 0;
        if (std::abs (pb[i]->getValue() - pc[i]->getValue()) > 1e-5f && ++wrong <= 10)
            ADD_FAILURE() << formatName (f) << ": " << pb[i]->getName (100) << " reads " << pb[i]->getValue()
                          << " after the restore, " << pc[i]->getValue() << " in the other instance";
    }
    EXPECT_EQ (wrong, 0);
    EXPECT_GT (moved, 40) << "the state kept few of the values set before it was saved";
}

TEST_P (PluginHost, AutomationFromAnotherThreadWhilePlaying)
{
    const Format f = GetParam();
    auto p = loadPlaying (f);
    ASSERT_NE (p.instance, nullptr);
    // Every parameter of the instrument (not the VST3 wrapper's stand-ins for MIDI controllers,
    // which turn into MIDI events, nor the host's bypass).
    std::vector<juce::AudioProcessorParameter*> params;
    for (auto* param : p->getParameters())
        if (param != p->getBypassParameter() && !param->getName (100).startsWith ("MIDI CC "))
            params.push_back (param);
    ASSERT_EQ (params.size(), 227u);

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread automation (
        [&]
        {
            std::mt19937 random (7);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            for (int r = 0; r < 30 && !stop; ++r, ++rounds)
                for (auto* param : params)
                    param->setValue (value (random));
        });
    Render r;
    onOtherThread (
        [&]
        {
            // The VST3 wrapper's first parameter change on a thread reads a thread-local of the
            // module, whose storage the runtime allocates at that first access (once per thread).
            // One change goes through an uncounted block first, so the count does not depend on
            // whether the automation's first change arrives before or after the blocks left out.
            auto* first = params.front();
            first->setValue (first->getValue() < 0.5f ? 0.75f : 0.25f);
            render (*p.instance, 256, 256, constantBlocks (256), {}, 1000);
            // Blocks keep coming while the automation runs (a bounded number of them).
            for (int k = 0; k < 400 && rounds < 30; ++k)
            {
                // (The first blocks are left out of the count: the first thread-local access of
                // this thread inside the module allocates its storage, once.)
                auto part = render (*p.instance, 2048, 256, constantBlocks (256),
                                    k == 0 ? noteWithBreath() : std::vector<Event>{}, k == 0 ? 4 : 0);
                r.allFinite = r.allFinite && part.allFinite;
                r.allocations += part.allocations;
            }
        });
    stop = true;
    automation.join();
    zeltest::pumpFor (100);
    EXPECT_TRUE (r.allFinite);
    EXPECT_EQ (r.allocations, 0);
}

TEST_P (PluginHost, WhatTheHostShowsSoundsAfterRenderingStopped)
{
    // Bypassed (the host stops calling the render), the instance gets 1,000 program loads and
    // 10,000 parameter changes; after the bypass the last values sound: Transpose +7 with Master
    // Tune 0 (A4 plays 659.3 Hz) at Master Level 5 (-12 dB against the full level). A VST3 host
    // loads our programs; an LV2 host's programs are the factory presets, so there a program
    // load is a restore of a saved state.
    const Format f = GetParam();
    auto p = loadPlaying (f, 48000.0, 512, true);
    ASSERT_NE (p.instance, nullptr);
    juce::AudioProcessorParameter *tune = nullptr, *transpose = nullptr, *level = nullptr;
    for (auto* param : p->getParameters())
    {
        const auto name = param->getName (100);
        tune = name == "Master Tune" ? param : tune;
        transpose = name == "Transpose" ? param : transpose;
        level = name == "Master Level" ? param : level;
    }
    ASSERT_TRUE (tune != nullptr && transpose != nullptr && level != nullptr);
    auto* bypass = p->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    Render full;
    onOtherThread (
        [&]
        { full = render (*p.instance, noteLength (48000), 512, constantBlocks (512), noteWithBreath()); });
    onOtherThread ([&] { render (*p.instance, 48000, 512, constantBlocks (512), {{0, 0x80, 69, 0}}); });

    const bool ownPrograms = p->getNumPrograms() == 2;
    juce::MemoryBlock sine, quiet;
    if (!ownPrograms)
    {
        onOtherThread ([&] { p->getStateInformation (sine); });
        level->setValueNotifyingHost (0.0f);
        transpose->setValueNotifyingHost (12.0f / 48.0f); // -12
        onOtherThread ([&] { render (*p.instance, 512, 512, constantBlocks (512), {}); });
        onOtherThread ([&] { p->getStateInformation (quiet); });
    }

    onOtherThread ([&] { bypass->setValue (1.0f); });
    onOtherThread ([&] { render (*p.instance, 4096, 512, constantBlocks (512), {}); });
    for (int load = 0; load < 1000; ++load) // Quiet, Sine, ..., Sine
    {
        if (ownPrograms)
            p->setCurrentProgram (load % 2 == 0 ? 1 : 0);
        else
        {
            const auto& state = load % 2 == 0 ? quiet : sine;
            p->setStateInformation (state.getData(), (int)state.getSize());
        }
    }
    for (int change = 0; change < 10000; ++change)
    {
        tune->setValueNotifyingHost ((float)(change % 101) / 100.0f);
        level->setValueNotifyingHost ((float)(change % 11) / 10.0f);
    }
    bypassEffectUnits (*p.instance);                  // the loads made them active
    tune->setValueNotifyingHost (0.5f);               // 0 cents
    transpose->setValueNotifyingHost (31.0f / 48.0f); // +7
    level->setValueNotifyingHost (0.5f);              // 5
    zeltest::runUntil ([&] { return transpose->getCurrentValueAsText() == "7"; }, 5000);
    EXPECT_EQ (transpose->getCurrentValueAsText(), "7");

    onOtherThread ([&] { bypass->setValue (0.0f); });
    Render heard;
    onOtherThread (
        [&]
        { heard = render (*p.instance, noteLength (48000), 512, constantBlocks (512), noteWithBreath()); });
    const size_t window = (size_t)(0.2 * 48000);
    ASSERT_GE (heard.left.size(), window);
    EXPECT_NEAR (zeltest::peakFrequency (heard.left.data(), heard.left.size(), 48000),
                 440.0 * std::pow (2.0, 7.0 / 12.0), 1.5);
    const double heardRms = zeltest::rms (heard.left.data() + heard.left.size() - window, window);
    const double fullRms = zeltest::rms (full.left.data() + full.left.size() - window, window);
    ASSERT_GT (heardRms, 0.0) << "silent";
    EXPECT_NEAR (20.0 * std::log10 (heardRms / fullRms), 20.0 * std::log10 (0.25), 0.2);
}

TEST_P (PluginHost, EditorOpensAndClosesInAWindow)
{
    const Format f = GetParam();
    auto p = loadPlaying (f);
    ASSERT_NE (p.instance, nullptr);
    ASSERT_TRUE (p->hasEditor());
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // The audio thread keeps running while the editor shows its meters.
        std::atomic<bool> stop{false};
        std::thread audio (
            [&]
            {
                for (int k = 0; k < 2000 && !stop; ++k)
                    render (*p.instance, 512, 512, constantBlocks (512),
                            k == 0 ? noteWithBreath() : std::vector<Event>{}, 0);
            });
        EXPECT_TRUE (zeltest::runUntil (
            [&] { return editor->isShowing() && editor->getWidth() > 100 && editor->getHeight() > 100; },
            10000));
        zeltest::pumpFor (300);
        stop = true;
        audio.join();
        editor.reset();
        zeltest::pumpFor (100);
    }
}

TEST (PluginEditorWindow, AnLv2HostsSizeOfAnotherAspectRatioShowsTheWholeInstrumentCentred)
{
    // The host gives the LV2 UI's window a size of another aspect ratio than the instrument's:
    // the picture on the screen shows the whole instrument, scaled to fit and centred, with one
    // colour in both bands beside it that is not the framework's black.
    auto p = loadPlaying (Format::lv2);
    ASSERT_NE (p.instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    ASSERT_TRUE (
        zeltest::runUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }, 10000));

    struct Case
    {
        int width, height;
        bool bandsAboveAndBelow;
    };
    for (const Case& c : {Case{1400, 1000, true}, Case{1900, 700, false}, Case{800, 1000, true}})
    {
        const juce::String name = juce::String (c.width) + "x" + juce::String (c.height);
        SCOPED_TRACE (name.toStdString());
        editor->setSize (c.width, c.height);
        const auto window = (unsigned long)(juce::pointer_sized_uint)editor->getPeer()->getNativeHandle();
        std::vector<uint32_t> pixels;
        const auto at = [&] (int x, int y) { return pixels[(size_t)y * (size_t)c.width + (size_t)x]; };
        // The middle of each band, and the middle of the window.
        const juce::Point<int> bands[] = {
            c.bandsAboveAndBelow ? juce::Point<int> (c.width / 2, 2) : juce::Point<int> (2, c.height / 2),
            c.bandsAboveAndBelow ? juce::Point<int> (c.width / 2, c.height - 3)
                                 : juce::Point<int> (c.width - 3, c.height / 2)};
        const double scale = std::min (c.width / 1752.0, c.height / 960.0);
        const int length = c.bandsAboveAndBelow ? c.height : c.width;
        const int shown = (int)std::lround ((c.bandsAboveAndBelow ? 960.0 : 1752.0) * scale);
        const auto along = [&] (int i)
        { return c.bandsAboveAndBelow ? at (c.width / 2, i) : at (i, c.height / 2); };
        uint32_t band = 0;
        // The plug-in's UI paints on a thread of its own: wait for a picture at the new size, the
        // instrument's frame (darker than the bands) just inside where its edges belong.
        const bool painted = zeltest::runUntil (
            [&]
            {
                pixels = captureWindow (window, c.width, c.height);
                if (pixels.empty())
                    return false;
                band = at (bands[0].x, bands[0].y);
                return band == at (bands[1].x, bands[1].y) && band != 0xff000000u &&
                       along ((length - shown) / 2 + 4) != band &&
                       along (length - 1 - (length - shown) / 2 - 4) != band;
            },
            20000);
        if (!pixels.empty())
        {
            juce::Image image (juce::Image::ARGB, c.width, c.height, false);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    image.setPixelAt (x, y, juce::Colour (at (x, y)));
            juce::PNGImageFormat png;
            const auto file = zeltest::snapshotDir().getChildFile ("plugin-lv2-editor-" + name + ".png");
            if (auto out = file.createOutputStream();
                out != nullptr && file.getParentDirectory().createDirectory())
                png.writeImageToStream (image, *out);
        }
        ASSERT_TRUE (painted) << "no picture with one colour, not black, in both bands";

        // The instrument's edges, measured along the middle line across the bands: centred, at
        // the scale that fits, touching both sides of the other dimension.
        int first = 0, last = length - 1;
        while (first < length && along (first) == band)
            ++first;
        while (last >= 0 && along (last) == band)
            --last;
        EXPECT_NEAR (first, (length - shown) / 2, 2);
        EXPECT_NEAR (length - 1 - last, (length - shown) / 2, 2);
        const juce::Point<int> sides[] = {
            c.bandsAboveAndBelow ? juce::Point<int> (1, c.height / 2) : juce::Point<int> (c.width / 2, 1),
            c.bandsAboveAndBelow ? juce::Point<int> (c.width - 2, c.height / 2)
                                 : juce::Point<int> (c.width / 2, c.height - 2)};
        for (const auto& side : sides)
            EXPECT_NE (at (side.x, side.y), band) << "the instrument does not reach " << side.toString();
    }
    editor.reset();
    zeltest::pumpFor (100);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });

//==================================================================================================
namespace
{
class InstancePair : public ::testing::TestWithParam<std::pair<Format, Format>>
{
};
} // namespace

TEST_P (InstancePair, PlayIndependentlyAndOneClosesWhileTheOtherPlays)
{
    const auto [fa, fb] = GetParam();
    auto a = loadPlaying (fa);
    auto b = loadPlaying (fb);
    ASSERT_NE (a.instance, nullptr);
    ASSERT_NE (b.instance, nullptr);

    // Both at once on two audio threads; a second note on B only.
    Render ra, rb;
    std::thread ta (
        [&] { ra = render (*a.instance, noteLength (48000), 512, constantBlocks (512), noteWithBreath()); });
    std::thread tb (
        [&] { rb = render (*b.instance, noteLength (48000), 256, constantBlocks (256), noteWithBreath()); });
    ta.join();
    tb.join();
    expectA440 (ra, 48000, "first instance");
    expectA440 (rb, 48000, "second instance");

    // B closes while A keeps playing its held note.
    std::atomic<bool> closed{false};
    Render after;
    std::thread audio (
        [&]
        {
            while (!closed)
                render (*a.instance, 512, 512, constantBlocks (512), {}, 0);
            after = render (*a.instance, noteLength (48000), 512, constantBlocks (512), {});
        });
    b.instance.reset();
    b.format.reset();
    zeltest::pumpFor (100);
    closed = true;
    audio.join();
    expectA440 (after, 48000, "after the other instance closed");
    EXPECT_TRUE (after.allFinite);
}

INSTANTIATE_TEST_SUITE_P (Formats, InstancePair,
                          ::testing::Values (std::pair{Format::vst3, Format::vst3},
                                             std::pair{Format::lv2, Format::lv2},
                                             std::pair{Format::vst3, Format::lv2}),
                          [] (const auto& info) {
                              return std::string (formatName (info.param.first)) + "_" +
                                     formatName (info.param.second);
                          });

//==================================================================================================
TEST (PluginFirstStart, BuildsTheWaveBankWhileTheAudioThreadRunsSilent)
{
    // A new machine: no wave cache in this process's home.
    ASSERT_FALSE (zeltest::configHome().getChildFile ("ZEL/wavecache.dat").exists());
    writeSineBank();
    auto p = load (Format::vst3);
    ASSERT_NE (p.instance, nullptr);
    prepare (*p.instance, 48000, 512);

    // The blocks keep coming while the bank builds: silent, never waiting for it.
    int silentBlocks = 0;
    bool sounding = false;
    onOtherThread (
        [&]
        {
            for (int k = 0; k < 200000 && !sounding; ++k)
            {
                auto r = render (*p.instance, 512, 512, constantBlocks (512), noteWithBreath(), 0);
                sounding = zeltest::peak (r.left.data(), r.left.size()) > 1e-4;
                silentBlocks += sounding ? 0 : 1;
                if (!sounding)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    EXPECT_TRUE (sounding);
    EXPECT_GT (silentBlocks, 10) << "the bank was ready at once";
    EXPECT_TRUE (zeltest::configHome().getChildFile ("ZEL/wavecache.dat").existsAsFile());
}

//==================================================================================================
namespace
{
/** The factory bank the build embeds, as written by tools/factorybank. */
std::unique_ptr<juce::XmlElement> factoryBank()
{
    return juce::parseXML (juce::File (ZEL_FACTORY_BANK));
}

juce::String programName (const juce::XmlElement& program)
{
    if (auto* current = program.getChildByName ("CurrentProgram"))
        if (auto* element = current->getChildByName ("ZELProgram"))
            if (auto* name = element->getChildByName ("Name"))
                return name->getAllSubText();
    return {};
}

/** The digest of a program's sound: its parameters and its effect programs, as text. */
juce::String soundDigest (const juce::XmlElement& program)
{
    juce::String text;
    if (auto* current = program.getChildByName ("CurrentProgram"))
    {
        if (auto* element = current->getChildByName ("ZELProgram"))
            if (auto* parameters = element->getChildByName ("Parameters"))
                text << parameters->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        if (auto* fx = current->getChildByName ("FXProgram"))
            text << fx->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
    return juce::MD5 (text.toUTF8()).toHexString();
}

/** The program inside an LV2 host's saved state: the plug-in's own block, the text of its state
    property (the framework's base-64 form) in the host's Turtle. */
std::unique_ptr<juce::XmlElement> programInLv2State (const juce::MemoryBlock& hostState)
{
    const auto turtle = hostState.toString();
    const auto start = turtle.indexOf ("StateString>");
    if (start < 0)
        return nullptr;
    const auto text = turtle.substring (start)
                          .fromFirstOccurrenceOf ("\"", false, false)
                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding (text))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
}
} // namespace

TEST (PluginPresets, AnLv2PresetLoadsTheProgramOfItsNameWhateverTheBankHolds)
{
    // The user's bank holds the factory programs in reverse order, the first one renamed.
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    const auto factory = factoryBank();
    ASSERT_NE (factory, nullptr);
    const int numFactory = factory->getNumChildElements();
    ASSERT_EQ (numFactory, 128);
    juce::XmlElement bank ("Programs");
    for (int i = numFactory; --i >= 0;)
        bank.addChildElement (new juce::XmlElement (*factory->getChildElement (i)));
    if (auto* name = bank.getChildElement (0)
                         ->getChildByName ("CurrentProgram")
                         ->getChildByName ("ZELProgram")
                         ->getChildByName ("Name"))
    {
        name->deleteAllChildElements();
        name->addTextElement ("Mine");
    }
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        bank.writeTo (out);
        out.writeByte (0); // the bank file's terminating zero byte
    }
    const auto file = zeltest::configHome().getChildFile ("ZEL").getChildFile ("Default.zelpresets");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    auto p = load (Format::lv2);
    ASSERT_NE (p.instance, nullptr);
    prepare (*p.instance, 48000, 512);
    // The host lists every factory program once, in an order of its own.
    ASSERT_EQ (p->getNumPrograms(), numFactory);
    std::map<juce::String, const juce::XmlElement*> byName;
    for (auto* program : factory->getChildIterator())
        byName[programName (*program)] = program;
    ASSERT_EQ ((int)byName.size(), numFactory) << "two factory programs share a name";
    for (int k : {0, 1, 63, 126, 127})
    {
        const auto label = p->getProgramName (k);
        SCOPED_TRACE (label.toStdString());
        ASSERT_EQ (byName.count (label), 1u) << "a preset that no factory program names";
        const auto& expected = *byName[label];
        p->setCurrentProgram (k);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        const auto loaded = programInLv2State (state);
        ASSERT_NE (loaded, nullptr) << "no program in the host's state";
        EXPECT_EQ (programName (*loaded), programName (expected));
        EXPECT_EQ (soundDigest (*loaded), soundDigest (expected));
    }
}
