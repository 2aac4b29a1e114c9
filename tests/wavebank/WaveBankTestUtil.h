#pragma once
// Helpers of the wave-bank tests: a ready bank through the real loading path, a byte hash of the
// bank, a small double-precision FFT, and file helpers.
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"
#include "support/Measure.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wavetest
{
/** An engine with its loading thread run to the end (the processor's order). */
struct EngineWithBank
{
    std::unique_ptr<ZelCore> engine = std::make_unique<ZelCore>();
    std::unique_ptr<LoadingThread> thread;

    void load()
    {
        engine->resetAll();
        thread = std::make_unique<LoadingThread> (engine.get());
        thread->startThread();
        thread->waitForThreadToExit (-1);
    }
    ~EngineWithBank()
    {
        thread.reset(); // stopped before the engine goes
        engine.reset();
    }
};

/** FNV-1a over bytes. */
inline uint64_t hashBytes (const void* data, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto* p = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

/** Hash of the sample buffer and of the pointer table as offsets into it. */
inline uint64_t bankHash()
{
    uint64_t h = hashBytes (WaveBank::sampleBuffer, WaveBank::bufferBytes());
    for (int i = 0; i < WaveBank::numWaves * WaveBank::numNotes; ++i)
    {
        const int64_t offset = WaveBank::wavePointers[i] - WaveBank::sampleBuffer;
        h = hashBytes (&offset, sizeof offset, h);
    }
    return h;
}

/** Magnitudes |X_k| / (N/2) of the DFT of one 8192-sample table, k = 0 .. 4096. */
inline std::vector<double> spectrum (const float* table)
{
    const int n = WaveBank::tableSize;
    std::vector<std::complex<double>> x (table, table + n);
    zeltest::fft (x);
    std::vector<double> mag ((size_t)n / 2 + 1);
    for (size_t k = 0; k < mag.size(); ++k)
        mag[k] = std::abs (x[k]) / (n / 2);
    return mag;
}

inline std::string cachePathOfThisProcess()
{
    return std::string (std::getenv ("XDG_CONFIG_HOME")) + "/ZEL/wavecache.dat";
}

/** The file whose pages back the address p, as /proc/self/maps names it; "" for anonymous memory. */
std::string backingFile (const void* p);

std::vector<unsigned char> readFile (const std::string& path);
bool writeFile (const std::string& path, const std::vector<unsigned char>& bytes);
} // namespace wavetest
