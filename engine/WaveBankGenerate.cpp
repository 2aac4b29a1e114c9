// Wave bank generation: sine, band-limited saw and triangle, and the 57 additive waves.
//
// Every lookup reads the sine table S at a position formed as a single-precision product of two
// whole numbers. Such a product is itself a whole number (above 2^24 it is rounded to the float
// grid, which the tables depend on), so the fraction of the linear interpolation is always 0 and
// S[i] + (S[i+1] - S[i]) * 0 is exactly S[i]: the lookups below read S[i] directly, bit for bit
// the same result at half the cost.
//
// Each output sample depends only on its own position, so the work is split into sample ranges
// (and, for the additive waves, waves) that threads take from a shared counter. Within a range
// every sample sees exactly the same sequence of float operations as in a single-threaded build,
// so the tables are identical whatever the thread count.
//
// This file is compiled with -ffp-contract=off (global): no fused multiply-add may change a bit.
#include "engine/DwgsTable.h"
#include "engine/EnginePaths.h"
#include "engine/WaveBank.h"
#include "engine/WaveBankParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int tableSize = WaveBank::tableSize;
constexpr uint32_t mask = WaveBank::indexMask;
constexpr int chunkSize = 512; // samples per job: one table slice stays in L1

/** 1 when the note walk (191 down to 0, starting at one harmonic) starts a new table at note n. */
int tableAdvance (int n) noexcept
{
    const uint32_t previous = n == WaveBank::numNotes - 1 ? 1u : WaveBank::harmonicCounts[n + 1];
    return WaveBank::harmonicCounts[n] > previous ? 1 : 0;
}

/** Shows "Generating DWGS w ..." for the highest wave started so far. The building threads take
    turns, so the status never goes backwards. */
class DwgsStatus
{
public:
    void started (int w)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (w <= shown)
            return;
        shown = w;
        char text[WaveBank::statusTextSize];
        formatText (text, sizeof text, "Generating DWGS %d ...", w);
        setWaveStatusText (text);
    }

private:
    std::mutex lock;
    int shown = -1;
};

/** The position of a lookup: a whole-number product in single precision. */
inline uint32_t position (int a, int b) noexcept
{
    return (uint32_t)(int)((float)a * (float)b);
}

float peakOf (const float* data, size_t count) noexcept
{
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
        peak = std::max (peak, std::fabs (data[i]));
    return peak;
}

void scale (float* data, size_t count, float factor) noexcept
{
    for (size_t i = 0; i < count; ++i)
        data[i] *= factor;
}

/** Saw and triangle tables for samples [begin, end): the note walk from 191 down to 0. */
void buildSawTriangleRange (int begin, int end)
{
    const float* s = WaveBank::sineTable;
    const uint32_t* counts = WaveBank::harmonicCounts;
    float* saw = WaveBank::sawSection;
    float* tri = WaveBank::triangleSection;
    for (int l = begin; l < end; ++l)
        saw[l] = tri[l] = s[l];

    uint32_t k = 1;
    int sign = -1;
    for (int n = WaveBank::numNotes - 1; n >= 0; --n)
    {
        if (k >= counts[n])
            continue;
        float* nextSaw = saw + tableSize;
        float* nextTri = tri + tableSize;
        std::memcpy (nextSaw + begin, saw + begin, sizeof (float) * (size_t)(end - begin));
        std::memcpy (nextTri + begin, tri + begin, sizeof (float) * (size_t)(end - begin));
        for (uint32_t h = k + 1; h <= counts[n]; ++h)
        {
            // Harmonic h shifted by half a period.
            const float divisor = (float)h;
            const bool odd = (h & 1u) != 0;
            const float triDivisor = (float)((int)(h * h) * sign);
            for (int l = begin; l < end; ++l)
            {
                const int shifted = l < 4096 ? l + 4096 : l - 4096;
                const float v = s[position (shifted, (int)h) & mask];
                nextSaw[l] = nextSaw[l] - v / divisor;
                if (odd)
                    nextTri[l] = nextTri[l] - v / triDivisor;
            }
            if (odd)
                sign = -sign;
        }
        k = counts[n];
        saw = nextSaw;
        tri = nextTri;
    }
}

/** The C tables of additive wave w for samples [begin, end). */
void buildAdditiveRange (int w, int begin, int end)
{
    const float* s = WaveBank::sineTable;
    const uint32_t* counts = WaveBank::harmonicCounts;
    float* table = WaveBank::additiveSection + (size_t)w * (size_t)WaveBank::distinctCount * tableSize;

    const DwgsHarmonic first = dwgsHarmonic (w, 1);
    for (int l = begin; l < end; ++l)
        table[l] = first.sineAmplitude * s[(uint32_t)l & mask] +
                   first.cosineAmplitude * s[((uint32_t)l + 2048u) & mask];

    uint32_t k = 1;
    for (int n = WaveBank::numNotes - 1; n >= 0; --n)
    {
        if (k >= counts[n])
            continue;
        float* next = table + tableSize;
        std::memcpy (next + begin, table + begin, sizeof (float) * (size_t)(end - begin));
        const uint32_t last = std::min<uint32_t> (counts[n], dwgsRowsPerWave - 1);
        for (uint32_t h = k + 1; h <= last; ++h)
        {
            const DwgsHarmonic row = dwgsHarmonic (w, (int)h);
            const float a = row.sineAmplitude, b = row.cosineAmplitude;
            for (int l = begin; l < end; ++l)
            {
                const uint32_t i = position (l, (int)h);
                next[l] = next[l] + (a * s[i & mask] + b * s[(i + 2048u) & mask]);
            }
        }
        k = counts[n];
        table = next;
    }
}
} // namespace

void WaveBank::generateBasicWaves (unsigned threads)
{
    setWaveStatusText ("Generating Sin Wave...");
    float* s = sineTable;
    for (int i = 0; i < tableSize; ++i)
        s[i] = (float)std::sin (2.0 * M_PI * i / 8192.0);
    const float sinePeak = peakOf (s, tableSize);

    setWaveStatusText ("Generating Saw/Tri Waves...");
    constexpr int jobs = tableSize / chunkSize;
    wavebank::parallelFor (jobs, threads,
                           [] (int j) { buildSawTriangleRange (j * chunkSize, (j + 1) * chunkSize); });

    // Wave pointers: note n plays the table of its harmonic count.
    int table = 0;
    for (int n = numNotes - 1; n >= 0; --n)
    {
        table += tableAdvance (n);
        wavePointers[0 * numNotes + n] = sawSection + (size_t)table * tableSize;
        wavePointers[1 * numNotes + n] = triangleSection + (size_t)table * tableSize;
        wavePointers[2 * numNotes + n] = sineTable;
    }

    // One factor per family. The first table of each family (one harmonic, peak 1) takes part
    // too; every later table has a higher peak, so it changes nothing but guards a bank of one
    // harmonic per note against a zero peak.
    const size_t familySamples = (size_t)distinctCount * tableSize;
    const float sawPeak = peakOf (sawSection, familySamples);
    const float triPeak = peakOf (triangleSection, familySamples);
    scale (sawSection, familySamples, 1.0f / sawPeak);
    scale (triangleSection, familySamples, 1.0f / triPeak);
    scale (s, tableSize, 1.0f / sinePeak);
}

void WaveBank::generateDwgsWaves (unsigned threads)
{
    // The status names the wave whose build is starting (jobs are taken in wave order).
    constexpr int chunksPerWave = tableSize / chunkSize;
    DwgsStatus status;
    wavebank::parallelFor (numAdditiveWaves * chunksPerWave, threads,
                           [&status] (int j)
                           {
                               const int w = j / chunksPerWave, chunk = j % chunksPerWave;
                               if (chunk == 0)
                                   status.started (w);
                               buildAdditiveRange (w, chunk * chunkSize, (chunk + 1) * chunkSize);
                           });

    for (int w = 0; w < numAdditiveWaves; ++w)
    {
        int table = 0;
        const size_t first = (size_t)w * (size_t)distinctCount;
        for (int n = numNotes - 1; n >= 0; --n)
        {
            table += tableAdvance (n);
            wavePointers[(firstAdditiveWave + w) * numNotes + n] =
                additiveSection + (first + table) * tableSize;
        }
    }
}
