#pragma once
// Shared pieces of the render tests: one engine that keeps the process-wide wave bank loaded for
// the whole binary, a fresh engine per case, a clean test patch and signal measurements.
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include "support/Measure.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace rendertest
{
// parameter indices
inline uint32_t osc (int n, int field)
{
    return static_cast<uint32_t> (9 * n + field);
} // n 0..3
enum OscField
{
    Sync = 0,
    Semi = 1,
    Tune = 2,
    SawLevel = 3,
    TriLevel = 4,
    PwmLevel = 5,
    PwmWidth = 6,
    Output1 = 7,
    Output2 = 8
};
inline uint32_t filterParam (int n, int field)
{
    return static_cast<uint32_t> (36 + 5 * n + field);
} // type, cutoff, res, key, breath
inline uint32_t egParam (int n, int field)
{
    return static_cast<uint32_t> (56 + 5 * n + field);
} // A, D, S, R, retrigger
constexpr uint32_t filterConnection = 46, filter3Enabled = 47, mod1Depth = 87, glideMidiEnabled = 118,
                   glideMode = 119, glideSpeed = 120, glideMinimumSpeed = 150, masterLevel = 129,
                   exciterMix = 124, enhancerMix = 127;
inline uint32_t waveform2 (int n)
{
    return static_cast<uint32_t> (130 + n);
}
constexpr float choiceSin = 4.0f, choiceTri = 3.0f;

/** Keeps the shared bank alive: the last engine of the process frees it. */
class BankKeeper : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zeltest::linkSharedWaveCache();
        keeper = std::make_unique<ZelCore>();
        keeper->resetAll();
        thread = std::make_unique<LoadingThread> (keeper.get());
        thread->startThread();
        // A loaded cache takes a second or two; a build (no fixture) takes longer.
        for (int i = 0; i < 6000 && !WaveBank::isReady(); ++i)
            juce::Thread::sleep (50);
    }
    void TearDown() override
    {
        thread.reset();
        keeper.reset();
    }
    std::unique_ptr<ZelCore> keeper;
    std::unique_ptr<LoadingThread> thread;
};

/** An engine prepared at `rate` with one oscillator playing a sine through open filters, no
    envelope pitch modulation and the output stages neutral. */
inline std::unique_ptr<ZelCore> makeEngine (double rate, bool cleanPatch = true)
{
    auto e = std::make_unique<ZelCore>();
    e->resetAll();
    if (cleanPatch)
    {
        for (int n = 0; n < 4; ++n)
        {
            e->setParameter (osc (n, SawLevel), 0.0f);
            e->setParameter (osc (n, TriLevel), 0.0f);
            e->setParameter (osc (n, PwmLevel), 0.0f);
            e->setParameter (osc (n, Output1), 0.0f);
            e->setParameter (osc (n, Output2), 0.0f);
            e->setParameter (osc (n, Tune), 0.0f);
        }
        e->setParameter (32, 0.0f); // OSC 4 noise level
        e->setParameter (osc (0, TriLevel), 10.0f);
        e->setParameter (waveform2 (0), choiceSin);
        e->setParameter (osc (0, Output1), 1.0f);
        for (int f = 0; f < 2; ++f)
        {
            e->setParameter (filterParam (f, 1), 10.0f); // cutoff fully open
            e->setParameter (filterParam (f, 2), 0.0f);  // no resonance
            e->setParameter (filterParam (f, 4), 0.0f);  // no breath on the cutoff
        }
        e->setParameter (filter3Enabled, 0.0f);
        e->setParameter (mod1Depth, 0.0f);
    }
    e->setSampleRate (rate);
    e->reset();
    return e;
}

/** Renders n samples in blocks of `block`; returns the left channel (and right when asked). */
inline std::vector<float> render (ZelCore& e, int n, int block = 256, std::vector<float>* right = nullptr)
{
    std::vector<float> l (static_cast<size_t> (n)), r (static_cast<size_t> (n));
    for (int pos = 0; pos < n; pos += block)
    {
        const int len = std::min (block, n - pos);
        float* outs[2] = {l.data() + pos, r.data() + pos};
        std::vector<float> silenceL (static_cast<size_t> (len), 0.0f),
            silenceR (static_cast<size_t> (len), 0.0f);
        const float* ins[2] = {silenceL.data(), silenceR.data()};
        e.renderBlock (ins, outs, len);
    }
    if (right != nullptr)
        *right = std::move (r);
    return l;
}

/** Breath fully open, then the note. */
inline void blowNote (ZelCore& e, int note, uint32_t time = 0)
{
    e.processMidiMessage (0xb0, 2, 127, time);
    e.processMidiMessage (0x90, note, 100, time);
}

/** Frequency from interpolated upward zero crossings between the first and the last one. */
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = static_cast<double> (i - 1) + x[i - 1] / static_cast<double> (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    if (crossings < 1)
        return 0.0;
    return crossings * rate / (last - first);
}

/** Amplitude of frequency f in x[from, to) (Hann-windowed single-bin transform). */
inline double toneAmplitude (const std::vector<float>& x, size_t from, size_t to, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i - from) /
                                                  static_cast<double> (to - from));
        re += x[i] * hann * std::cos (w * static_cast<double> (i));
        im -= x[i] * hann * std::sin (w * static_cast<double> (i));
    }
    return 4.0 * std::sqrt (re * re + im * im) / static_cast<double> (to - from);
}

/** Magnitude spectrum (Blackman-Harris window) of x[from, from + size), size a power of two. */
inline std::vector<double> spectrum (const std::vector<float>& x, size_t from, size_t size)
{
    std::vector<std::complex<double>> a (size);
    for (size_t i = 0; i < size; ++i)
    {
        const double t = 2.0 * M_PI * static_cast<double> (i) / static_cast<double> (size);
        const double w =
            0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        a[i] = x[from + i] * w;
    }
    zeltest::fft (a);
    std::vector<double> mag (size / 2);
    for (size_t i = 0; i < size / 2; ++i)
        mag[i] = std::abs (a[i]);
    return mag;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    return to > from ? zeltest::rms (x.data() + from, to - from) : 0.0;
}
} // namespace rendertest
