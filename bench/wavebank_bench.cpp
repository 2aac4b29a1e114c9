// Wave bank: cold build (one thread and all threads), save, warm load, and reading the same file
// with `cat file > /dev/null` for comparison. Peak resident memory is reported as a counter.
//   wavebank_bench --benchmark_min_time=0.01   (each case is long; a few iterations suffice)
#include "engine/WaveBank.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A private configuration folder for the run, removed with everything in it at exit (the saved
// cache alone is 192 MB).
struct BenchHome
{
    std::string dir;

    BenchHome()
    {
        char pattern[] = "/tmp/zel-wavebank-bench-XXXXXX";
        if (::mkdtemp (pattern) != nullptr)
            dir = pattern;
        ::setenv ("XDG_CONFIG_HOME", dir.empty() ? "/tmp" : dir.c_str(), 1);
    }

    ~BenchHome()
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all (dir, ignored);
    }
};

std::string benchHome()
{
    static BenchHome home;
    return home.dir.empty() ? std::string ("/tmp") : home.dir;
}

std::string cacheFile()
{
    return benchHome() + "/ZEL/wavecache.dat";
}

double peakRssMb()
{
    rusage usage{};
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void prepareLayout()
{
    benchHome();
    WaveBank::computeHarmonicCounts (44100.0);
    WaveBank::allocateWaveTables();
}

void buildBank (unsigned threads)
{
    WaveBank::generateBasicWaves (threads);
    WaveBank::generateDwgsWaves (threads);
}

void BM_ColdBuild (benchmark::State& state)
{
    const unsigned threads = (unsigned)state.range (0);
    for (auto _ : state)
    {
        // Cold: a freshly allocated (zeroed) bank each time, as at a first start.
        WaveBank::releaseWaveTables();
        prepareLayout();
        buildBank (threads);
        benchmark::DoNotOptimize (WaveBank::sampleBuffer[12345]);
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK (BM_ColdBuild)
    ->Arg (1)
    ->Arg (8)
    ->Arg (0)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations (2);

void BM_Save (benchmark::State& state)
{
    prepareLayout();
    buildBank (0);
    for (auto _ : state)
        if (!WaveBank::saveWaveCache())
            state.SkipWithError ("save failed");
    state.SetBytesProcessed ((int64_t)state.iterations() * (int64_t)WaveBank::bufferBytes());
}
BENCHMARK (BM_Save)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

void BM_WarmLoad (benchmark::State& state)
{
    prepareLayout();
    struct stat st
    {
    };
    if (::stat (cacheFile().c_str(), &st) != 0)
    {
        buildBank (0);
        WaveBank::saveWaveCache();
    }
    WaveBank::loadWave(); // page cache warm
    for (auto _ : state)
        if (!WaveBank::loadWave())
            state.SkipWithError ("load failed");
    state.SetBytesProcessed ((int64_t)state.iterations() * (int64_t)WaveBank::bufferBytes());
}
BENCHMARK (BM_WarmLoad)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);

void BM_CatCacheFile (benchmark::State& state)
{
    const std::string command = "cat '" + cacheFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system (command.c_str()) != 0)
            state.SkipWithError ("cat failed");
}
BENCHMARK (BM_CatCacheFile)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
} // namespace

BENCHMARK_MAIN();
