// Real-time factor of the processor's audio callback (engine plus effect chain, 44.1 kHz, 512-sample
// blocks, a held note with the breath open, every unit running) next to the engine alone and the
// chain alone, so the processor's own share is visible. "rtf" is seconds of audio rendered per
// second of CPU time; "reference_rms" is the level of a fixed render of a fresh processor, which
// catches a speed-up that changes the sound ("rms": the last block measured).
//
// The wave tables are loaded from (or built into) the user's wave cache as the instrument does.
#include "effects/NxfxCore.h"
#include "engine/ZelCore.h"
#include "processor/ZelAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

ZelAudioProcessor* processor = nullptr;
double referenceLevel = 0.0; // RMS of the fixed opening render of a fresh processor

/** Plays the note and returns the RMS of the first 100 blocks after it (a fixed render). */
double startNote (ZelAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8)110), 0);
    buffer.clear();
    p.processBlock (buffer, midi);
    // Let the attack settle so every scenario measures the sustained sound.
    double sum = 0.0;
    for (int i = 0; i < 100; ++i)
    {
        juce::MidiBuffer none;
        buffer.clear();
        p.processBlock (buffer, none);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                sum += (double)buffer.getSample (ch, s) * buffer.getSample (ch, s);
    }
    return std::sqrt (sum / (200.0 * blockSize));
}

void setRealTimeFactor (benchmark::State& state, double level)
{
    state.counters["rtf"] =
        benchmark::Counter ((double)blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
    // Inverted rate: CPU time per (blockSize x 1e-9) per iteration, that is nanoseconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter ((double)blockSize * 1e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rms"] = level;
    state.counters["reference_rms"] = referenceLevel;
}

double rmsOf (const juce::AudioBuffer<float>& b)
{
    return 0.5 * (b.getRMSLevel (0, 0, b.getNumSamples()) + b.getRMSLevel (1, 0, b.getNumSamples()));
}

void BM_Processor (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
    setRealTimeFactor (state, rmsOf (buffer));
}

void BM_EngineOnly (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    float* outputs[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    const float* inputs[2] = {outputs[0], outputs[1]};
    for (auto _ : state)
    {
        // Cleared through the raw pointers: the buffer's own clear() would mark it silent.
        juce::FloatVectorOperations::clear (outputs[0], blockSize);
        juce::FloatVectorOperations::clear (outputs[1], blockSize);
        processor->getEngine().renderBlock (inputs, outputs, blockSize);
        benchmark::DoNotOptimize (outputs[0]);
    }
    setRealTimeFactor (state, rmsOf (buffer));
}

void BM_ChainOnly (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    // The chain runs on a copy of one engine block, refreshed before every block (a 4 KB copy).
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    source.clear();
    buffer.clear();
    {
        float* outputs[2] = {source.getWritePointer (0), source.getWritePointer (1)};
        const float* inputs[2] = {outputs[0], outputs[1]};
        processor->getEngine().renderBlock (inputs, outputs, blockSize);
    }
    float* pair[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (pair[ch], source.getReadPointer (ch), blockSize);
        for (int u = 0; u < processor->getNumFxUnits(); ++u)
            processor->getFxUnit (u)->process (pair, pair, blockSize);
        benchmark::DoNotOptimize (pair[0]);
    }
    setRealTimeFactor (state, rmsOf (buffer));
}

BENCHMARK (BM_Processor)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChainOnly)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceContext;
    benchmark::Initialize (&argc, argv);

    auto p = std::make_unique<ZelAudioProcessor>();
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    while (p->isLoading())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    referenceLevel = startNote (*p);
    processor = p.get();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    processor = nullptr;
    return 0;
}
