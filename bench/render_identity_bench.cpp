// Sound identity and cost of the render across many patches, for work on the render's speed.
//
//   render_identity_bench --hashes
//       renders a fixed script (notes, glides, bends, breath, vibrato, program changes, odd block
//       sizes, an external input) for every scenario at 44.1, 48, 96 and 192 kHz and prints one
//       hash of both output channels per line. A change of the render that is meant to keep the
//       sound must leave every line as it was.
//   render_identity_bench --sustain <scenario> <rate> <seconds>
//       renders one sustained note in 64-sample blocks and nothing else: a fixed workload for
//       valgrind --tool=callgrind --toggle-collect='ZelCore::renderBlock*' (instructions per
//       output sample = Ir / samples printed).
//   render_identity_bench [benchmark flags]
//       the real-time factor of a sustained note for each scenario.
//
// Scenarios: "full" (the fully featured patch of render_bench), "default" (the initial program),
// "modsync" (all eight modulation slots busy, a sync chain, glide, serial filters, analog drift)
// and "random0".."random11" (seeded random programs, as the robustness sweep draws them).
#include "engine/LoadingThread.h"
#include "engine/ParameterTable.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include "RenderBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using benchsupport::bankKeeper;
using benchsupport::fullPatch;

void modSyncPatch (ZelCore& e)
{
    for (int n = 0; n < 4; ++n)
    {
        e.setParameter (9 * n + 3, 6.0f - n);
        e.setParameter (9 * n + 4, 3.0f + n);
        e.setParameter (9 * n + 7, 1.0f);
        e.setParameter (9 * n + 8, n % 2 == 0 ? 1.0f : 0.0f);
        e.setParameter (9 * n + 1, n == 0 ? 0.0f : 7.0f + 5.0f * n); // semitones above the master
        e.setParameter (130 + n, 1.0f + 9.0f * n);
    }
    e.setParameter (9, 1.0f);  // OSC 2 sync
    e.setParameter (18, 1.0f); // OSC 3 sync
    e.setParameter (27, 1.0f); // OSC 4 sync
    e.setParameter (5, 4.0f);
    e.setParameter (14, 4.0f);
    e.setParameter (32, 2.0f);
    e.setParameter (33, 8.0f);
    e.setParameter (36, 1.0f); // LPF12 and HPF12 in series
    e.setParameter (38, 7.0f);
    e.setParameter (41, 2.0f);
    e.setParameter (42, 2.0f);
    e.setParameter (46, 0.0f);
    e.setParameter (48, 9.0f);
    e.setParameter (51, -6.0f);
    e.setParameter (118, 1.0f);
    e.setParameter (120, 4.0f); // glide
    e.setParameter (151, 7.0f); // analog
    e.setParameter (146, 2.0f); // Filter 1 breath x EG 2
    e.setParameter (149, 3.0f);
    e.setParameter (76, 0.0f);
    e.setParameter (80, 2.0f);
    e.setParameter (81, 1.0f);
    e.setParameter (83, 6.0f);
    // Eight slots: sources and destinations spread over the lists.
    const int slots[8][4] = {{12, 0, 3, 4},    {20, 14, 0, 3}, {3, 0, 1, 1},    {5, 7, 9, 6},
                             {30, 40, 20, -5}, {45, 2, 30, 7}, {52, 11, 38, 4}, {9, 25, 44, -3}};
    for (int k = 0; k < 8; ++k)
    {
        e.setParameter (static_cast<uint32_t> (84 + 4 * k), static_cast<float> (slots[k][0]));
        e.setParameter (static_cast<uint32_t> (85 + 4 * k), static_cast<float> (slots[k][1]));
        e.setParameter (static_cast<uint32_t> (86 + 4 * k), static_cast<float> (slots[k][2]));
        e.setParameter (static_cast<uint32_t> (87 + 4 * k), static_cast<float> (slots[k][3]));
    }
}

void randomPatch (ZelCore& e, std::mt19937& rng)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        const ParameterInfo& row = *getParameterInfo (i);
        float v = std::uniform_real_distribution<float> (row.minValue, row.maxValue) (rng);
        if (row.type == Switch || row.type == Choice || row.type == Integer)
            v = std::round (v);
        e.setParameter (static_cast<uint32_t> (i), v);
    }
}

std::unique_ptr<ZelCore> makeScenario (const std::string& name, double rate)
{
    bankKeeper();
    auto e = std::make_unique<ZelCore>();
    e->resetAll();
    if (name == "full")
        fullPatch (*e);
    else if (name == "modsync")
        modSyncPatch (*e);
    else if (name.rfind ("random", 0) == 0)
    {
        std::mt19937 rng (static_cast<uint32_t> (1000 + std::stoi (name.substr (6))));
        randomPatch (*e, rng);
    }
    else if (name != "default")
        return nullptr;
    e->setSampleRate (rate);
    e->reset();
    return e;
}

std::vector<std::string> scenarioNames()
{
    std::vector<std::string> names{"full", "default", "modsync"};
    for (int i = 0; i < 12; ++i)
        names.push_back ("random" + std::to_string (i));
    return names;
}

struct Hash
{
    uint64_t value = 1469598103934665603ull;
    void add (const float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, x + i, 4);
            value = (value ^ bits) * 1099511628211ull;
        }
    }
};

/** The fixed script: about 1.3 s of playing in blocks of varied size, with an external input.
    Returns the hash of both channels; rms receives the level of the left one (a scenario that
    stays silent would prove nothing). */
uint64_t scriptHash (const std::string& name, double rate, double& rms)
{
    auto e = makeScenario (name, rate);
    std::mt19937 rng (77);
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const int total = static_cast<int> (rate * 1.3);
    const int blockSizes[] = {64, 1, 37, 512, 63, 65, 200, 4096, 128};
    std::vector<float> l (4096), r (4096), inL (4096), inR (4096);
    Hash hash;
    int pos = 0, block = 0;
    double phase = 0.0;
    while (pos < total)
    {
        const int n = blockSizes[block++ % 9];
        const double t = pos / rate;
        // Events at fixed moments of the script, at an offset inside the block.
        const uint32_t at = static_cast<uint32_t> (n / 2);
        auto due = [&] (double seconds) { return t <= seconds && seconds < (pos + n) / rate; };
        if (pos == 0)
        {
            e->processMidiMessage (0xb0, 2, 100, 0);
            e->processMidiMessage (0xb0, 1, 30, 0);
            e->processMidiMessage (0x90, 57, 100, 0);
        }
        if (due (0.25))
            e->processMidiMessage (0x90, 64, 90, at); // legato: glide
        if (due (0.35))
            e->processMidiMessage (0xe0, 0, 90, at);
        if (due (0.45))
            e->processMidiMessage (0xb0, 2, 30, at);
        if (due (0.5))
            e->processMidiMessage (0x80, 57, 0, at);
        if (due (0.6))
            e->processMidiMessage (0x80, 64, 0, at); // release tail
        if (due (0.8))
        {
            e->processMidiMessage (0xb0, 2, 127, 0);
            e->processMidiMessage (0x90, 45 + pick (0, 30), 127, at);
        }
        if (due (0.9))
            e->setParameter (37, 4.0f); // a smoothed change mid-note
        if (due (1.0))
            e->processMidiMessage (0xd0, 80, 0, at);
        for (int i = 0; i < n; ++i)
        {
            phase += 0.0125;
            inL[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (phase));
            inR[static_cast<size_t> (i)] =
                static_cast<float> (std::uniform_real_distribution<double> (-0.3, 0.3) (rng));
        }
        const float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {l.data(), r.data()};
        e->renderBlock (ins, outs, n);
        hash.add (l.data(), n);
        hash.add (r.data(), n);
        for (int i = 0; i < n; ++i)
            rms += static_cast<double> (l[static_cast<size_t> (i)]) * l[static_cast<size_t> (i)];
        pos += n;
    }
    rms = std::sqrt (rms / pos);
    return hash.value;
}

int printHashes()
{
    for (const auto& name : scenarioNames())
        for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        {
            double rms = 0.0;
            const uint64_t hash = scriptHash (name, rate, rms);
            std::printf ("%-9s %6.0f %016llx  rms %.4f\n", name.c_str(), rate,
                         static_cast<unsigned long long> (hash), rms);
        }
    return 0;
}

void playSustained (ZelCore& e)
{
    e.processMidiMessage (0xb0, 2, 110, 0);
    e.processMidiMessage (0xb0, 1, 40, 0);
    e.processMidiMessage (0x90, 57, 100, 0);
}

int sustain (const std::string& name, double rate, double seconds)
{
    auto e = makeScenario (name, rate);
    if (e == nullptr)
    {
        std::fprintf (stderr, "unknown scenario %s\n", name.c_str());
        return 1;
    }
    playSustained (*e);
    std::vector<float> l (64), r (64);
    float* outs[2] = {l.data(), r.data()};
    const int blocks = static_cast<int> (rate * seconds / 64.0);
    Hash hash;
    for (int b = 0; b < blocks; ++b)
    {
        e->renderBlock (nullptr, outs, 64);
        hash.add (l.data(), 64);
    }
    std::printf ("%s %.0f Hz: %d samples, hash %016llx\n", name.c_str(), rate, blocks * 64,
                 static_cast<unsigned long long> (hash.value));
    return 0;
}

void BM_Scenario (benchmark::State& state, std::string name)
{
    const double rate = static_cast<double> (state.range (0));
    auto e = makeScenario (name, rate);
    playSustained (*e);
    std::vector<float> l (64), r (64);
    float* outs[2] = {l.data(), r.data()};
    for (int i = 0; i < 128; ++i)
        e->renderBlock (nullptr, outs, 64);
    int64_t samples = 0;
    for (auto _ : state)
    {
        e->renderBlock (nullptr, outs, 64);
        benchmark::DoNotOptimize (l.data());
        samples += 64;
    }
    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (samples) / rate, benchmark::Counter::kIsRate);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "--hashes") == 0)
        return printHashes();
    if (argc >= 5 && std::strcmp (argv[1], "--sustain") == 0)
        return sustain (argv[2], std::atof (argv[3]), std::atof (argv[4]));

    for (const char* name : {"full", "default", "modsync"})
        benchmark::RegisterBenchmark ((std::string ("BM_Scenario/") + name).c_str(), BM_Scenario, name)
            ->Arg (44100)
            ->Arg (96000)
            ->Arg (192000)
            ->Unit (benchmark::kMicrosecond);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
