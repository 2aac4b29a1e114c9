/*
 * Delays each channel by a few milliseconds, rising on one side while falling on the other, and
 * blends the result with the dry input. Setters turn a plain value into a target and queue it;
 * processGroup then moves its smoothed copies towards the targets once per sample. setSampleRate
 * allocates the lines and sets the rate-dependent constants; until it has run, processGroup writes
 * silence.
 */
#include "effects/ZelChorus.h"

#include <algorithm>
#include <cmath>

const ParameterInfo ZelChorus::parameterTable[numParameters] = {
    {"Bypass", "Bypass", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"Rate", "Rate", "Hz", Continuous, 0.02f, 10.0f, 1.0f, 0.02f, 0},
    {"Depth", "Depth", "", Continuous, 0.0f, 10.0f, 7.0f, 0.1f, 0},
    {"Mix", "Mix", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},
};

ZelChorus::ZelChorus() : NxfxUnit (parameterTable)
{
    setName ("ZEL Chorus");
    // Has to run here and not in the base constructor, where the virtual call could not reach this
    // class's queueConversion. maxDepth is still 0, so the Depth target queued now is 0 too.
    queueDefaults();
}

ZelChorus::~ZelChorus() = default;

void ZelChorus::queueConversion (int index, float value, int sampleTime) noexcept
{
    switch (index)
    {
    case 0:
        queueValue (&bypassTarget, value >= 0.5f ? 1.0f : 0.0f, sampleTime);
        break;
    case 1:
        // The phase spans 2 per cycle: 1 Hz at 48 kHz adds 2 / 48000 per sample and wraps after
        // 48000 samples.
        queueValue (&lfoIncrement, static_cast<float> (value * 2.0 / getSampleRate()), sampleTime);
        break;
    case 2:
        queueValue (&depthTarget, value * 0.1f * maxDepth.load (std::memory_order_relaxed), sampleTime);
        break;
    case 3:
        queueValue (&mixTarget, value * 0.05f, sampleTime);
        break;
    default:
        break;
    }
}

void ZelChorus::setSampleRate (double rate)
{
    NxfxCore::setSampleRate (rate);
    baseDelay = static_cast<float> (0.0016 * rate);
    maxDepth.store (static_cast<float> (0.0084 * rate), std::memory_order_relaxed);

    // The line must hold the longest delay (10 ms) plus the interpolation's extra sample; the
    // lengths grow as squares so a mask wraps the positions.
    const int needed = 2 + static_cast<int> (0.01 * rate);
    int size = 4;
    // At 48 kHz needed is 482, so 256 is too short and the line gets 65536. The upper bound also
    // stops the squaring before it overflows an int.
    while (size <= needed && size < 65536)
        size *= size;
    bufferSize = size;
    buffer = std::make_unique<float[]> (2 * static_cast<size_t> (bufferSize));

    setParameter (1, getParameter (1), 0);
    bypassCoefficient = depthCoefficient = mixCoefficient = smoothingCoefficient (0.01f);
    reset();
}

void ZelChorus::reset()
{
    bypassSmoothed = 1.0f;
    lfoPhase = 0.0f;
    mixSmoothed = 0.0f;
    depthSmoothed = 1.0f;
    writeIndex = 0;
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + 2 * bufferSize, 0.0f);
    resendParameters();
}

void ZelChorus::processGroup (const float* const* input, float* const* output, int offset, int count,
                              bool forceBypass) noexcept
{
    if (buffer == nullptr)
    {
        std::fill (output[0] + offset, output[0] + offset + count, 0.0f);
        std::fill (output[1] + offset, output[1] + offset + count, 0.0f);
        return;
    }

    float* const left = buffer.get();
    float* const right = left + bufferSize;
    const int mask = bufferSize - 1;
    const float bypassGoal = forceBypass ? 1.0f : bypassTarget;

    auto readLine = [mask, this] (const float* line, float delay) noexcept
    {
        // The current sample is already stored, so a delay of 0 would return it. A delay of 76.8
        // takes 0.2 of the sample 76 back and 0.8 of the one 77 back; the mask wraps negative
        // positions.
        const int n = static_cast<int> (delay);
        const float f = delay - static_cast<float> (n);
        return (1.0f - f) * line[(writeIndex - n) & mask] + f * line[(writeIndex - n - 1) & mask];
    };

    for (int i = offset; i < offset + count; ++i)
    {
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0f)
            lfoPhase -= 2.0f;
        // Folds the ramp into a triangle between 0 and 1. At 48 kHz and full depth the left delay
        // rises from 76.8 to 480 samples while the right falls from 480 to 76.8.
        const float e = std::abs (lfoPhase);

        const float inL = input[0][i];
        const float inR = input[1][i];
        left[writeIndex] = inL;
        right[writeIndex] = inR;

        const float wetL = readLine (left, depthSmoothed * e + baseDelay);
        const float wetR = readLine (right, depthSmoothed * (1.0f - e) + baseDelay);
        const float mixedL = (1.0f - mixSmoothed) * inL + mixSmoothed * wetL;
        const float mixedR = (1.0f - mixSmoothed) * inR + mixSmoothed * wetR;
        output[0][i] = (1.0f - bypassSmoothed) * mixedL + bypassSmoothed * inL;
        output[1][i] = (1.0f - bypassSmoothed) * mixedR + bypassSmoothed * inR;

        writeIndex = (writeIndex + 1) & mask;
        bypassSmoothed = (1.0f - bypassCoefficient) * bypassGoal + bypassCoefficient * bypassSmoothed;
        depthSmoothed = (1.0f - depthCoefficient) * depthTarget + depthCoefficient * depthSmoothed;
        mixSmoothed = (1.0f - mixCoefficient) * mixTarget + mixCoefficient * mixSmoothed;
    }
}
