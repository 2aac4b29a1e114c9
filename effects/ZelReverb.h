#pragma once
// Stereo reverb on the framework's juce::Reverb, with a wet/dry law and a smoothed bypass.
// Parameters: Bypass, Size, Width, High Damp, Wet/Dry. Every change, including the reverb's own
// parameter set, reaches the audio state through the unit's ring and is handed to juce::Reverb
// on the audio thread, at the start of the 64-sample group in which it is due.
#include "effects/NxfxUnit.h"

#include <juce_audio_basics/juce_audio_basics.h>

class ZelReverb : public NxfxUnit<5>
{
public:
    static const ParameterInfo parameterTable[numParameters];
    /** juce::Reverb's wet and dry levels for a Wet/Dry value w (0..10). */
    struct Levels
    {
        float wet, dry;
    };
    static Levels wetDryLaw (float wetDry) noexcept;

    ZelReverb();

    void reset() override;
    void setSampleRate (double rate) override;

protected:
    void queueConversion (int index, float value, int sampleTime) noexcept override;
    void processGroup (const float* const* input, float* const* output, int offset, int count,
                       bool forceBypass) noexcept override;

private:
    /** Hands the staged set to juce::Reverb when it differs from the one it has. */
    void applyStagedParameters() noexcept;

    // Audio state: written by the ring drain and process (audio thread), or by reset/setSampleRate.
    juce::Reverb reverb;
    float roomSize = 0.0f, width = 0.0f, damping = 0.0f, wetLevel = 0.0f, dryLevel = 0.0f; // staged
    float bypassTarget = 0.0f, bypassSmoothed = 1.0f, bypassCoefficient = 0.0f;            // 1 = bypassed
    float scratch[2 * drainInterval] = {}; // one group: left, then right; keeps the input intact
};
