// Wave bank: harmonic counts, allocation, life cycle and the loading steps.
#include "engine/WaveBank.h"

#include "engine/EnginePaths.h"
#include "engine/WaveBankStorage.h"

#include <cmath>
#include <new>

void WaveBank::computeHarmonicCounts (double rate)
{
    if (harmonicCounts == nullptr)
        harmonicCounts = new uint32_t[numNotes];
    for (int n = 0; n < numNotes; ++n)
    {
        const double h = rate * std::pow (2.0, (69 - n) / 12.0) / 880.0;
        // Non-finite or absurd rates still give a usable (if dull) bank of one harmonic per note.
        const uint32_t count = (h >= 1.0 && h < 1.0e6) ? (uint32_t)h : 1u;
        harmonicCounts[n] = count;
    }
    // C = 1 + the number of changes along the notes. (At rates above about 1 MHz note 191 would
    // need more than one harmonic; that extra table is counted too, so the walk never leaves its
    // section.)
    int32_t c = harmonicCounts[numNotes - 1] > 1 ? 2 : 1;
    for (int n = 1; n < numNotes; ++n)
        if (harmonicCounts[n] != harmonicCounts[n - 1])
            ++c;
    distinctCount = c;
}

bool WaveBank::allocateWaveTables()
{
    if (wavePointers != nullptr || sampleBuffer != nullptr)
        return wavePointers != nullptr && sampleBuffer != nullptr;
    if (distinctCount <= 0)
        return false;

    const int32_t n = 59 * distinctCount + 1;
    // Zero-filled private pages laid out as the cache file is, so that a verified cache can later
    // take their place at the same addresses (see WaveBankStorage.h).
    float* samples = wavebank::allocateStorage ((size_t)n * tableSize * sizeof (float));
    if (samples == nullptr)
        return false;

    wavePointers = new (std::nothrow) float*[(size_t)numWaves * numNotes]();
    if (wavePointers == nullptr)
    {
        wavebank::releaseStorage();
        return false;
    }
    sampleBuffer = samples;
    tableCount = n;
    sawSection = sampleBuffer;
    triangleSection = sampleBuffer + (size_t)distinctCount * tableSize;
    sineTable = sampleBuffer + (size_t)2 * distinctCount * tableSize;
    additiveSection = sineTable + tableSize;
    return true;
}

void WaveBank::releaseWaveTables()
{
    ready.store (false, std::memory_order_release);
    delete[] wavePointers;
    wavePointers = nullptr;
    wavebank::releaseStorage();
    sampleBuffer = nullptr;
    sawSection = triangleSection = sineTable = additiveSection = nullptr;
    tableCount = 0;
}

void WaveBank::freeHarmonicCounts()
{
    delete[] harmonicCounts;
    harmonicCounts = nullptr;
    distinctCount = 0;
}

bool WaveBank::initialise (double rate, std::atomic<bool>& counted)
{
    // Exactly one of several engines started at once sees 0 and builds. Once counted, no release
    // can free the bank under this thread: the count stays above 0 until this engine goes.
    {
        const std::lock_guard<std::mutex> lock (lifeCycleMutex);
        const int32_t before = instanceCount.fetch_add (1, std::memory_order_acq_rel);
        counted.store (true, std::memory_order_release);
        if (before != 0)
            return false;
    }

    computeHarmonicCounts (rate);
    if (!allocateWaveTables())
    {
        setWaveStatusText ("Out of memory.");
        return false;
    }

    setWaveStatusText ("Loading from cache...");
    if (loadWave())
    {
        setWaveStatusText ("");
        return true;
    }
    building.store (true, std::memory_order_relaxed);
    generateBasicWaves();
    generateDwgsWaves();
    setWaveStatusText ("Saving to cache...");
    // From memory until the cache is written; from then on the cache's pages, shared with every
    // process that loads it.
    if (saveWaveCache())
        loadWave (true);
    building.store (false, std::memory_order_relaxed);
    return true;
}

bool WaveBank::releaseInstance (std::atomic<bool>& counted)
{
    // Only an engine whose loading thread counted it may lower the count.
    if (!counted.exchange (false, std::memory_order_acq_rel))
        return false;
    const std::lock_guard<std::mutex> lock (lifeCycleMutex);
    if (instanceCount.fetch_sub (1, std::memory_order_acq_rel) != 1)
        return false;
    releaseWaveTables();
    freeHarmonicCounts();
    return true;
}
