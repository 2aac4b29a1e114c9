#pragma once
// Stereo chorus: two modulated delay lines whose delays move in opposite directions, swept by a
// triangle at the Rate frequency. Parameters: Bypass, Rate (Hz), Depth, Mix.
#include "effects/NxfxUnit.h"

#include <atomic>
#include <memory>

class ZelChorus : public NxfxUnit<4>
{
public:
    static const ParameterInfo parameterTable[numParameters];

    ZelChorus();
    ~ZelChorus() override;

    void reset() override;
    void setSampleRate (double rate) override;

    /** Length of each delay line in samples (0 before setSampleRate). */
    int getBufferSize() const noexcept { return bufferSize; }

protected:
    void queueConversion (int index, float value, int sampleTime) noexcept override;
    void processGroup (const float* const* input, float* const* output, int offset, int count,
                       bool forceBypass) noexcept override;

private:
    // Audio state: written by the ring drain and process (audio thread), or by reset/setSampleRate.
    float bypassTarget = 0.0f, bypassSmoothed = 1.0f, bypassCoefficient = 0.0f; // 1 = bypassed
    float mixTarget = 0.0f, mixSmoothed = 0.0f, mixCoefficient = 0.0f;          // wet share 0..0.5
    float depthTarget = 0.0f, depthSmoothed = 1.0f, depthCoefficient = 0.0f;    // in samples
    float lfoIncrement = 0.0f;
    float baseDelay = 0.0f;            // 0.0016 * sampleRate samples
    std::atomic<float> maxDepth{0.0f}; // 0.0084 * sampleRate samples; read by the setters
    float lfoPhase = 0.0f;             // -1 .. 1
    std::unique_ptr<float[]> buffer;   // left line, then right line; null until setSampleRate
    int bufferSize = 0;                // 4, 16, 256 or 65536
    int writeIndex = 0;
};
