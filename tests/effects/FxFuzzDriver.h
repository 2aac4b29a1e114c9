/*
 * Turns a byte stream into calls on a chain of effect units and reports whether the chain's output
 * stayed finite. Each step takes one byte for the operation and one for a unit, then whatever that
 * operation needs. Parameter changes and resets act on the chosen unit, while rate changes and
 * audio blocks go to the whole chain. Unit state, the noise generator and the loudest level carry
 * over between runs, so a result can depend on earlier inputs.
 */
#pragma once
// Drives the five-unit chain from a stream of bytes: parameter changes (in range, out of range,
// non-finite, as values or as program text), forced bypass, resets, rate changes and blocks of
// varied input. Used by the randomised test and by the libFuzzer target.
#include "effects/ZelChorus.h"
#include "effects/ZelDelay.h"
#include "effects/ZelPhaser.h"
#include "effects/ZelReverb.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace fxtest
{
class FuzzDriver
{
public:
    FuzzDriver()
    {
        units.push_back (std::make_unique<ZelPhaser>());
        units.push_back (std::make_unique<ZelChorus>());
        units.push_back (std::make_unique<ZelDelay>());
        units.push_back (std::make_unique<ZelDelay>());
        units.push_back (std::make_unique<ZelReverb>());
        setRate (44100.0);
        // Sized once for the largest block; processBlock only overwrites the front part.
        left.resize (maxBlock);
        right.resize (maxBlock);
    }

    /** Runs the ops encoded in data; false as soon as any output sample is not finite. */
    bool run (const uint8_t* data, size_t size)
    {
        bytes = data;
        remaining = size;
        while (remaining > 0)
        {
            const uint8_t op = take();
            NxfxCore& unit = *units[take() % units.size()];
            // Of the eight outcomes, three set a value, one sets text, one may change the rate or
            // reset, and three process a block.
            switch (op % 8)
            {
            case 0:
            case 1:
            case 2:
            {
                // Reaches one index beyond each end: with 6 rows the result runs from -1 to 6. The
                // sample time below runs from 0 to 1020, so it can lie past a short block.
                const int index = static_cast<int> (take() % (unit.getNumParameters() + 2)) - 1;
                unit.setParameter (index, value (unit, index), static_cast<int> (take()) * 4);
                break;
            }
            case 3:
            {
                static const char* const texts[] = {"on",   "OFF",    "yes",   "",      "nan",
                                                    "-inf", "1e30",   "-1e30", "20",    "-20",
                                                    "0",    "  3.5x", "1e-40", "99999", "0.001"};
                const int index = static_cast<int> (take() % (unit.getNumParameters() + 1));
                unit.setParameterFromText (index, texts[take() % std::size (texts)]);
                break;
            }
            case 4:
                // Kept rare, since these wipe or rebuild state: 16 of 256 byte values change the
                // rate, and otherwise one in eight resets.
                if (take() % 16 == 0)
                {
                    static const double rates[] = {22050, 32000, 44100, 48000, 96000, 192000};
                    setRate (rates[take() % std::size (rates)]);
                }
                else if (take() % 8 == 0)
                    unit.reset();
                break;
            default:
                if (!processBlock())
                    return false;
                break;
            }
        }
        // The stream is used up here, so each byte reads as 0 and this is one silent sample with
        // no unit bypassed. Even empty input processes something.
        return processBlock();
    }

    /** The largest output magnitude seen so far. */
    float loudest = 0.0f;

private:
    static constexpr size_t maxBlock = 1100;

    // Gives 0 once the data runs out, so an operation cut off midway still completes.
    uint8_t take()
    {
        if (remaining == 0)
            return 0;
        --remaining;
        return *bytes++;
    }

    float value (const NxfxCore& unit, int index)
    {
        // Null for an index outside the table; the range 0 to 1 then stands in.
        const ParameterInfo* info = unit.getParameterInfo (index);
        const float lo = info != nullptr ? info->minValue : 0.0f;
        const float hi = info != nullptr ? info->maxValue : 1.0f;
        const uint8_t kind = take();
        switch (kind % 10)
        {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            // Bit 16 of the same byte picks the sign: 1 gives minus infinity, 21 gives plus
            // infinity.
            return (kind & 16) ? std::numeric_limits<float>::infinity()
                               : -std::numeric_limits<float>::infinity();
        case 2:
            return (kind & 16) ? 1e30f : -1e30f;
        case 3:
            return lo;
        case 4:
            return hi;
        default:
        {
            // u covers 0 to 1 inclusive, so a row of 0 to 10 gets values from -10 to 20.
            const float u = static_cast<float> (take() * 256 + take()) / 65535.0f;
            return lo - (hi - lo) + 3.0f * (hi - lo) * u; // a third in range, two thirds beyond
        }
        }
    }

    void setRate (double rate)
    {
        for (auto& unit : units)
            unit->setSampleRate (rate);
    }

    bool processBlock()
    {
        // Between 1 and maxBlock, so a block is never empty and never overruns the buffers.
        const size_t n = 1 + (static_cast<size_t> (take()) * 256 + take()) % maxBlock;
        const uint8_t shape = take();
        const float amplitude = static_cast<float> (take()) / 16.0f;
        for (size_t i = 0; i < n; ++i)
        {
            // Unsigned arithmetic wraps by definition. The top 24 bits fit a float exactly and map
            // to -1 up to just below 1.
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) / 8388608.0f - 1.0f;
            const float sample = shape % 4 == 0 ? 0.0f : shape % 4 == 1 ? amplitude : amplitude * white;
            left[i] = sample;
            // Shapes 4 to 7 of each eight invert the right channel, so 5 is a constant with
            // opposite signs.
            right[i] = shape % 8 < 4 ? sample : -sample;
        }
        // Bit u bypasses unit u: a mask of 5 bypasses the phaser and the first delay.
        const uint8_t bypassMask = take();
        float* channels[2] = {left.data(), right.data()};
        for (size_t u = 0; u < units.size(); ++u)
            units[u]->process (channels, channels, static_cast<int> (n), (bypassMask >> u) & 1);
        for (size_t i = 0; i < n; ++i)
        {
            // Checked before the maximum is taken, so loudest stays finite.
            if (!std::isfinite (left[i]) || !std::isfinite (right[i]))
                return false;
            loudest = std::max (loudest, std::max (std::abs (left[i]), std::abs (right[i])));
        }
        return true;
    }

    // The order here is both the processing order and the bit order of the bypass mask.
    std::vector<std::unique_ptr<NxfxCore>> units;
    std::vector<float> left, right;
    const uint8_t* bytes = nullptr;
    size_t remaining = 0;
    uint32_t noiseState = 1;
};
} // namespace fxtest
