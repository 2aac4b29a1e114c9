#pragma once
// Stereo feedback delay with a smoothly moving, interpolated delay time and a first-order
// high-pass then low-pass in its feedback and wet path. The chain uses two ("ZEL Delay1/2").
// Parameters: Bypass, Time (sec), Depth (feedback), Lowpass (Hz), Highpass (Hz), Wet/Dry.
#include "effects/NxfxUnit.h"

#include <memory>

class ZelDelay : public NxfxUnit<6>
{
public:
    static const ParameterInfo parameterTable[numParameters];

    ZelDelay();
    ~ZelDelay() override;

    void reset() override;
    void setSampleRate (double rate) override;

    /** Length of each delay line in samples (0 before setSampleRate). */
    int getBufferSize() const noexcept { return bufferSize; }

protected:
    void queueConversion (int index, float value, int sampleTime) noexcept override;
    void processGroup (const float* const* input, float* const* output, int offset, int count,
                       bool forceBypass) noexcept override;

private:
    /** First-order section y = b0 x + b1 x1 + a1 y1 (its second-order terms are always zero). */
    struct Section
    {
        float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f;
    };
    struct Channel
    {
        float highpassX1 = 0.0f, highpassY1 = 0.0f; // the low-pass input history is highpassY1
        float lowpassY1 = 0.0f;
    };

    void queueSection (Section& section, bool highpass, float frequency, int sampleTime) noexcept;

    // Audio state: written by the ring drain and process (audio thread), or by reset/setSampleRate.
    float bypassTarget = 0.0f, bypassSmoothed = 1.0f, bypassCoefficient = 0.0f;       // 1 = bypassed
    float feedbackTarget = 0.0f, feedbackSmoothed = 0.0f, feedbackCoefficient = 0.0f; // 0..0.99
    float delayTarget = 0.0f, delaySmoothed = 0.0f, delayCoefficient = 0.0f;          // in samples
    float wetTarget = 0.0f, wetSmoothed = 0.0f, wetCoefficient = 0.0f;                // 0..1
    Section highpass, lowpass;
    Channel channels[2];
    std::unique_ptr<float[]> buffer; // left line, then right line; null until setSampleRate
    int bufferSize = 0;              // a power of two
    int writeIndex = 0;
};
