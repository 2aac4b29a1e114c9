// The voice's filters and output stages measured from the signal: a test signal enters through
// the external input (OSC 1's second waveform "Ext.In L"), passes the filters, the decimation,
// Filter 3, the amplifiers, the equaliser, the exciter, the enhancer, the DC blocker and the
// master level, and the output is measured (gains from tones, delays from impulses).
#include "RenderFixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace rendertest;

static ::testing::Environment* const bankEnvironment = ::testing::AddGlobalTestEnvironment (new BankKeeper);

namespace
{
constexpr float extInLeft = 1.0f; // OSC 1 Waveform 2 choice "Ext.In L"

using Patcher = std::function<void (ZelCore&)>;

/** Note 60 held with full breath on the clean patch after patch changes it. */
std::unique_ptr<ZelCore> heldNote (double rate, const Patcher& patch)
{
    auto e = makeEngine (rate);
    if (patch)
        patch (*e);
    e->reset();
    blowNote (*e, 60);
    render (*e, (int)(0.1 * rate), 64); // breath, gate and the smoothed values settle
    return e;
}

/** A held note whose only source is the left external input (x 2 x 1/4 onto Filter 1's bus),
    after patch changes the clean patch. */
std::unique_ptr<ZelCore> inputEngine (double rate, const Patcher& patch = {})
{
    return heldNote (rate,
                     [&] (ZelCore& e)
                     {
                         e.setParameter (waveform2 (0), extInLeft);
                         if (patch)
                             patch (e);
                     });
}

/** Runs input (and inputRight, silence when empty) through the engine in 64-sample blocks;
    returns the left output (the right one too if asked). */
std::vector<float> run (ZelCore& e, const std::vector<float>& input,
                        const std::vector<float>& inputRight = {}, std::vector<float>* right = nullptr)
{
    const size_t n = input.size();
    std::vector<float> l (n), r (n), zeros (64, 0.0f);
    for (size_t pos = 0; pos < n; pos += 64)
    {
        const int len = (int)std::min<size_t> (64, n - pos);
        const float* ins[2] = {input.data() + pos,
                               inputRight.empty() ? zeros.data() : inputRight.data() + pos};
        float* outs[2] = {l.data() + pos, r.data() + pos};
        e.renderBlock (ins, outs, len);
    }
    if (right != nullptr)
        *right = std::move (r);
    return l;
}

std::vector<float> sine (double f, double rate, size_t n, float amplitude = 0.05f)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = amplitude * (float)std::sin (2.0 * M_PI * f * (double)i / rate);
    return x;
}

/** Gain in dB from the input to the left output for a tone at f. */
double gainDb (double rate, const Patcher& patch, double f, float amplitude = 0.05f)
{
    auto e = inputEngine (rate, patch);
    const size_t n = 16384;
    const auto out = run (*e, sine (f, rate, n, amplitude));
    return 20.0 * std::log10 (toneAmplitude (out, n / 2, n, f, rate) / amplitude + 1e-12);
}

Patcher filter1 (float type, float cutoff, float resonance = 0.0f)
{
    return [=] (ZelCore& e)
    {
        e.setParameter (filterParam (0, 0), type);
        e.setParameter (filterParam (0, 1), cutoff);
        e.setParameter (filterParam (0, 2), resonance);
    };
}

/** Gains at the octaves 62.5 Hz .. 16 kHz. */
std::vector<double> octaveSweep (double rate, const Patcher& patch)
{
    std::vector<double> g;
    for (double f = 62.5; f < 20000.0; f *= 2.0)
        g.push_back (gainDb (rate, patch, f));
    return g;
}

enum Octave
{
    at62 = 0,
    at125,
    at250,
    at500,
    at1k,
    at2k,
    at4k,
    at8k,
    at16k
};

// The four types at one cutoff (near 300 Hz): the low-passes fall by 24 and 12 dB per octave (an
// octave above the cutoff region the four-pole one attenuates about twice as much in dB), the
// high-pass passes the highs and rises by 12 dB per octave below, the band-pass falls on both
// sides of a peak near the cutoff.
TEST (SignalFilters, TypesHaveTheirSlopes)
{
    const double rate = 48000.0;
    const auto open = octaveSweep (rate, {});
    const auto lpf24 = octaveSweep (rate, filter1 (0.0f, 5.0f));
    const auto lpf12 = octaveSweep (rate, filter1 (1.0f, 5.0f));
    const auto hpf12 = octaveSweep (rate, filter1 (2.0f, 5.0f));
    const auto bpf12 = octaveSweep (rate, filter1 (3.0f, 5.0f));

    EXPECT_NEAR (lpf24[at8k] - lpf24[at4k], -24.0, 3.0);
    EXPECT_NEAR (lpf12[at8k] - lpf12[at4k], -12.0, 2.0);
    const double drop24 = lpf24[at1k] - lpf24[at2k], drop12 = lpf12[at1k] - lpf12[at2k];
    EXPECT_NEAR (drop24 / drop12, 2.0, 0.3) << drop24 << " dB against " << drop12 << " dB";
    EXPECT_NEAR (lpf24[at62], open[at62], 3.0) << "the low-passes pass the lows";
    EXPECT_NEAR (lpf12[at62], open[at62], 1.5);

    EXPECT_NEAR (hpf12[at4k], open[at4k], 1.5) << "the high-pass passes the highs";
    EXPECT_NEAR (hpf12[at125] - hpf12[at62], 12.0, 2.5);
    EXPECT_LT (hpf12[at62], open[at62] - 20.0);

    const auto peak = std::max_element (bpf12.begin(), bpf12.end()) - bpf12.begin();
    EXPECT_GE (peak, at125);
    EXPECT_LE (peak, at1k);
    EXPECT_LT (bpf12[at62], bpf12[(size_t)peak] - 12.0);
    EXPECT_LT (bpf12[at8k], bpf12[(size_t)peak] - 30.0);
}

// Resonance raises a peak near the cutoff, and more resonance raises it more.
TEST (SignalFilters, ResonancePeakGrowsWithTheValue)
{
    const double rate = 48000.0;
    double previousPeak = -1.0e9;
    double previousHz = 0.0;
    for (float resonance : {0.0f, 3.0f, 6.0f, 9.0f})
    {
        double peakDb = -1.0e9, peakHz = 0.0;
        for (double f = 125.0; f < 4000.0; f *= std::pow (2.0, 0.25))
        {
            const double g = gainDb (rate, filter1 (1.0f, 5.0f, resonance), f);
            if (g > peakDb)
            {
                peakDb = g;
                peakHz = f;
            }
        }
        const double lows = gainDb (rate, filter1 (1.0f, 5.0f, resonance), 62.5);
        EXPECT_GT (peakDb, previousPeak + 1.0) << "resonance " << resonance;
        if (resonance >= 6.0f)
        {
            EXPECT_GT (peakDb - lows, 6.0) << "resonance " << resonance << ": a peak above the passband";
            EXPECT_GE (peakHz, 200.0);
            EXPECT_LT (peakHz, 1000.0) << "near the cutoff";
        }
        if (previousHz > 0.0 && resonance >= 9.0f)
        {
            EXPECT_NEAR (std::log2 (peakHz / previousHz), 0.0, 0.5) << "the peak stays near the cutoff";
        }
        previousPeak = peakDb;
        previousHz = resonance >= 6.0f ? peakHz : 0.0;
    }
}

/** The first output sample whose magnitude exceeds threshold (or -1). */
int onset (const std::vector<float>& y, float threshold = 1.0e-6f)
{
    for (size_t i = 0; i < y.size(); ++i)
        if (std::abs (y[i]) > threshold)
            return (int)i;
    return -1;
}

std::vector<float> impulse (size_t n, size_t at, float height = 0.1f)
{
    std::vector<float> x (n, 0.0f);
    x[at] = height;
    return x;
}

constexpr uint32_t exciterFrequency = 123, enhancerDelayLeft = 125, enhancerDelayRight = 126, eqLowGain = 121,
                   eqHighGain = 122, amp1Level = 52, amp2Level = 54;

// The three connections with a low-pass as Filter 1 and a high-pass as Filter 2 (OSC 1 feeds both
// buses): in series they make a band-pass, in Parallel 1 their sum passes lows and highs, in
// Parallel 2 each filter has its own amplifier. In series Filter 2 hears Filter 1 one output
// sample later, so an impulse needs one sample more than through either filter alone.
TEST (SignalFilters, ConnectionsRouteAndSerialDelaysFilter2ByOneSample)
{
    const double rate = 48000.0;
    auto patch = [] (float connection, float amp1, float amp2)
    {
        return [=] (ZelCore& e)
        {
            e.setParameter (osc (0, Output2), 1.0f);
            e.setParameter (filterParam (0, 0), 1.0f); // LPF12
            e.setParameter (filterParam (0, 1), 4.0f);
            e.setParameter (filterParam (1, 0), 2.0f); // HPF12
            e.setParameter (filterParam (1, 1), 7.0f);
            e.setParameter (filterConnection, connection);
            e.setParameter (amp1Level, amp1);
            e.setParameter (amp2Level, amp2);
        };
    };
    struct Case
    {
        const char* what;
        float connection, amp1, amp2;
        bool lowsPass, highsPass;
    };
    const Case cases[] = {
        {"Serial", 0.0f, 10.0f, 10.0f, false, false},
        {"Parallel 1", 1.0f, 10.0f, 10.0f, true, true},
        {"Parallel 2, AMP 1 only", 2.0f, 10.0f, 0.0f, true, false},
        {"Parallel 2, AMP 2 only", 2.0f, 0.0f, 10.0f, false, true},
    };
    const double openLow = gainDb (rate, {}, 62.5), openHigh = gainDb (rate, {}, 8000.0);
    for (const Case& c : cases)
    {
        const double low = gainDb (rate, patch (c.connection, c.amp1, c.amp2), 62.5);
        const double high = gainDb (rate, patch (c.connection, c.amp1, c.amp2), 8000.0);
        if (c.lowsPass)
            EXPECT_GT (low, openLow - 4.0) << c.what;
        else
            EXPECT_LT (low, openLow - 15.0) << c.what;
        if (c.highsPass)
            EXPECT_GT (high, openHigh - 4.0) << c.what;
        else
            EXPECT_LT (high, openHigh - 15.0) << c.what;
    }

    // Impulse onsets, every filter open, the exciter at its shortest delay (1 sample). In series
    // Filter 2 hears Filter 1 one sample later; in parallel each filter's output reaches the
    // output one sample later: every route has the one sample, and only the one.
    auto openPatch = [] (float connection, float amp1, float amp2, bool bus1, bool bus2)
    {
        return [=] (ZelCore& e)
        {
            e.setParameter (osc (0, Output1), bus1 ? 1.0f : 0.0f);
            e.setParameter (osc (0, Output2), bus2 ? 1.0f : 0.0f);
            e.setParameter (filterConnection, connection);
            e.setParameter (amp1Level, amp1);
            e.setParameter (amp2Level, amp2);
            e.setParameter (exciterFrequency, 10.0f);
        };
    };
    const size_t at = 1000;
    auto onsetOf = [&] (const Patcher& p)
    {
        auto e = inputEngine (rate, p);
        return onset (run (*e, impulse (2048, at))) - (int)at;
    };
    EXPECT_EQ (onsetOf (openPatch (0.0f, 10.0f, 10.0f, true, false)), 2) << "Serial";
    EXPECT_EQ (onsetOf (openPatch (1.0f, 10.0f, 10.0f, true, false)), 2) << "Parallel 1, Filter 1";
    EXPECT_EQ (onsetOf (openPatch (1.0f, 10.0f, 10.0f, false, true)), 2) << "Parallel 1, Filter 2";
    EXPECT_EQ (onsetOf (openPatch (2.0f, 10.0f, 0.0f, true, false)), 2) << "Parallel 2, Filter 1";
    EXPECT_EQ (onsetOf (openPatch (2.0f, 0.0f, 10.0f, false, true)), 2) << "Parallel 2, Filter 2";
    // Serial: the impulse through Filter 1 alone (Filter 2 closed to nothing) would need Filter 2's
    // input; a closed Filter 2 silences the series but not Parallel 1's Filter 1.
    auto closed2 = [&] (float connection)
    {
        return [=] (ZelCore& e)
        {
            openPatch (connection, 10.0f, 10.0f, true, false) (e);
            e.setParameter (filterParam (1, 0), 1.0f);
            e.setParameter (filterParam (1, 1), 0.0f);
        };
    };
    EXPECT_LT (gainDb (rate, closed2 (0.0f), 4000.0), gainDb (rate, closed2 (1.0f), 4000.0) - 30.0);
}

// At 192 kHz the voice runs without oversampling and the decimation low-pass (20 kHz) acts on the
// output itself: flat below, falling by at least 12 dB per octave above.
TEST (SignalFilters, DecimationLowPassAtTwentyKilohertz)
{
    const double rate = 192000.0;
    const double g1k = gainDb (rate, {}, 1000.0);
    EXPECT_NEAR (gainDb (rate, {}, 8000.0), g1k, 0.5);
    EXPECT_NEAR (gainDb (rate, {}, 16000.0), g1k, 2.0);
    const double g32k = gainDb (rate, {}, 32000.0), g64k = gainDb (rate, {}, 64000.0);
    EXPECT_LT (g32k, g1k - 6.0);
    EXPECT_LT (g64k, g32k - 12.0);
    // At 44.1 kHz it sits far above the host band: 1 kHz and 4 kHz pass alike.
    EXPECT_NEAR (gainDb (44100.0, {}, 4000.0), gainDb (44100.0, {}, 1000.0), 1.0);
}

/** Complex response (input to left output) at f; the phase in radians. */
std::complex<double> response (ZelCore& e, double f, double rate)
{
    const size_t n = 16384;
    const auto x = sine (f, rate, n);
    const auto y = run (e, x);
    auto bin = [&] (const std::vector<float>& v)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = n / 2; i < n; ++i)
            sum += (double)v[i] * std::polar (1.0, -2.0 * M_PI * f * (double)i / rate);
        return sum;
    };
    return bin (y) / bin (x);
}

// Filter 3 with Mix 0 passes the signal through unchanged; with the wet signal alone it is an
// all-pass: the level stays, the phase turns, and 24 stages turn it far more than 2.
TEST (SignalFilter3, MixZeroPassesAndTheStagesTurnThePhase)
{
    const double rate = 48000.0;
    std::vector<float> noise (8192);
    uint32_t seed = 1;
    for (float& v : noise)
        v = 0.05f * ((float)((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f);
    auto bypassed = inputEngine (rate);
    auto mixZero = inputEngine (rate,
                                [] (ZelCore& e)
                                {
                                    e.setParameter (filter3Enabled, 1.0f);
                                    e.setParameter (51, 0.0f); // mix
                                });
    EXPECT_EQ (run (*bypassed, noise), run (*mixZero, noise));

    auto wet = [] (float stages)
    {
        return [=] (ZelCore& e)
        {
            e.setParameter (filter3Enabled, 1.0f);
            e.setParameter (48, stages);
            e.setParameter (49, 5.0f); // frequency
            e.setParameter (51, 10.0f);
        };
    };
    auto dry = inputEngine (rate);
    auto two = inputEngine (rate, wet (2.0f));
    auto many = inputEngine (rate, wet (24.0f));
    const double f = 2000.0;
    const auto hDry = response (*dry, f, rate), hTwo = response (*two, f, rate),
               hMany = response (*many, f, rate);
    EXPECT_NEAR (std::abs (hTwo) / std::abs (hDry), 1.0, 0.1) << "an all-pass keeps the level";
    EXPECT_NEAR (std::abs (hMany) / std::abs (hDry), 1.0, 0.1);
    const double turnTwo = std::abs (std::arg (hTwo / hDry));
    // 24 stages turn the phase by many half turns: compare the group delays instead of the
    // wrapped angles.
    auto groupDelay = [&] (ZelCore& a, ZelCore& b)
    {
        const double df = 50.0;
        const auto h1 = response (a, f, rate) / response (b, f, rate);
        const auto h2 = response (a, f + df, rate) / response (b, f + df, rate);
        return -std::arg (h2 / h1) / (2.0 * M_PI * df) * rate; // samples
    };
    auto dry2 = inputEngine (rate);
    auto two2 = inputEngine (rate, wet (2.0f));
    auto many2 = inputEngine (rate, wet (24.0f));
    const double delayTwo = groupDelay (*two2, *dry2);
    const double delayMany = groupDelay (*many2, *dry2);
    EXPECT_GT (turnTwo, 0.05) << "2 stages turn the phase";
    EXPECT_GT (delayMany, 6.0 * delayTwo) << delayTwo << " against " << delayMany << " samples";
}

// The shelving equaliser by signal: each shelf lifts or cuts its own end by its gain and leaves
// the other end alone.
TEST (SignalOutputStages, EqualiserShelvesActOnTheirEnds)
{
    const double rate = 48000.0;
    const double low = 60.0, high = 16000.0;
    const double flatLow = gainDb (rate, {}, low), flatHigh = gainDb (rate, {}, high);
    struct Case
    {
        uint32_t row;
        float gain;
        double lowChange, highChange;
    };
    const Case cases[] = {
        {eqLowGain, 12.0f, 12.0, 0.0},
        {eqLowGain, -12.0f, -12.0, 0.0},
        {eqHighGain, 12.0f, 0.0, 12.0},
        {eqHighGain, -12.0f, 0.0, -12.0},
    };
    for (const Case& c : cases)
    {
        auto patch = [&c] (ZelCore& e) { e.setParameter (c.row, c.gain); };
        EXPECT_NEAR (gainDb (rate, patch, low) - flatLow, c.lowChange, 1.5) << c.row << " " << c.gain;
        EXPECT_NEAR (gainDb (rate, patch, high) - flatHigh, c.highChange, 2.0) << c.row << " " << c.gain;
    }
}

// The exciter delays the signal by 1 + (1 - frequency) x 20 samples; the enhancer's wet taps
// delay each channel by its own time.
TEST (SignalOutputStages, ExciterAndEnhancerDelaysFromImpulses)
{
    const double rate = 48000.0;
    const size_t at = 1000;
    struct Case
    {
        float exciter, enhancerMix, delayLeftMs, delayRightMs;
        int left, right; // onsets after the impulse, in samples
    };
    const Case cases[] = {
        {10.0f, 0.0f, 10.0f, 20.0f, 2, 2},  // 1 (filters) + 1
        {5.0f, 0.0f, 10.0f, 20.0f, 12, 12}, // 1 + 11
        {0.0f, 0.0f, 10.0f, 20.0f, 22, 22}, // 1 + 21
        {10.0f, 10.0f, 10.0f, 20.0f, 2 + 480, 2 + 960},
        {10.0f, 10.0f, 25.0f, 5.0f, 2 + 1200, 2 + 240},
    };
    for (const Case& c : cases)
    {
        auto e = inputEngine (rate,
                              [&c] (ZelCore& en)
                              {
                                  en.setParameter (exciterFrequency, c.exciter);
                                  en.setParameter (enhancerMix, c.enhancerMix);
                                  en.setParameter (enhancerDelayLeft, c.delayLeftMs);
                                  en.setParameter (enhancerDelayRight, c.delayRightMs);
                              });
        std::vector<float> right;
        const auto left = run (*e, impulse (4096, at), {}, &right);
        EXPECT_EQ (onset (left) - (int)at, c.left) << "exciter " << c.exciter << " mix " << c.enhancerMix;
        EXPECT_EQ (onset (right) - (int)at, c.right) << "exciter " << c.exciter << " mix " << c.enhancerMix;
    }
}

// The DC blocker: a step of DC dies away with the time constant fs / 16 samples.
TEST (SignalOutputStages, DcBlockerLetsAStepDieAway)
{
    for (double rate : {44100.0, 96000.0})
    {
        auto e = inputEngine (rate);
        const size_t start = 100;
        std::vector<float> step (start + (size_t)rate, 0.0f);
        std::fill (step.begin() + (long)start, step.end(), 0.05f);
        const auto y = run (*e, step);
        const size_t tau = (size_t)(rate / 16.0);
        const size_t from = start + 200; // past the filters' own settling
        EXPECT_NEAR (y[from + tau] / y[from], std::exp (-1.0), 0.01) << rate;
        EXPECT_LT (std::abs (y.back()), 1.0e-4f * std::abs (y[from])) << rate;
    }
}

// The master level acts as its square: 5 is a quarter (-12 dB), 2.5 a sixteenth.
TEST (SignalOutputStages, MasterLevelIsSquared)
{
    const double rate = 48000.0, f = 1000.0;
    const double full = gainDb (rate, {}, f);
    for (auto [level, db] : {std::pair{5.0f, -12.04}, std::pair{2.5f, -24.08}, std::pair{7.0f, -6.20}})
        EXPECT_NEAR (gainDb (
                         rate, [level = level] (ZelCore& e) { e.setParameter (masterLevel, level); }, f) -
                         full,
                     db, 0.05)
            << level;
}

// The external input choices: "Ext.In L+R" hears both channels at 1, "Ext.In L" and "Ext.In R"
// one channel at 2.
TEST (SignalSources, ExternalInputGains)
{
    const double rate = 48000.0, f = 1000.0;
    const auto tone = sine (f, rate, 16384);
    const std::vector<float> silence (tone.size(), 0.0f);
    struct Case
    {
        float choice;
        bool toneOnLeft;
        double gain; // against "Ext.In L" with the tone on the left
    };
    const Case cases[] = {{0.0f, true, 0.5},  {0.0f, false, 0.5}, {1.0f, true, 1.0},
                          {1.0f, false, 0.0}, {2.0f, false, 1.0}, {2.0f, true, 0.0}};
    auto level = [&] (float choice, bool toneOnLeft)
    {
        auto e = inputEngine (rate, [choice] (ZelCore& en) { en.setParameter (waveform2 (0), choice); });
        const auto out = run (*e, toneOnLeft ? tone : silence, toneOnLeft ? silence : tone);
        return toneAmplitude (out, out.size() / 2, out.size(), f, rate);
    };
    const double reference = level (1.0f, true);
    ASSERT_GT (reference, 0.01);
    for (const Case& c : cases)
        EXPECT_NEAR (level (c.choice, c.toneOnLeft) / reference, c.gain, 0.01)
            << "choice " << c.choice << (c.toneOnLeft ? " tone left" : " tone right");
}

constexpr float sourceGate = 11.0f, sourceLfo1Plus = 20.0f, destOsc1Pitch = 3.0f, destOsc1Fm = 4.0f,
                destOsc1TriLevel = 6.0f;

Patcher slot (int k, float source, float destination, float depth)
{
    return [=] (ZelCore& e)
    {
        e.setParameter ((uint32_t)(84 + 4 * k), source);
        e.setParameter ((uint32_t)(86 + 4 * k), destination);
        e.setParameter ((uint32_t)(87 + 4 * k), depth);
    };
}

/** OSC 1's sine at note 60 with the given patch, after the breath settled. */
std::vector<float> sineNote (double rate, const Patcher& patch, int n)
{
    return render (*heldNote (rate, patch), n, 64);
}

// FM is phase modulation: a constant modulator (the gate, 1 while the note is held) shifts the
// phase and leaves the pitch exactly where it was; a frequency modulation would move it.
TEST (SignalModulation, FmShiftsThePhaseAndKeepsThePitch)
{
    const double rate = 48000.0;
    const auto plain = sineNote (rate, {}, 48000);
    const auto shifted = sineNote (rate, slot (0, sourceGate, destOsc1Fm, 2.5f), 48000);
    const double f0 = zeroCrossingFrequency (plain, 0, rate);
    EXPECT_NEAR (zeroCrossingFrequency (shifted, 0, rate) / f0, 1.0, 1.0e-5);
    double difference = 0.0;
    for (size_t i = 0; i < plain.size(); ++i)
        difference = std::max (difference, (double)std::abs (plain[i] - shifted[i]));
    EXPECT_GT (difference, 0.1) << "the phase moved";
}

// Two slots with one destination add up: their pitch offsets (in semitones) sum.
TEST (SignalModulation, SlotsOnOneDestinationSum)
{
    const double rate = 48000.0;
    auto pitch = [&] (const Patcher& p)
    { return 12.0 * std::log2 (zeroCrossingFrequency (sineNote (rate, p, 24000), 0, rate) / 261.6256); };
    const double one = pitch (slot (0, sourceGate, destOsc1Pitch, 1.0f));
    const double two = pitch (slot (1, sourceGate, destOsc1Pitch, 2.5f));
    const double both = pitch (
        [] (ZelCore& e)
        {
            slot (0, sourceGate, destOsc1Pitch, 1.0f) (e);
            slot (1, sourceGate, destOsc1Pitch, 2.5f) (e);
        });
    EXPECT_GT (std::abs (one), 0.05);
    EXPECT_GT (std::abs (two), std::abs (one));
    EXPECT_NEAR (both, one + two, 0.01);
}

/** The sine's peak level per window of `window` samples. */
std::vector<double> envelope (const std::vector<float>& x, size_t window)
{
    std::vector<double> env;
    for (size_t start = 0; start + window <= x.size(); start += window)
        env.push_back (zeltest::peak (x.data() + start, window));
    return env;
}

/** The LFO (4 Hz) on the sine's level, from silent to full. */
Patcher lfoOnLevel (float waveform, bool keySync)
{
    return [=] (ZelCore& e)
    {
        e.setParameter (osc (0, TriLevel), 0.0f);
        slot (0, sourceLfo1Plus, destOsc1TriLevel, 10.0f) (e);
        e.setParameter (76, waveform);
        e.setParameter (77, keySync ? 1.0f : 0.0f);
        e.setParameter (79, 2.0f); // 4 Hz
    };
}

// The LFO shapes seen in the level they modulate: the square sits at its two ends, the triangle
// moves smoothly through every level, the saw moves smoothly and jumps once per cycle.
TEST (SignalModulation, LfoShapes)
{
    const double rate = 48000.0;
    const size_t window = 240; // 5 ms: a bit more than one period of the 262 Hz sine
    struct Shape
    {
        const char* name;
        float waveform;
        bool twoLevels;
        int jumpsPerCycle;
    };
    const Shape shapes[] = {{"SAW", 0.0f, false, 1}, {"TRI", 1.0f, false, 0}, {"SQU", 2.0f, true, 2}};
    for (const Shape& s : shapes)
    {
        const auto env = envelope (sineNote (rate, lfoOnLevel (s.waveform, false), 48000), window);
        const double top = *std::max_element (env.begin(), env.end());
        int middle = 0, jumps = 0;
        for (size_t i = 0; i < env.size(); ++i)
        {
            const double v = env[i] / top;
            middle += (v > 0.2 && v < 0.8) ? 1 : 0;
            if (i > 0 && std::abs (env[i] - env[i - 1]) > 0.4 * top)
                ++jumps;
        }
        const double middleShare = (double)middle / (double)env.size();
        if (s.twoLevels)
            EXPECT_LT (middleShare, 0.1) << s.name;
        else
            EXPECT_GT (middleShare, 0.45) << s.name;
        EXPECT_NEAR (jumps, 4 * s.jumpsPerCycle, 1) << s.name << ": 4 cycles in the second";
    }
}

// With key sync a note-on restarts the LFO: two notes started at different LFO phases modulate
// alike; without it they do not.
TEST (SignalModulation, LfoKeySyncRestartsAtTheNote)
{
    const double rate = 48000.0;
    auto played = [&] (bool keySync, int wait)
    {
        auto e = makeEngine (rate);
        lfoOnLevel (1.0f, keySync) (*e);
        e->reset();
        render (*e, wait, 64); // the free-running LFO moves on meanwhile
        blowNote (*e, 60);
        return envelope (render (*e, 24000, 64), 240);
    };
    auto distance = [] (const std::vector<double>& a, const std::vector<double>& b)
    {
        double d = 0.0;
        for (size_t i = 4; i < a.size(); ++i) // from 20 ms on: the breath and the gate have opened
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    };
    const auto syncedEarly = played (true, 640), syncedLate = played (true, 640 + 3008);
    const auto freeEarly = played (false, 640), freeLate = played (false, 640 + 3008);
    EXPECT_LT (distance (syncedEarly, syncedLate), 0.02);
    EXPECT_GT (distance (freeEarly, freeLate), 0.1);
}

// OSC 4's noise is broadband; the Lo-Fi amount holds each value for several steps, which takes
// the highs away.
TEST (SignalSources, NoiseIsBroadbandAndLoFiHoldsIt)
{
    const double rate = 48000.0;
    auto highShare = [&] (float loFi)
    {
        const auto x = sineNote (
            rate,
            [=] (ZelCore& e)
            {
                e.setParameter (osc (0, Output1), 0.0f);
                e.setParameter (32, 10.0f); // noise level
                e.setParameter (33, loFi);
                e.setParameter (34, 1.0f); // OSC 4 to Filter 1
            },
            16384);
        const auto mag = spectrum (x, 0, 16384);
        double low = 0.0, high = 0.0;
        for (size_t k = 1; k < mag.size(); ++k)
            (k * rate / 16384.0 < 4000.0 ? low : high) += mag[k] * mag[k];
        return high / (low + high);
    };
    const double clean = highShare (0.0f), held = highShare (10.0f);
    EXPECT_GT (clean, 0.5) << "most of the noise lies above 4 kHz";
    EXPECT_LT (held, 0.5 * clean);
}

// Above about 655 kHz the enhancer's longest delay (0.1 s: the parameter's 50 ms and as much
// again from a modulation slot) no longer fits its ring: the delay is bounded and the output stays
// finite (the read position never goes negative; the undefined conversion shows under UBSan).
TEST (SignalOutputStages, EnhancerAtAVeryHighRateStaysInItsRing)
{
    auto e = inputEngine (768000.0,
                          [] (ZelCore& en)
                          {
                              en.setParameter (enhancerMix, 10.0f);
                              en.setParameter (enhancerDelayLeft, 50.0f);
                              en.setParameter (enhancerDelayRight, 50.0f);
                              slot (0, sourceGate, 43.0f, 10.0f) (en); // + 50 ms: "Enhancer Delay"
                          });
    const auto y = run (*e, sine (1000.0, 768000.0, 131072));
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_GT (rms (y, 70000, y.size()), 1.0e-3);
}
} // namespace
