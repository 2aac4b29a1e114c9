// Render benchmarks: the real-time factor of one engine for a sustained, fully featured patch at
// the four rate families and two block sizes, the idle engine's cost, and the worst block when a
// program load is drained mid-note. Each run also reports a hash of its audio, so a speed-up that
// changes the sound shows up.
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
/** Keeps the process-wide bank loaded for the whole run. */
ZelCore& bankKeeper()
{
    static std::unique_ptr<ZelCore> keeper = []
    {
        auto e = std::make_unique<ZelCore>();
        e->resetAll();
        LoadingThread loader (e.get());
        loader.startThread();
        while (!loader.isDone())
            juce::Thread::sleep (20);
        return e;
    }();
    return *keeper;
}

/** All four oscillators sounding (saw, pulse, second waves, noise with Lo-Fi), both filters with
    resonance in Parallel 2, Filter 3 at 24 stages, exciter and enhancer on, vibrato and an LFO
    on the pitch. */
void fullPatch (ZelCore& e)
{
    for (int n = 0; n < 4; ++n)
    {
        e.setParameter (9 * n + 3, 7.0f);                 // saw
        e.setParameter (9 * n + 4, 5.0f);                 // second waveform
        e.setParameter (9 * n + 7, 1.0f);                 // output 1
        e.setParameter (9 * n + 8, n >= 2 ? 1.0f : 0.0f); // output 2
        e.setParameter (9 * n + 2, -12.0f + 8.0f * n);    // detune
        e.setParameter (130 + n, 5.0f + 7.0f * n);        // additive waves
    }
    for (int n = 0; n < 3; ++n)
    {
        e.setParameter (9 * n + 5, 6.0f); // pulse level
        e.setParameter (9 * n + 6, 3.0f); // width
    }
    e.setParameter (32, 4.0f); // noise
    e.setParameter (33, 5.0f); // Lo-Fi
    e.setParameter (9, 1.0f);  // OSC 2 sync
    e.setParameter (36, 0.0f); // LPF24
    e.setParameter (37, 6.0f);
    e.setParameter (38, 6.0f);
    e.setParameter (41, 3.0f); // BPF12
    e.setParameter (42, 5.0f);
    e.setParameter (43, 4.0f);
    e.setParameter (46, 2.0f); // Parallel 2
    e.setParameter (47, 1.0f);
    e.setParameter (48, 24.0f);
    e.setParameter (51, 5.0f);
    e.setParameter (50, 3.0f);
    e.setParameter (124, 5.0f); // exciter mix
    e.setParameter (127, 5.0f); // enhancer mix
    e.setParameter (121, 6.0f); // EQ
    e.setParameter (122, -4.0f);
    e.setParameter (88, 20.0f); // MOD 2: LFO 1 (+) -> OSC master pitch
    e.setParameter (90, 1.0f);
    e.setParameter (91, 0.5f);
    e.setParameter (92, 3.0f); // MOD 3: vibrato -> OSC master pitch
    e.setParameter (94, 1.0f);
    e.setParameter (95, 1.0f);
}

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
