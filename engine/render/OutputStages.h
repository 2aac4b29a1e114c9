#pragma once
// The mono and stereo stages behind the decimation filter, one output sample per call (audio
// thread only). Each stage keeps its state in the caller's render state block.
#include "engine/render/RenderMath.h"
#include "engine/render/Vec4.h"

#include <cstdint>

namespace zelrender
{
constexpr int allpassStageCount = 24;
constexpr uint32_t lineSize = 65536; // exciter and enhancer rings
constexpr uint32_t lineMask = lineSize - 1;
constexpr float maxLineDelay = static_cast<float> (lineSize - 2); // the interpolated read's last pair

/** Filter 3: a chain of 24 first-order all-pass stages (state[0] is the chain's input, state is
    16-byte aligned with room for 28 floats), always run in full; stageCount (2..24) picks the
    stage that feeds the mix and the resonance. The mix and the resonance read the tap as the
    previous sample left it, so the output is known before the chain moves.

    filter3 returns the output and sets the chain's input; the 24 stages are left to
    filter3Stages, which the caller runs (in one or several pieces, in order) before the next
    filter3 call. Each stage is y[j] = (a y[j](old) + y[j-1](old)) - a y[j-1](new); the bracket
    reads old values only, so filter3 forms it for all stages four at a time in partial. */
inline float filter3 (float* state, int stageCount, float x, float mix, float frequency, float resonance,
                      float onLevel, float* partial, float& coefficient) noexcept
{
    const int tap = stageCount < 2 ? 2 : (stageCount > allpassStageCount ? allpassStageCount : stageCount);
    const float old = state[tap];
    const float m = clampSafe (mix, -1.0f, 1.0f);
    const float wet = clampSafe (m * old + (1.0f - absf (m)) * x, -1.0f, 1.0f);
    const float out = x + (wet - x) * onLevel;

    float f = frequency <= 1.0f ? frequency : 1.0f;
    f = f >= 0.0f ? f : 0.0f;
    const float f2 = f * f;
    const float a = 1.0f - f2 * f2;

    const Vec4 va = Vec4::splat (a);
    for (int j = 0; j < allpassStageCount; j += 4)
        (va * Vec4::loadUnaligned (state + j + 1) + Vec4::load (state + j)).store (partial + j);
    coefficient = a;
    state[0] = x + clampSafe (resonance, -1.0f, 1.0f) * old;
    return out;
}

/** Runs count stages, from stage from on, of the chain that filter3 set up
    (1 <= from, from + count <= 25). */
template <int count>
inline void filter3Stages (float* state, const float* partial, float a, int from) noexcept
{
    float* const stage = state + from;
    const float* const bracket = partial + (from - 1);
    float previousNew = stage[-1];
#pragma GCC unroll 24
    for (int j = 0; j < count; ++j)
    {
        const float y = bracket[j] - a * previousNew;
        stage[j] = y;
        previousNew = y;
    }
}

/** Runs the stages from..to - 1 (1 <= from <= to <= 25), one at a time. */
inline void filter3Stages (float* state, const float* partial, float a, int from, int to) noexcept
{
    for (int j = from; j < to; ++j)
        filter3Stages<1> (state, partial, a, j);
}

/** Shelving equaliser: the high shelf, then the low shelf, each y = b0 x + b1 x1 + a1 y1; the low
    shelf's previous input is the high shelf's previous output. */
struct ShelfCoefficients
{
    float b0, b1, a1;
};

inline float shelvingEq (float x, const ShelfCoefficients& high, const ShelfCoefficients& low, float& prevIn,
                         float& prevHigh, float& prevLow) noexcept
{
    const float h = high.b0 * x + high.b1 * prevIn + high.a1 * prevHigh;
    const float l = low.b0 * h + low.b1 * prevHigh + low.a1 * prevLow;
    prevIn = x;
    prevHigh = h;
    prevLow = l;
    return l;
}

/** Exciter: the signal delayed by 1 + (1 - f) x 20 samples plus its emphasised difference.
    signalLine and differenceLine are rings of lineSize floats. */
inline float exciter (float x, float frequency, float mix, float* signalLine, float* differenceLine,
                      uint32_t& writeIndex) noexcept
{
    const float f = clampSafe (frequency, 0.0f, 1.0f);
    const float delay = 1.0f + (1.0f - f) * 20.0f;
    float position = static_cast<float> (writeIndex) - delay;
    if (position < 0.0f)
        position += static_cast<float> (lineSize);
    const float a = readRing (signalLine, lineMask, position);
    signalLine[writeIndex] = x;
    const float d = x - a;
    differenceLine[writeIndex] = d;
    const float b = readRing (differenceLine, lineMask, position);
    writeIndex = (writeIndex + 1) & lineMask;
    return a - (d - b) * 2.0f * clampSafe (mix, -1.0f, 1.0f);
}

/** Enhancer, mono in, stereo out: each channel mixes the signal with a copy delayed by up to
    0.1 s. line is a ring of lineSize floats. */
inline void enhancer (float x, float delayLeft, float delayRight, float mix, float sampleRate, float* line,
                      uint32_t& writeIndex, float& left, float& right) noexcept
{
    line[writeIndex] = x;
    writeIndex = (writeIndex + 1) & lineMask;
    const float m = clampSafe (mix, -1.0f, 1.0f);
    const float dry = x * (1.0f - absf (m));
    auto tap = [&] (float seconds)
    {
        const float d = clampSafe (seconds, 0.0f, 0.1f);
        // Above about 655 kHz 0.1 s no longer fits the ring: the delay stops at its length (below
        // that rate the bound changes nothing), so the read position never goes negative.
        const float samples = 1.0f + d * sampleRate;
        const float bounded = samples < maxLineDelay ? samples : maxLineDelay;
        float position = static_cast<float> (writeIndex) - bounded;
        if (position < 0.0f)
            position += static_cast<float> (lineSize);
        return readRing (line, lineMask, position);
    };
    left = dry + m * tap (delayLeft);
    right = dry + m * tap (delayRight);
}

/** DC blocker: y = x - x1 + c y1. */
inline float dcBlock (float x, float coefficient, float& prevIn, float& prevOut) noexcept
{
    const float y = x - prevIn + coefficient * prevOut;
    prevIn = x;
    prevOut = y;
    return y;
}
} // namespace zelrender
