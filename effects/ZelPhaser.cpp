#include "effects/ZelPhaser.h"

#include <algorithm>

const ParameterInfo ZelPhaser::parameterTable[numParameters] = {
    {"Bypass", "Bypass", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"Stereo", "Stereo", "", Continuous, 0.0f, 10.0f, 2.5f, 0.1f, 0},
    {"Speed", "Speed", "Hz", Continuous, 0.02f, 10.0f, 1.0f, 0.02f, 0},
    {"Feedback", "Feedback", "", Continuous, -10.0f, 10.0f, 5.0f, 0.1f, 0},
    {"Lowpass", "Lowpass", "", Continuous, 0.0f, 10.0f, 2.0f, 0.1f, 0},
    {"Wet/Dry", "WetDry", "", Continuous, -10.0f, 10.0f, 5.0f, 0.1f, 0},
};

ZelPhaser::Gains ZelPhaser::wetDryLaw (float w, bool bypassed) noexcept
{
    if (bypassed)
        return {0.0f, 1.0f};
    if (w < -5.0f)
        return {0.05f * (w - 10.0f), 0.15f * w + 1.5f};
    if (w < 0.0f)
        return {0.15f * w, 1.0f + 0.05f * w};
    if (w < 5.0f)
        return {0.15f * w, 0.05f * (20.0f - w)};
    return {0.5f + 0.05f * w, 0.15f * (10.0f - w)};
}

ZelPhaser::ZelPhaser() : NxfxUnit (parameterTable)
{
    setName ("ZEL Phaser");
    queueDefaults();
    smoothing = smoothingCoefficient (0.01f);
}

void ZelPhaser::queueConversion (int index, float value, int sampleTime) noexcept
{
    switch (index)
    {
    case 0:
    case 5:
    {
        // Both rows feed one law: it takes their stored values, whichever of them changed.
        const Gains gains = wetDryLaw (getParameter (5), getParameter (0) >= 0.5f);
        queueValue (&wetTarget, gains.wet, sampleTime);
        queueValue (&dryTarget, gains.dry, sampleTime);
        break;
    }
    case 1:
        queueValue (&stereoTarget, value * 0.1f, sampleTime);
        break;
    case 2:
        queueValue (&lfoIncrement, static_cast<float> (value * 2.0 / getSampleRate()), sampleTime);
        break;
    case 3:
        // At a loop gain of 1 the feedback path integrates DC (its low-pass and the all-passes
        // pass DC unchanged), so any offset would wind the state up until the output sticks
        // at full scale. Like the delay, the loop stops at 0.99.
        queueValue (&feedbackTarget, std::clamp (value * 0.1f, -maxFeedback, maxFeedback), sampleTime);
        break;
    case 4:
        queueValue (&lowpassTarget, value * 0.1f, sampleTime);
        break;
    default:
        break;
    }
}

void ZelPhaser::setSampleRate (double rate)
{
    NxfxCore::setSampleRate (rate);
    setParameter (2, getParameter (2), 0);
    smoothing = smoothingCoefficient (0.01f);
    reset();
}

void ZelPhaser::reset()
{
    channels[0] = Channel{};
    channels[1] = Channel{};
    lfoPhase = 0.0f;
    stereoSmoothed = feedbackSmoothed = lowpassSmoothed = drySmoothed = wetSmoothed = 0.0f;
    resendParameters();
}

void ZelPhaser::processGroup (const float* const* input, float* const* output, int offset, int count,
                              bool forceBypass) noexcept
{
    // A forced bypass uses the Bypass row of the wet/dry law for this block.
    const float wetGoal = forceBypass ? 0.0f : wetTarget;
    const float dryGoal = forceBypass ? 1.0f : dryTarget;
    const float c = smoothing;
    const float k = 1.0f - c;

    for (int i = offset; i < offset + count; ++i)
    {
        stereoSmoothed = k * stereoTarget + c * stereoSmoothed;
        feedbackSmoothed = k * feedbackTarget + c * feedbackSmoothed;
        lowpassSmoothed = k * lowpassTarget + c * lowpassSmoothed;
        drySmoothed = k * dryGoal + c * drySmoothed;
        wetSmoothed = k * wetGoal + c * wetSmoothed;

        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0f)
            lfoPhase -= 2.0f;
        const float p1 = lfoPhase;
        float p2 = p1 + stereoSmoothed;
        if (p2 >= 1.0f)
            p2 -= 2.0f;

        const float in[2] = {input[0][i], input[1][i]};
        const float a[2] = {std::clamp (0.9375f - 0.1875f * p1 * p1, -1.0f, 1.0f),
                            std::clamp (0.9375f - 0.1875f * p2 * p2, -1.0f, 1.0f)};

        for (int ch = 0; ch < 2; ++ch)
        {
            Channel& s = channels[ch];
            output[ch][i] = std::clamp (drySmoothed * in[ch] + wetSmoothed * s.stage[3], -1.0f, 1.0f);

            // The feedback low-pass uses the smoothed factor in both terms, so its gain never
            // exceeds 1 while Lowpass moves.
            s.feedbackState = (1.0f - lowpassSmoothed) * s.stage[3] + lowpassSmoothed * s.feedbackState;
            const float x = in[ch] + feedbackSmoothed * s.feedbackState;

            float previousInput = s.stageInput;
            float stageIn = x;
            for (float& stage : s.stage)
            {
                const float y = previousInput - a[ch] * stageIn + a[ch] * stage;
                previousInput = stage;
                stage = y;
                stageIn = y;
            }
            s.stageInput = x;
        }
    }
}
