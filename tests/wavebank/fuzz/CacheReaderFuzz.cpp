// Fuzzes the cache reader's header and offset checks. The bank is laid out for a rate at which
// every note has one harmonic (C = 1, N = 60 tables, 2 MB), so small files reach every check.
// After every load, successful or not, no wave pointer may leave the sample buffer.
#include "engine/WaveBank.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string& cachePath()
{
    static std::string path;
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    if (config == nullptr)
        std::abort();
    const std::string folder = std::string (config) + "/ZEL";
    ::mkdir (config, 0755);
    ::mkdir (folder.c_str(), 0755);
    cachePath() = folder + "/wavecache.dat";
    WaveBank::computeHarmonicCounts (20.0); // every note: one harmonic
    if (WaveBank::distinctCount != 1 || !WaveBank::allocateWaveTables())
        std::abort();
    std::setvbuf (stdout, nullptr, _IOFBF, 1 << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FILE* f = std::fopen (cachePath().c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite (data, 1, size, f);
    std::fclose (f);

    WaveBank::loadWave();
    const float* begin = WaveBank::sampleBuffer;
    const float* lastTable = begin + (size_t)(WaveBank::tableCount - 1) * WaveBank::tableSize;
    for (int i = 0; i < WaveBank::numWaves * WaveBank::numNotes; ++i)
    {
        const float* p = WaveBank::wavePointers[i];
        if (p != nullptr && (p < begin || p > lastTable))
            std::abort();
    }
    return 0;
}
