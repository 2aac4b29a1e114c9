// Chorus delay sizes and sweep, phaser wet/dry law, bound, sweep offset and fades, all measured
// from the output signal.
#include "FxTestUtil.h"
#include "effects/ZelChorus.h"
#include "effects/ZelPhaser.h"

#include <gtest/gtest.h>

using namespace fxtest;

TEST (Chorus, LineLengthFitsTheLongestDelay)
{
    const std::pair<double, int> cases[] = {
        {22050.0, 256}, {25399.0, 256}, {25400.0, 65536}, {44100.0, 65536}, {192000.0, 65536}};
    for (const auto& [rate, size] : cases)
    {
        ZelChorus chorus;
        chorus.setSampleRate (rate);
        EXPECT_EQ (chorus.getBufferSize(), size) << rate;
        EXPECT_GT (size, 2 + static_cast<int> (0.01 * rate)) << rate;
    }
}

// A ramp input makes linear interpolation exact: with Mix 10 (half wet) the output of a settled
// chorus is x - d/2 * slope, so the delay d in samples reads straight off the signal.
TEST (Chorus, DelaysSweepInOppositeDirections)
{
    for (const double rate : {44100.0, 22050.0})
    {
        SCOPED_TRACE (rate);
        ZelChorus chorus;
        chorus.setSampleRate (rate);
        chorus.setParameter (2, 10.0f, 0); // Depth
        chorus.setParameter (3, 10.0f, 0); // Mix: half wet
        chorus.setParameter (1, 1.0f, 0);  // Rate: one sweep per second
        const double slope = 0.001;
        const size_t n = static_cast<size_t> (1.2 * rate);
        const Stereo in = Stereo::both (n, [&] (size_t i) { return static_cast<float> (slope * i); });
        const Stereo out = run (chorus, in);

        double minL = 1e9, maxL = 0, minR = 1e9, maxR = 0, worstSum = 0;
        const double base = 0.0016 * rate, depth = 0.0084 * rate;
        for (size_t i = static_cast<size_t> (0.05 * rate); i < n; ++i)
        {
            const double dL = 2.0 * (in.left[i] - out.left[i]) / slope;
            const double dR = 2.0 * (in.right[i] - out.right[i]) / slope;
            minL = std::min (minL, dL), maxL = std::max (maxL, dL);
            minR = std::min (minR, dR), maxR = std::max (maxR, dR);
            worstSum = std::max (worstSum, std::abs (dL + dR - (depth + 2 * base)));
        }
        EXPECT_NEAR (minL, base, 0.05);
        EXPECT_NEAR (maxL, base + depth, 0.05);
        EXPECT_NEAR (minR, base, 0.05);
        EXPECT_NEAR (maxR, base + depth, 0.05);
        EXPECT_LT (worstSum, 0.05); // the right delay mirrors the left one
    }
}

TEST (Chorus, MixZeroPassesTheInputAndNothingBeforeSetup)
{
    ZelChorus unprepared;
    const Stereo loud = noise (1000, 0.8f);
    EXPECT_EQ (peak (run (unprepared, loud).left), 0.0f);
    EXPECT_EQ (peak (run (unprepared, loud).right), 0.0f);

    ZelChorus chorus;
    chorus.setSampleRate (48000.0);
    chorus.setParameter (3, 0.0f, 0);
    const Stereo in = noise (9600, 0.8f);
    const Stereo out = run (chorus, in);
    for (size_t i = 960; i < in.size(); ++i) // after 20 ms
    {
        ASSERT_NEAR (out.left[i], in.left[i], 1e-5f) << i;
        ASSERT_NEAR (out.right[i], in.right[i], 1e-5f) << i;
    }
}

namespace
{
/** Measures a settled phaser's dry and wet gains: an impulse into silence shows the dry gain at
    once (the wet path answers a sample later), and a DC level shows dry + wet (all-passes pass DC). */
ZelPhaser::Gains measurePhaserGains (float wetDry, bool bypass)
{
    ZelPhaser phaser;
    phaser.setSampleRate (44100.0);
    phaser.setParameter (3, 0.0f, 0);  // no feedback
    phaser.setParameter (2, 0.02f, 0); // nearly still sweep
    phaser.setParameter (5, wetDry, 0);
    phaser.setParameter (0, bypass ? 1.0f : 0.0f, 0);
    run (phaser, Stereo (8820));
    Stereo impulse (1);
    impulse.left[0] = impulse.right[0] = 0.5f;
    const float dry = run (phaser, impulse).left[0] / 0.5f;
    const Stereo level = run (phaser, Stereo (8820, 0.5f));
    return {level.left.back() / 0.5f - dry, dry};
}
} // namespace

TEST (Phaser, WetDryLaw)
{
    struct Case
    {
        float w;
        bool bypass;
        float wet, dry;
    };
    const Case cases[] = {{5, false, 0.75f, 0.75f},
                          {4.9f, false, 0.735f, 0.755f},
                          {-5, false, -0.75f, 0.75f},
                          {-10, false, -1, 0},
                          {10, false, 1, 0},
                          {0, false, 0, 1},
                          {-7, false, -0.85f, 0.45f},
                          {2, false, 0.3f, 0.9f},
                          {5, true, 0, 1},
                          {-10, true, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "Wet/Dry " << c.w << (c.bypass ? " bypassed" : ""));
        const ZelPhaser::Gains g = measurePhaserGains (c.w, c.bypass);
        EXPECT_NEAR (g.wet, c.wet, 2e-3f);
        EXPECT_NEAR (g.dry, c.dry, 2e-3f);
    }
}

// With a silent state, the wet answer to an impulse one sample later is a^4, which gives the
// sweep position |p| of each channel: a = 0.9375 - 0.1875 p^2. Stereo 10 puts the right channel
// half a period away (|pR| = 1 - |pL|); Stereo 0 keeps the channels together.
TEST (Phaser, StereoOffsetsTheRightSweep)
{
    for (const float stereo : {10.0f, 0.0f})
    {
        SCOPED_TRACE (stereo);
        ZelPhaser phaser;
        phaser.setSampleRate (44100.0);
        phaser.setParameter (3, 0.0f, 0);
        phaser.setParameter (5, 10.0f, 0); // wet only
        phaser.setParameter (2, 3.0f, 0);
        phaser.setParameter (1, stereo, 0);
        const size_t spacing = 2048, count = 40;
        Stereo in (spacing * (count + 2));
        for (size_t k = 2; k < count + 2; ++k)
            in.left[k * spacing] = in.right[k * spacing] = 1.0f;
        const Stereo out = run (phaser, in);
        double worst = 0, spread = 0;
        for (size_t k = 2; k < count + 2; ++k)
        {
            auto sweep = [] (float response)
            {
                const double a = std::pow (static_cast<double> (response), 0.25);
                return std::sqrt (std::max (0.0, (0.9375 - a) / 0.1875));
            };
            const double pL = sweep (out.left[k * spacing + 1]);
            const double pR = sweep (out.right[k * spacing + 1]);
            worst = std::max (worst, std::abs (stereo > 0 ? pL + pR - 1.0 : pR - pL));
            spread = std::max (spread, pL);
        }
        EXPECT_LT (worst, 0.01);
        EXPECT_GT (spread, 0.8); // the sweep really moved across its range
    }
}

TEST (Phaser, OutputStaysWithinFullScale)
{
    ZelPhaser phaser;
    phaser.setSampleRate (44100.0);
    const float settings[][3] = {{10, 0, 10}, {-10, 0, -10}, {10, 10, 5}, {-10, 5, -7}};
    for (const auto& s : settings)
    {
        phaser.setParameter (3, s[0], 0);
        phaser.setParameter (4, s[1], 0);
        phaser.setParameter (5, s[2], 0);
        const Stereo out = run (phaser, noise (44100, 40.0f, 7));
        EXPECT_LE (peak (out.left), 1.0f);
        EXPECT_LE (peak (out.right), 1.0f);
        EXPECT_TRUE (allFinite (out));
    }
}

// A fast fall of Lowpass at full Feedback must glide, not burst: the feedback low-pass keeps a
// gain of at most 1 while its factor moves.
TEST (Phaser, LowpassJumpAtFullFeedbackDoesNotBurst)
{
    ZelPhaser phaser;
    phaser.setSampleRate (44100.0);
    phaser.setParameter (3, 10.0f, 0);
    phaser.setParameter (4, 10.0f, 0);
    phaser.setParameter (5, 10.0f, 0);
    const auto sine = [] (size_t i)
    { return 0.05f * static_cast<float> (std::sin (2 * pi * 220.0 * i / 44100.0)); };
    run (phaser, Stereo::both (22050, sine));
    phaser.setParameter (4, 0.0f, 0);
    const Stereo jump = run (phaser, Stereo::both (8820, sine));
    const Stereo settled = run (phaser, Stereo::both (44100, sine));
    EXPECT_LT (peak (jump.left), 2.5f * peak (settled.left)) << peak (settled.left);
}

// Full positive feedback with a small DC offset in the input, as an external input or an
// asymmetric sound brings: the output must keep following the signal, not stick at full scale.
TEST (Phaser, FullFeedbackDoesNotWindUpOnAnOffset)
{
    ZelPhaser phaser;
    phaser.setSampleRate (44100.0);
    phaser.setParameter (3, 10.0f, 0);
    Noise source;
    Stereo block (4410);
    Stereo out;
    for (int k = 0; k < 150; ++k) // 15 s
    {
        for (size_t i = 0; i < block.size(); ++i)
            block.left[i] = block.right[i] = source.next (0.3f) + 0.001f;
        out = run (phaser, block);
    }
    int pinned = 0;
    double mean = 0;
    for (const float v : out.left)
    {
        pinned += std::abs (v) >= 1.0f ? 1 : 0;
        mean += v / static_cast<double> (out.size());
    }
    EXPECT_LT (pinned, 44);
    EXPECT_LT (std::abs (mean), 0.2);
}

TEST (Phaser, FadesInFromSilenceAfterReset)
{
    ZelPhaser phaser;
    phaser.setSampleRate (44100.0);
    phaser.setParameter (3, 0.0f, 0);
    run (phaser, Stereo (4410, 0.5f));
    phaser.reset();
    const Stereo out = run (phaser, Stereo (1323, 0.5f)); // 30 ms of DC 0.5; gains 0.75 + 0.75
    EXPECT_LT (std::abs (out.left[0]), 0.02f);
    EXPECT_GT (std::abs (out.left[0]), 0.0f);
    EXPECT_NEAR (out.left[661], 0.75f, 0.01f); // 15 ms
    EXPECT_NEAR (out.right.back(), 0.75f, 1e-3f);
}
