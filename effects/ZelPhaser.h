#pragma once
// Stereo phaser: four first-order all-pass stages per channel swept by a parabolic law, the right
// channel offset by Stereo, low-passed feedback, and a wet/dry law that can invert the wet signal.
// Parameters: Bypass, Stereo, Speed (Hz), Feedback, Lowpass, Wet/Dry.
#include "effects/NxfxUnit.h"

class ZelPhaser : public NxfxUnit<6>
{
public:
    /** Largest feedback gain (Feedback +-10). */
    static constexpr float maxFeedback = 0.99f;
    static const ParameterInfo parameterTable[numParameters];

    /** Output gains of the wet/dry law for a Wet/Dry value w (-10..10) and the Bypass state. */
    struct Gains
    {
        float wet, dry;
    };
    static Gains wetDryLaw (float wetDry, bool bypassed) noexcept;

    ZelPhaser();

    void reset() override;
    void setSampleRate (double rate) override;

protected:
    void queueConversion (int index, float value, int sampleTime) noexcept override;
    void processGroup (const float* const* input, float* const* output, int offset, int count,
                       bool forceBypass) noexcept override;

private:
    struct Channel
    {
        float stageInput = 0.0f;                   // previous input of the first stage
        float stage[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // previous outputs of the four stages
        float feedbackState = 0.0f;                // low-passed feedback signal
    };

    // Audio state: written by the ring drain and process (audio thread), or by reset/setSampleRate.
    Channel channels[2];
    float lfoPhase = 0.0f, lfoIncrement = 0.0f;
    float stereoTarget = 0.0f, stereoSmoothed = 0.0f;     // right channel's phase offset 0..1
    float feedbackTarget = 0.0f, feedbackSmoothed = 0.0f; // -0.99..0.99
    float lowpassTarget = 0.0f, lowpassSmoothed = 0.0f;   // feedback low-pass factor 0..1
    float dryTarget = 0.0f, wetTarget = 0.0f, drySmoothed = 0.0f, wetSmoothed = 0.0f;
    float smoothing = 0.0f; // one factor for all smoothed values
};
