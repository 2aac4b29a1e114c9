// Engine core figures: ring push + drain per entry (one and two producers), applyAllParameters
// with its drain, and the program XML write + read.
#include "engine/ZelCore.h"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
// One producer: push a batch of float writes, then drain it as the render would.
void ringPushDrainOneProducer (benchmark::State& state)
{
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    const int batch = (int)state.range (0);
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            engine->queueValue (&d.transpose, (float)i);
        engine->processDataQueue (UINT32_MAX);
    }
    benchmark::DoNotOptimize (d.transpose);
    state.SetItemsProcessed (state.iterations() * batch);
    state.counters["ns_per_entry"] = benchmark::Counter (
        (double)state.iterations() * batch, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (ringPushDrainOneProducer)->Arg (64)->Arg (1024);

// Two producers push at the same time (the message thread and the audio thread contend for
// slots); the consumer drains after both batches are in.
void ringPushDrainTwoProducers (benchmark::State& state)
{
    auto engine = std::make_unique<ZelCore>();
    DspState& d = engine->getDspState();
    const int batch = (int)state.range (0); // per producer
    std::atomic<int> round{0}, done{0};
    std::atomic<bool> stop{false};
    std::thread other (
        [&]
        {
            int seen = 0;
            while (!stop.load (std::memory_order_acquire))
            {
                if (round.load (std::memory_order_acquire) == seen)
                    continue;
                ++seen;
                for (int i = 0; i < batch; ++i)
                    engine->queueValue (&d.masterTune, (float)i);
                done.fetch_add (1, std::memory_order_release);
            }
        });
    int rounds = 0;
    for (auto _ : state)
    {
        round.fetch_add (1, std::memory_order_release);
        for (int i = 0; i < batch; ++i)
            engine->queueValue (&d.transpose, (float)i);
        ++rounds;
        while (done.load (std::memory_order_acquire) != rounds)
        {
        }
        engine->processDataQueue (UINT32_MAX);
    }
    stop.store (true, std::memory_order_release);
    other.join();
    state.SetItemsProcessed (state.iterations() * batch * 2);
    state.counters["ns_per_entry"] = benchmark::Counter (
        (double)state.iterations() * batch * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (ringPushDrainTwoProducers)->Arg (1024)->UseRealTime();

void applyAllParametersWithDrain (benchmark::State& state)
{
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    for (auto _ : state)
    {
        engine->applyAllParameters(); // drains: no block is being rendered
        engine->processEvents (UINT32_MAX);
    }
}
BENCHMARK (applyAllParametersWithDrain)->Unit (benchmark::kMicrosecond);

void programXmlWriteRead (benchmark::State& state)
{
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    engine->setName ("Benchmark");
    for (auto _ : state)
    {
        char* text = nullptr;
        engine->getStateXml (&text);
        const bool ok = engine->setStateXml (text);
        delete[] text;
        engine->processEvents (UINT32_MAX);
        benchmark::DoNotOptimize (ok);
    }
}
BENCHMARK (programXmlWriteRead)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
