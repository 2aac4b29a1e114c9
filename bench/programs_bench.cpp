// Costs of the program store on the message thread: the sound digest of a whole program element
// (the main views recompute two of them for every refresh of the program label), building the
// current program element, loading one, and saving and restoring the host state. The processor
// runs in a temporary home, so the user's own bank is never touched.
#include "ProcessorBenchSupport.h"
#include "processor/PatchDigest.h"
#include "processor/ZelAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
ZelAudioProcessor* processor = nullptr;

void BM_ComputePatchMd5 (benchmark::State& state)
{
    const auto program = processor->createCurrentProgramXml();
    for (auto _ : state)
        benchmark::DoNotOptimize (computePatchMd5 (*program));
}
BENCHMARK (BM_ComputePatchMd5)->Unit (benchmark::kMicrosecond);

void BM_CreateCurrentProgramXml (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (processor->createCurrentProgramXml());
}
BENCHMARK (BM_CreateCurrentProgramXml)->Unit (benchmark::kMicrosecond);

void BM_LoadProgramXmlPreview (benchmark::State& state)
{
    const auto program = processor->createCurrentProgramXml();
    for (auto _ : state)
        processor->loadProgramXml (*program, false);
}
BENCHMARK (BM_LoadProgramXmlPreview)->Unit (benchmark::kMicrosecond);

void BM_LoadProgramXmlWithHost (benchmark::State& state)
{
    const auto program = processor->createCurrentProgramXml();
    for (auto _ : state)
        processor->loadProgramXml (*program, true);
}
BENCHMARK (BM_LoadProgramXmlWithHost)->Unit (benchmark::kMicrosecond);

void BM_GetStateInformation (benchmark::State& state)
{
    juce::MemoryBlock block;
    for (auto _ : state)
        processor->getStateInformation (block);
    state.counters["bytes"] = (double)block.getSize();
}
BENCHMARK (BM_GetStateInformation)->Unit (benchmark::kMicrosecond);

void BM_SetStateInformation (benchmark::State& state)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    for (auto _ : state)
        processor->setStateInformation (block.getData(), (int)block.getSize());
}
BENCHMARK (BM_SetStateInformation)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    return benchsupport::runWithProcessor (argc, argv, benchsupport::makeTemporaryHome(), processor);
}
