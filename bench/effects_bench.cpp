// Real-time factor of the whole five-unit effect chain (phaser, chorus, delay 1, delay 2,
// reverb), stereo, in place, with the processor's default effect settings. The "rtf" counter is
// seconds of audio processed per second of CPU time (Time / block size gives the cost per
// stereo sample); "hash" fingerprints the first 256 blocks so a speed-up that changes the sound
// shows.
#include "effects/ZelChorus.h"
#include "effects/ZelDelay.h"
#include "effects/ZelPhaser.h"
#include "effects/ZelReverb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct Chain
{
    std::vector<std::unique_ptr<NxfxCore>> units;

    explicit Chain (double rate)
    {
        units.push_back (std::make_unique<ZelPhaser>());
        units.push_back (std::make_unique<ZelChorus>());
        units.push_back (std::make_unique<ZelDelay>());
        units.push_back (std::make_unique<ZelDelay>());
        units.push_back (std::make_unique<ZelReverb>());
        const char* const programs[5][6] = {
            {"Off", "2.5", "1.0", "5.0", "4.0", "5.0"},
            {"Off", "0.3", "7.0", "10.0"},
            {"Off", "0.04", "0.9", "15000", "10", "5.0"},
            {"Off", "0.25", "2.9", "890", "10", "1.0"},
            {"Off", "7", "7.5", "3", "2"},
        };
        for (size_t u = 0; u < units.size(); ++u)
        {
            units[u]->setSampleRate (rate);
            for (int i = 0; i < units[u]->getNumParameters(); ++i)
                units[u]->setParameterFromText (i, programs[u][i]);
        }
    }
};

void effectChain (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    Chain chain (rate);
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    uint32_t noise = 1, hash = 2166136261u, hashedBlocks = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            left[static_cast<size_t> (i)] = 0.25f * (static_cast<float> (noise >> 8) / 8388608.0f - 1.0f);
            right[static_cast<size_t> (i)] = -left[static_cast<size_t> (i)];
        }
        float* channels[2] = {left.data(), right.data()};
        for (auto& unit : chain.units)
            unit->process (channels, channels, block);
        if (hashedBlocks < 256) // the first 256 blocks, so the figure does not depend on the run length
        {
            ++hashedBlocks;
            for (int i = 0; i < block; ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, &left[static_cast<size_t> (i)], sizeof (bits));
                hash = (hash ^ bits) * 16777619u;
            }
        }
        benchmark::DoNotOptimize (left.data());
    }
    const double audioSeconds = static_cast<double> (state.iterations()) * block / rate;
    state.counters["rtf"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["hash"] = static_cast<double> (hash & 0xffffff);
}
} // namespace

BENCHMARK (effectChain)
    ->Args ({44100, 512})
    ->Args ({44100, 64})
    ->Args ({192000, 512})
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
