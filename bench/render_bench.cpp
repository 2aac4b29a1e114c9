// Render benchmarks: the real-time factor of one engine for a sustained, fully featured patch at
// the four rate families and two block sizes, the idle engine's cost, and the worst block when a
// program load is drained mid-note. Each run also reports a hash of its audio, so a speed-up that
// changes the sound shows up.
#include "RenderBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using benchsupport::bankKeeper;
using benchsupport::fullPatch;

struct Rig
{
    std::unique_ptr<ZelCore> engine;
    std::vector<float> l, r;
    uint64_t hash = 1469598103934665603ull;

    Rig (double rate, int block) : l (static_cast<size_t> (block)), r (static_cast<size_t> (block))
    {
        bankKeeper();
        engine = std::make_unique<ZelCore>();
        engine->resetAll();
        fullPatch (*engine);
        engine->setSampleRate (rate);
        engine->reset();
    }

    void play (int note)
    {
        engine->processMidiMessage (0xb0, 2, 110, 0);
        engine->processMidiMessage (0xb0, 1, 40, 0);
        engine->processMidiMessage (0x90, note, 100, 0);
    }

    void block()
    {
        float* outs[2] = {l.data(), r.data()};
        engine->renderBlock (nullptr, outs, static_cast<int> (l.size()));
    }

    void mix()
    {
        for (float v : l)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, 4);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
};

void BM_FullPatch (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    Rig rig (rate, block);
    rig.play (57);
    for (int i = 0; i < 8192 / block; ++i) // past the attack; this fixed stretch is hashed
    {
        rig.block();
        rig.mix();
    }
    int64_t samples = 0;
    for (auto _ : state)
    {
        rig.block();
        benchmark::DoNotOptimize (rig.l.data());
        samples += block;
    }
    const double seconds = static_cast<double> (samples) / rate;
    state.counters["realtime_x"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
    state.SetLabel ("hash " + std::to_string (rig.hash & 0xffffffff));
}

void BM_Idle (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    Rig rig (44100.0, block);
    int64_t samples = 0;
    for (auto _ : state)
    {
        rig.block();
        samples += block;
    }
    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (samples) / 44100.0, benchmark::Counter::kIsRate);
}

/** A program load while a note sounds: 200 conversions reach the render's rings at once and are
    drained at the next chunk. Reports the worst block against the block's real-time budget. */
void BM_ProgramLoadMidNote (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const double rate = 44100.0;
    Rig rig (rate, block);
    rig.play (60);
    for (int i = 0; i < 64; ++i)
        rig.block();
    double worst = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t i = 0; i < 200; ++i) // the same program again: every conversion is queued
            rig.engine->setParameter (i, rig.engine->getParameter (static_cast<int> (i)));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        rig.block();
        const auto t1 = std::chrono::steady_clock::now();
        worst = std::max (worst, std::chrono::duration<double, std::micro> (t1 - t0).count());
    }
    state.counters["worst_block_us"] = worst;
    state.counters["budget_us"] = 1e6 * block / rate;
}
} // namespace

BENCHMARK (BM_FullPatch)
    ->ArgsProduct ({{44100, 48000, 96000, 192000}, {64, 512}})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Idle)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProgramLoadMidNote)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
