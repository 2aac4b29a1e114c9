#pragma once
// Scalar helpers of the render (audio thread). Every clamp here maps NaN to its lower bound, so
// a value that went wrong upstream can never turn into a table index outside its table.
#include <cstdint>

namespace zelrender
{
/** lo when v is below lo or NaN, hi when above hi, else v. */
inline float clampSafe (float v, float lo, float hi) noexcept
{
    const float t = v > lo ? v : lo; // maxss: NaN gives lo
    return t < hi ? t : hi;          // minss
}

inline float absf (float v) noexcept
{
    return v < 0.0f ? -v : v;
}

/** Linear interpolation in a table whose last valid entry is lastIndex; index is clamped first,
    so an index at (or past) lastIndex reads lastIndex itself and never the entry behind it. */
inline float lerpTable (const float* table, float index, int lastIndex) noexcept
{
    const float x = clampSafe (index, 0.0f, static_cast<float> (lastIndex));
    const int k = static_cast<int> (x);
    if (k >= lastIndex)
        return table[lastIndex];
    const float f = x - static_cast<float> (k);
    return table[k] + (table[k + 1] - table[k]) * f;
}

/** The saturator of the ladder stages: v - v^3 / 4 after clamping v to -1..1. */
inline float saturate (float v) noexcept
{
    const float c = clampSafe (v, -1.0f, 1.0f);
    return c - c * c * c * 0.25f;
}

/** Linear interpolation in a power-of-two ring at a non-negative position below its size. */
inline float readRing (const float* ring, uint32_t mask, float position) noexcept
{
    const uint32_t i = static_cast<uint32_t> (position);
    const float f = position - static_cast<float> (i);
    const float a = ring[i & mask];
    const float b = ring[(i + 1) & mask];
    return a + (b - a) * f;
}
} // namespace zelrender
