// Delay echo position, decay and filters; reverb levels, chunking and ring timing; measured from
// the output signal.
#include "FxTestUtil.h"
#include "effects/ZelDelay.h"
#include "effects/ZelReverb.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
enum DelayRow
{
    dBypass,
    dTime,
    dDepth,
    dLowpass,
    dHighpass,
    dWetDry
};
enum ReverbRow
{
    rBypass,
    rSize,
    rWidth,
    rHighDamp,
    rWetDry
};

/** A delay at rate with wet-only output and no feedback, settled after its fades. */
void prepareWetDelay (ZelDelay& delay, double rate, float time)
{
    delay.setSampleRate (rate);
    delay.setParameter (dTime, time, 0);
    delay.setParameter (dDepth, 0.0f, 0);
    delay.setParameter (dWetDry, 10.0f, 0);
    run (delay, Stereo (static_cast<size_t> (0.05 * rate)));
}

size_t loudestSample (const std::vector<float>& v)
{
    return static_cast<size_t> (
        std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
        v.begin());
}
} // namespace

TEST (Delay, EchoArrivesAfterTheTime)
{
    struct Case
    {
        double rate;
        float time;
        size_t expected;
    };
    const Case cases[] = {{44100, 0.25f, 11025},
                          {96000, 0.25f, 24000},
                          {44100, 2.0f, 88200},
                          {22050, 0.001f, 22},
                          {192000, 2.0f, 384000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.time << " s");
        ZelDelay delay;
        prepareWetDelay (delay, c.rate, c.time);
        EXPECT_GT (delay.getBufferSize(), static_cast<int> (c.expected) + 1);
        Stereo in (c.expected + 1000);
        in.left[0] = in.right[0] = 1.0f;
        const Stereo out = run (delay, in);
        EXPECT_LT (std::abs (out.left[0]), 1e-4f); // no dry signal at Wet/Dry 10
        EXPECT_NEAR (static_cast<double> (loudestSample (out.left)), static_cast<double> (c.expected), 1.0);
        EXPECT_NEAR (static_cast<double> (loudestSample (out.right)), static_cast<double> (c.expected), 1.0);
    }
}

TEST (Delay, EchoesFallByTheFeedback)
{
    ZelDelay delay;
    prepareWetDelay (delay, 44100.0, 0.05f);
    delay.setParameter (dDepth, 10.0f, 0); // feedback 0.99
    run (delay, Stereo (4410));
    const size_t period = 2205, burst = 882;
    Stereo in (period * 7);
    for (size_t i = 0; i < burst; ++i)
        in.left[i] = in.right[i] = static_cast<float> (0.5 * std::sin (2 * pi * 1000.0 * i / 44100.0));
    const Stereo out = run (delay, in);
    const double first = rms (out.left, period + 50, period + burst - 50);
    const double fifth = rms (out.left, 5 * period + 50, 5 * period + burst - 50);
    EXPECT_NEAR (first, rms (in.left, 50, burst - 50), 1e-3);
    EXPECT_NEAR (fifth / first, std::pow (0.99, 4.0), 3e-3);
}

// One pass through the wet path at a probe frequency, against the first-order responses of the
// bilinear low-pass and high-pass.
TEST (Delay, FiltersShapeTheWetPath)
{
    struct Case
    {
        float lowpass, highpass, frequency;
    };
    const Case cases[] = {
        {1000, 10, 1000}, {20000, 1000, 1000}, {500, 10, 4000}, {20000, 2000, 200}, {20000, 10, 5000}};
    const double fs = 44100.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "LP " << c.lowpass << " HP " << c.highpass << " at " << c.frequency);
        ZelDelay delay;
        prepareWetDelay (delay, fs, 0.01f);
        delay.setParameter (dLowpass, c.lowpass, 0);
        delay.setParameter (dHighpass, c.highpass, 0);
        const Stereo in =
            Stereo::both (8820, [&] (size_t i)
                          { return static_cast<float> (0.5 * std::sin (2 * pi * c.frequency * i / fs)); });
        const Stereo out = run (delay, in);
        const double w = std::tan (pi * c.frequency / fs);
        const double lp = 1.0 / std::sqrt (1.0 + std::pow (w / std::tan (pi * c.lowpass / fs), 2.0));
        const double hp = 1.0 / std::sqrt (1.0 + std::pow (std::tan (pi * c.highpass / fs) / w, 2.0));
        EXPECT_NEAR (rms (out.left, 4410, 8820) / rms (in.left, 4410, 8820), lp * hp, 5e-3);
    }
}

TEST (Delay, WetDryZeroIsTheInputAndNothingBeforeSetup)
{
    ZelDelay unprepared;
    EXPECT_EQ (peak (run (unprepared, noise (1000, 0.8f)).right), 0.0f);

    ZelDelay delay;
    delay.setSampleRate (44100.0);
    delay.setParameter (dWetDry, 0.0f, 0);
    delay.setParameter (dDepth, 10.0f, 0);
    const Stereo in = noise (44100, 0.8f);
    const Stereo out = run (delay, in);
    for (size_t i = 882; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], in.left[i], 1e-5f) << i;
}

TEST (Delay, ChangesAFullRingRefusedArriveWithTheNextBlock)
{
    // No block runs while 3000 changes arrive (the ring holds 1023): the last one, Wet/Dry 0,
    // must still be what the next blocks play, the dry input.
    ZelDelay delay;
    prepareWetDelay (delay, 44100.0, 0.01f);
    for (int k = 0; k < 3000; ++k)
        delay.setParameter (dWetDry, static_cast<float> (k % 10 + 1), 0);
    delay.setParameter (dWetDry, 0.0f, 0);
    EXPECT_EQ (delay.getParameter (dWetDry), 0.0f);
    const Stereo in = noise (44100, 0.8f);
    const Stereo out = run (delay, in);
    for (size_t i = 882; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], in.left[i], 1e-5f) << i;
}

// The row default Lowpass 20000 Hz lies above half of a 32 kHz rate: the low-pass must stay
// stable there and still pass the echoes.
TEST (Delay, DefaultLowpassIsStableBelow40kHz)
{
    for (const double rate : {22050.0, 32000.0})
    {
        SCOPED_TRACE (rate);
        ZelDelay delay;
        delay.setSampleRate (rate);
        delay.setParameter (dTime, 0.01f, 0);
        delay.setParameter (dDepth, 10.0f, 0);
        const Stereo out = run (delay, noise (static_cast<size_t> (rate * 3), 0.5f));
        EXPECT_TRUE (allFinite (out));
        EXPECT_LT (peak (out.left), 100.0f);
        EXPECT_GT (rms (out.left, out.size() / 2, out.size()), 0.2);
    }
}

namespace
{
/** A settled reverb's response to a unit impulse into silence. */
Stereo reverbImpulseResponse (float wetDry, size_t length)
{
    ZelReverb reverb;
    reverb.setSampleRate (44100.0);
    reverb.setParameter (rWetDry, wetDry, 0);
    run (reverb, Stereo (4410));
    Stereo in (length);
    in.left[0] = 1.0f;
    return run (reverb, in);
}
} // namespace

// juce::Reverb scales its dry level by 2 and its wet level by 3; the unit's law sits in front.
// The dry level shows in the impulse sample itself (the tail starts later), the wet level in the
// tail's size against Wet/Dry 10 (wet level 1).
TEST (Reverb, WetDryLevels)
{
    struct Case
    {
        float w, wet, dry;
    };
    const Case cases[] = {{10, 1, 0}, {5, 0.75f, 0.75f}, {2, 0.3f, 0.9f}, {0, 0, 1}, {7, 0.85f, 0.45f}};
    const Stereo full = reverbImpulseResponse (10.0f, 22050);
    const double fullTail = rms (full.left, 2000, 22050);
    ASSERT_GT (fullTail, 1e-4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.w);
        const Stereo r = reverbImpulseResponse (c.w, 22050);
        EXPECT_NEAR (r.left[0], 2.0f * c.dry, 1e-4f);
        EXPECT_NEAR (rms (r.left, 2000, 22050) / fullTail, c.wet, 1e-3);
        EXPECT_NEAR (rms (r.right, 2000, 22050) / rms (full.right, 2000, 22050), c.wet, 1e-3);
    }
}

TEST (Reverb, BlockSizeAndInPlaceProcessingDoNotChangeTheSound)
{
    const Stereo in = noise (600, 0.5f, 3);
    auto render = [&] (const std::vector<int>& blocks, bool inPlace)
    {
        ZelReverb reverb;
        reverb.setSampleRate (44100.0);
        run (reverb, noise (2205, 0.5f, 4)); // past the fade-in and into a full tail
        Stereo out = in;
        size_t start = 0;
        for (const int n : blocks)
        {
            const float* ins[2] = {(inPlace ? out : in).left.data() + start,
                                   (inPlace ? out : in).right.data() + start};
            float* outs[2] = {out.left.data() + start, out.right.data() + start};
            reverb.process (ins, outs, n);
            start += static_cast<size_t> (n);
        }
        return out;
    };
    const Stereo whole = render ({600}, false);
    const Stereo chunks = render ({256, 256, 88}, false);
    const Stereo odd = render ({1, 63, 65, 7, 464}, true);
    EXPECT_EQ (whole.left, chunks.left);
    EXPECT_EQ (whole.right, chunks.right);
    EXPECT_EQ (whole.left, odd.left);
    EXPECT_EQ (whole.right, odd.right);
    EXPECT_GT (rms (whole.left, 0, 600), 0.1); // it did fade in from the dry input and run
}

// Size, Width, High Damp and Wet/Dry travel through the ring like every other change: one due at
// sample 130 reaches the reverb at the start of the group holding it, never earlier.
TEST (Reverb, ParameterChangesArriveOnTheAudioThreadAtTheirGroup)
{
    const Stereo in = noise (512, 0.5f, 5);
    auto render = [&] (bool change)
    {
        ZelReverb reverb;
        reverb.setSampleRate (44100.0);
        run (reverb, noise (4410, 0.5f, 9));
        if (change)
            reverb.setParameter (rWetDry, 0.0f, 130);
        return run (reverb, in);
    };
    const Stereo plain = render (false), changed = render (true);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_EQ (plain.left[i], changed.left[i]) << i;
    EXPECT_NE (plain.left[128], changed.left[128]);
    EXPECT_GT (std::abs (changed.left[511] - plain.left[511]), 0.01f);
}

// A set made while no device runs is where the reverb starts once the rate is set: from the first
// sample on, the unit sounds exactly like the framework's reverb set up with the same levels.
TEST (Reverb, StartsFromItsSetParametersWhenTheRateIsSet)
{
    const double rate = 44100.0;
    const Stereo in = noise (2048, 0.5f, 6);
    ZelReverb unit;
    unit.setParameter (rSize, 6.0f, 0);
    unit.setParameter (rWetDry, 3.0f, 0); // wet 0.45, dry 0.85
    unit.setSampleRate (rate);
    const Stereo out = run (unit, in);

    juce::Reverb plain;
    juce::Reverb::Parameters set;
    set.roomSize = 0.6f;
    set.width = 0.5f;
    set.damping = 1.0f;
    set.wetLevel = 0.45f;
    set.dryLevel = 0.85f;
    set.freezeMode = 0.0f;
    plain.setParameters (set);
    plain.setSampleRate (rate);
    Stereo expected = in;
    plain.processStereo (expected.left.data(), expected.right.data(), static_cast<int> (in.size()));

    // The unit fades in from its dry input over its bypass glide; compare what it adds to that.
    const float c = unit.smoothingCoefficient (0.01f);
    float bypass = 1.0f;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float left = (1.0f - bypass) * expected.left[i] + bypass * in.left[i];
        ASSERT_NEAR (out.left[i], left, 1e-5f) << i;
        bypass *= c;
    }
}
