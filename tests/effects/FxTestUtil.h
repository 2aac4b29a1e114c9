/*
 * Makes stereo test signals, pushes them through an effect unit block by block and measures what
 * comes back. A test builds a Stereo from a constant, a function or seeded noise, hands it to run
 * and gives the result to the measuring helpers. run works on copies of its input, while the unit
 * carries its state from one run to the next, so a second run can record the tail of the first.
 */
#pragma once
// Small helpers for driving effect units with whole signals.
#include "effects/NxfxCore.h"
#include "support/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace fxtest
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0, float value = 0.0f) : left (n, value), right (n, value) {}
    size_t size() const { return left.size(); }

    static Stereo generate (size_t n, const std::function<float (size_t)>& leftOf,
                            const std::function<float (size_t)>& rightOf)
    {
        Stereo s (n);
        for (size_t i = 0; i < n; ++i)
        {
            s.left[i] = leftOf (i);
            s.right[i] = rightOf (i);
        }
        return s;
    }
    // f runs twice per index, left first, so a callable with state gives the channels different
    // values.
    static Stereo both (size_t n, const std::function<float (size_t)>& f) { return generate (n, f, f); }
};

/** Runs input through unit in blocks of blockSize (in place when inPlace) and returns the output. */
inline Stereo run (NxfxCore& unit, const Stereo& input, int blockSize = 512, bool forceBypass = false,
                   bool inPlace = false)
{
    Stereo out = input;
    Stereo in = input;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
    {
        // The last block takes what is left: 1000 samples at 512 make 512 and 488. blockSize must
        // be above zero, or start would not advance.
        const int n = static_cast<int> (std::min (input.size() - start, static_cast<size_t> (blockSize)));
        const float* ins[2] = {(inPlace ? out : in).left.data() + start,
                               (inPlace ? out : in).right.data() + start};
        float* outs[2] = {out.left.data() + start, out.right.data() + start};
        unit.process (ins, outs, n, forceBypass);
    }
    return out;
}

inline float peak (const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    // Clamping makes the SIZE_MAX default mean "to the end"; an empty range measures 0.
    to = std::min (to, v.size());
    return to > from ? static_cast<float> (zeltest::peak (v.data() + from, to - from)) : 0.0f;
}

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    to = std::min (to, v.size());
    return to > from ? zeltest::rms (v.data() + from, to - from) : 0.0;
}

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (!std::isfinite (s.left[i]) || !std::isfinite (s.right[i]))
            return false;
    return true;
}

/** A deterministic white noise source in [-amplitude, amplitude]. */
struct Noise
{
    uint32_t state = 0x12345678u;
    float next (float amplitude = 1.0f)
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly: 0..16777215 over 8388608 runs from 0 to just
        // under 2.
        return amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
};

inline Stereo noise (size_t n, float amplitude, uint32_t seed = 1)
{
    Noise source{seed};
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = source.next (amplitude);
        s.right[i] = source.next (amplitude);
    }
    return s;
}

constexpr double pi = 3.14159265358979323846;
} // namespace fxtest
