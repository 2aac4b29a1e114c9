/*
 * Runs juce::Reverb on a copy of the input and crossfades the result with the untouched input for
 * bypass. Queued entries change only the staged fields and the bypass target;
 * applyStagedParameters then passes the staged fields on as one set. The constructor,
 * setSampleRate and reset empty the queue themselves, so they must not overlap a running block.
 */
#include "effects/ZelReverb.h"

#include <algorithm>

const ParameterInfo ZelReverb::parameterTable[numParameters] = {
    {"Bypass", "Bypass", "", Switch, 0.0f, 1.0f, 0.0f, 1.0f, 0},
    {"Size", "Size", "", Continuous, 0.0f, 10.0f, 3.0f, 0.1f, 0},
    {"Width", "Width", "", Continuous, 0.0f, 10.0f, 5.0f, 0.1f, 0},
    {"High Damp", "HighDamp", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},
    {"Wet/Dry", "WetDry", "", Continuous, 0.0f, 10.0f, 10.0f, 0.1f, 0},
};

ZelReverb::Levels ZelReverb::wetDryLaw (float w) noexcept
{
    // The branches meet at 5, where both levels are 0.75. A value of 0 gives wet 0 and dry 1, 3
    // gives 0.45 and 0.85, and 10 gives 1 and 0.
    if (w >= 5.0f)
        return {0.5f + 0.05f * w, 0.15f * (10.0f - w)};
    return {0.15f * w, 0.05f * (20.0f - w)};
}

ZelReverb::ZelReverb() : NxfxUnit (parameterTable)
{
    setName ("ZEL Reverb");
    queueDefaults();
    bypassCoefficient = smoothingCoefficient (0.01f);
    // No block runs yet: take the defaults over at once, so the reverb starts from them.
    applyAllEntries();
    applyStagedParameters();
}

void ZelReverb::queueConversion (int index, float value, int sampleTime) noexcept
{
    switch (index)
    {
    case 0:
        queueValue (&bypassTarget, value >= 0.5f ? 1.0f : 0.0f, sampleTime);
        break;
    case 1:
        queueValue (&roomSize, value * 0.1f, sampleTime);
        break;
    case 2:
        queueValue (&width, value * 0.1f, sampleTime);
        break;
    case 3:
        queueValue (&damping, value * 0.1f, sampleTime);
        break;
    case 4:
    {
        const Levels levels = wetDryLaw (value);
        queueValue (&wetLevel, levels.wet, sampleTime);
        queueValue (&dryLevel, levels.dry, sampleTime);
        break;
    }
    default:
        break;
    }
}

void ZelReverb::setSampleRate (double rate)
{
    NxfxCore::setSampleRate (rate);
    // The reverb's gains glide 10 ms towards a new set, but setting the rate puts them at their
    // targets: hand over what was set while no block ran first, so the reverb starts from it.
    applyAllEntries();
    applyStagedParameters();
    reverb.setSampleRate (rate);
    bypassCoefficient = smoothingCoefficient (0.01f);
    reset();
}

void ZelReverb::reset()
{
    // Output restarts as the dry signal and fades to the Bypass target. The staged values survive
    // a reset; only entries still waiting are added below.
    bypassSmoothed = 1.0f;
    reverb.reset();
    applyAllEntries();
    applyStagedParameters();
}

void ZelReverb::applyStagedParameters() noexcept
{
    const juce::Reverb::Parameters& current = reverb.getParameters();
    // Exact comparison works because the values are handed over unchanged and read back the same.
    // A new staged field has to be added both here and to next.
    if (current.roomSize == roomSize && current.width == width && current.damping == damping &&
        current.wetLevel == wetLevel && current.dryLevel == dryLevel)
        return;
    juce::Reverb::Parameters next;
    next.roomSize = roomSize;
    next.width = width;
    next.damping = damping;
    next.wetLevel = wetLevel;
    next.dryLevel = dryLevel;
    next.freezeMode = 0.0f;
    reverb.setParameters (next);
}

void ZelReverb::processGroup (const float* const* input, float* const* output, int offset, int count,
                              bool forceBypass) noexcept
{
    // The group's entries are applied by now; a changed set reaches the reverb before it runs.
    applyStagedParameters();

    // processStereo overwrites its buffers, while the bypass mix below still needs the dry input.
    // Each half holds drainInterval samples, so count must not exceed that.
    float* const left = scratch;
    float* const right = scratch + drainInterval;
    std::copy (input[0] + offset, input[0] + offset + count, left);
    std::copy (input[1] + offset, input[1] + offset + count, right);
    reverb.processStereo (left, right, count);

    // forceBypass replaces only the goal, so the fade goes on from its present level and
    // bypassTarget is kept. The reverb has already run, so its tail continues during a bypass.
    const float bypassGoal = forceBypass ? 1.0f : bypassTarget;
    for (int i = 0; i < count; ++i)
    {
        const float inL = input[0][offset + i];
        const float inR = input[1][offset + i];
        output[0][offset + i] = (1.0f - bypassSmoothed) * left[i] + bypassSmoothed * inL;
        output[1][offset + i] = (1.0f - bypassSmoothed) * right[i] + bypassSmoothed * inR;
        bypassSmoothed = (1.0f - bypassCoefficient) * bypassGoal + bypassCoefficient * bypassSmoothed;
    }
}
