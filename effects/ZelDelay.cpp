/*
 * Feeds each channel's filtered echo back into its own delay line and mixes it with the dry input.
 * Parameter changes arrive as queued targets; the gains and the delay time glide towards them per
 * sample, while the filter coefficients take new values in one step. Both channels share the write
 * position, delay and coefficients but keep separate lines and filter histories. setSampleRate
 * must allocate the lines first; without them processGroup outputs silence, bypassed or not.
 */
#include "effects/ZelDelay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const ParameterInfo ZelDelay::parameterTable[numParameters] = {
    {"Bypass", "Bypass", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"Time", "Time", "sec", Continuous, 0.001f, 2.0f, 0.25f, 0.001f, 0},
    {"Depth", "Depth", "", Continuous, 0.0f, 10.0f, 2.5f, 0.1f, 0},
    {"Lowpass", "Lowpass", "Hz", Continuous, 10.0f, 20000.0f, 20000.0f, 10.0f, 0},
    {"Highpass", "Highpass", "Hz", Continuous, 10.0f, 20000.0f, 10.0f, 10.0f, 0},
    {"Wet/Dry", "WetDry", "", Continuous, 0.0f, 10.0f, 3.0f, 0.1f, 0},
};

ZelDelay::ZelDelay() : NxfxUnit (parameterTable)
{
    setName ("ZEL Delay");
    queueDefaults();
}

ZelDelay::~ZelDelay() = default;

void ZelDelay::queueSection (Section& section, bool isHighpass, float frequency, int sampleTime) noexcept
{
    // A first-order section is stable only below half the sample rate; keep the corner 1 Hz
    // under it (this changes nothing at rates where the corner already fits).
    const double rate = getSampleRate();
    const double f = std::min (static_cast<double> (frequency), 0.5 * rate - 1.0);
    // Bilinear transform of a first-order filter, with p as its pole. At a quarter of the sample
    // rate t is 1 and p is 0, so the low-pass gets b0 = b1 = 0.5 and the high-pass 0.5 and -0.5.
    // The gain is 1 at DC for the low-pass and at half the sample rate for the high-pass.
    const double t = std::tan (std::numbers::pi * f / rate);
    const double p = (1.0 - t) / (1.0 + t);
    queueValue (&section.a1, static_cast<float> (p), sampleTime);
    if (isHighpass)
    {
        queueValue (&section.b0, static_cast<float> (0.5 + 0.5 * p), sampleTime);
        queueValue (&section.b1, static_cast<float> (-0.5 - 0.5 * p), sampleTime);
    }
    else
    {
        queueValue (&section.b0, static_cast<float> ((1.0 - p) / 2.0), sampleTime);
        queueValue (&section.b1, static_cast<float> ((1.0 - p) / 2.0), sampleTime);
    }
}

void ZelDelay::queueConversion (int index, float value, int sampleTime) noexcept
{
    switch (index)
    {
    case 0:
        queueValue (&bypassTarget, value >= 0.5f ? 1.0f : 0.0f, sampleTime);
        break;
    case 1:
        queueValue (&delayTarget, static_cast<float> (static_cast<int> (getSampleRate() * value)),
                    sampleTime);
        break;
    case 2:
        // Depth 10 gives 0.99. Neither filter amplifies, so each pass round the loop loses level
        // and the echoes die away.
        queueValue (&feedbackTarget, value * 0.099f, sampleTime);
        break;
    case 3:
        queueSection (lowpass, false, value, sampleTime);
        break;
    case 4:
        queueSection (highpass, true, value, sampleTime);
        break;
    case 5:
        queueValue (&wetTarget, value * 0.1f, sampleTime);
        break;
    default:
        break;
    }
}

void ZelDelay::setSampleRate (double rate)
{
    NxfxCore::setSampleRate (rate);
    // The line holds the longest time (2 s) plus the interpolation's extra sample.
    const int needed = 2 + static_cast<int> (2.0 * rate);
    // At 48 kHz needed is 96002, so the line gets 131072 samples; a power of two lets a mask wrap
    // the positions.
    int size = 4;
    while (size <= needed)
        size *= 2;
    bufferSize = size;
    buffer = std::make_unique<float[]> (2 * static_cast<size_t> (bufferSize));

    // The target is held in samples: 0.25 s is 11025 at 44.1 kHz but 12000 at 48 kHz. It is
    // converted again once the base class has the new rate.
    setParameter (1, getParameter (1), 0);
    bypassCoefficient = feedbackCoefficient = wetCoefficient = smoothingCoefficient (0.01f);
    delayCoefficient = smoothingCoefficient (0.2f);
    reset();
}

void ZelDelay::reset()
{
    bypassSmoothed = 1.0f;
    feedbackSmoothed = 0.0f;
    wetSmoothed = 0.0f;
    writeIndex = 0;
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + 2 * bufferSize, 0.0f);
    resendParameters();
    delaySmoothed = 0.0f;
    channels[0] = Channel{};
    channels[1] = Channel{};
}

void ZelDelay::processGroup (const float* const* input, float* const* output, int offset, int count,
                             bool forceBypass) noexcept
{
    if (buffer == nullptr)
    {
        std::fill (output[0] + offset, output[0] + offset + count, 0.0f);
        std::fill (output[1] + offset, output[1] + offset + count, 0.0f);
        return;
    }

    const int mask = bufferSize - 1;
    const float bypassGoal = forceBypass ? 1.0f : bypassTarget;
    const Section hp = highpass;
    const Section lp = lowpass;

    for (int i = offset; i < offset + count; ++i)
    {
        const int n = static_cast<int> (delaySmoothed);
        const float f = delaySmoothed - static_cast<float> (n);

        for (int ch = 0; ch < 2; ++ch)
        {
            float* const line = buffer.get() + ch * bufferSize;
            Channel& s = channels[ch];
            const float in = input[ch][i];

            // The read has to come before the write below, because the sample written contains
            // this echo. Until then slot writeIndex holds the oldest sample of the line, which is
            // silence after a reset.
            const float r =
                (1.0f - f) * line[(writeIndex - n) & mask] + f * line[(writeIndex - n - 1) & mask];
            const float h = hp.b0 * r + hp.b1 * s.highpassX1 + hp.a1 * s.highpassY1;
            // highpassY1 is still the previous high-pass output here, which is the low-pass's x1.
            // Storing h before this line would feed it the current value twice.
            const float y = lp.b0 * h + lp.b1 * s.highpassY1 + lp.a1 * s.lowpassY1;
            s.highpassX1 = r;
            s.highpassY1 = h;
            s.lowpassY1 = y;

            line[writeIndex] = y * feedbackSmoothed + in;
            output[ch][i] =
                (1.0f - bypassSmoothed) * ((1.0f - wetSmoothed) * in + wetSmoothed * y) + bypassSmoothed * in;
        }

        // Position and smoothed values advance once per frame, after both channels, so left and
        // right use the same delay and gains.
        writeIndex = (writeIndex + 1) & mask;
        bypassSmoothed = (1.0f - bypassCoefficient) * bypassGoal + bypassCoefficient * bypassSmoothed;
        feedbackSmoothed =
            (1.0f - feedbackCoefficient) * feedbackTarget + feedbackCoefficient * feedbackSmoothed;
        delaySmoothed = (1.0f - delayCoefficient) * delayTarget + delayCoefficient * delaySmoothed;
        wetSmoothed = (1.0f - wetCoefficient) * wetTarget + wetCoefficient * wetSmoothed;
    }
}
