// Load times of the files the system reads from outside, against their size, up to the bounds of
// the safe reader: the bank (loadUserBank with its migration) at 1, 10 and 100 times the factory
// bank's size, a program file (both readers: the framework's for the element, tinyxml2 for the
// engine's part) at 1, 10 and 100 times a factory program and at its bound, and the shapes that
// used to take quadratic time (a bank of tiny entries, an element with many attributes). Each
// figure is also given per megabyte, which stays flat when the time is linear in the size.
//
// The processor runs in a temporary home (HOME and XDG_CONFIG_HOME), so the user's own bank is
// never touched; the wave cache of the real home (or ZEL_SHARED_CACHE) is linked in when there is
// one, so the tables are not built during the measurements.
#include "ProcessorBenchSupport.h"
#include "platform/SafeXml.h"
#include "processor/BankFile.h"
#include "processor/PatchDigest.h"
#include "processor/ZelAudioProcessor.h"
#include "resources/ZelResources.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
ZelAudioProcessor* processor = nullptr;
juce::File home;

std::unique_ptr<juce::XmlElement> factoryBank()
{
    const auto* resource = zelres::find ("FactoryPresets.xml");
    return juce::parseXML (juce::String::fromUTF8 (resource->data, resource->size));
}

void writeText (const juce::File& file, const juce::String& text, bool zeroByte)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (zeroByte)
        out.writeByte (0);
}

void perMegabyte (benchmark::State& state, juce::int64 bytes)
{
    state.SetBytesProcessed ((int64_t)state.iterations() * bytes);
    state.counters["MB"] = (double)bytes / 1048576.0;
    state.counters["ms/MB"] =
        benchmark::Counter ((double)bytes / 1048576.0 / 1000.0,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** loadUserBank (force) on a bank of range(0) copies of the 128 factory programs. */
void BM_LoadUserBank (benchmark::State& state)
{
    const auto factory = factoryBank();
    juce::XmlElement bank ("Programs");
    for (int copy = 0; copy < state.range (0); ++copy)
        for (const auto* program : factory->getChildIterator())
            bank.prependChildElement (new juce::XmlElement (*program)); // order does not matter here
    const auto file = home.getChildFile (".config/ZEL/Default.zelpresets");
    writeText (file, programElementToText (bank), true);
    for (auto _ : state)
        processor->loadUserBank (true);
    if (processor->getNumPrograms() != 128 * (int)state.range (0))
        state.SkipWithError ("the bank did not load");
    perMegabyte (state, file.getSize());
}
BENCHMARK (BM_LoadUserBank)->Arg (1)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond)->Iterations (3);

/** loadProgramFile on a factory program grown to range(0) times its size with parameter elements
    of another version (unknown tags, which both readers walk past); range(0) 0 is the bound. */
void BM_LoadProgramFile (benchmark::State& state)
{
    auto program = std::make_unique<juce::XmlElement> (*factoryBank()->getFirstChildElement());
    const juce::String once = programElementToText (*program);
    auto* parameters = program->getChildByName ("CurrentProgram")
                           ->getChildByName ("ZELProgram")
                           ->getChildByName ("Parameters");
    const size_t target = state.range (0) > 0 ? (size_t)once.getNumBytesAsUTF8() * (size_t)state.range (0)
                                              : programXmlLimits.maxBytes - 4096;
    // One extra element is about 30 bytes in the text form.
    const int extra = (int)((target - (size_t)once.getNumBytesAsUTF8()) / 30);
    for (int i = 0; i < extra; ++i)
        parameters->prependChildElement (new juce::XmlElement ("FutureParameter"));
    const auto file = home.getChildFile ("program.zelprog");
    writeText (file, programElementToText (*program), false);
    if ((size_t)file.getSize() > programXmlLimits.maxBytes)
        state.SkipWithError ("the file is over the bound");
    for (auto _ : state)
        if (!processor->loadProgramFile (file))
            state.SkipWithError ("the program did not load");
    perMegabyte (state, file.getSize());
}
BENCHMARK (BM_LoadProgramFile)->Arg (1)->Arg (10)->Arg (100)->Arg (0)->Unit (benchmark::kMillisecond);

/** bankfile::read of range(0) kilobytes of empty entries "<a/>": a lookup by index per entry made
    this quadratic (800 KB took minutes). 32,000 KB is just below the bank's element bound. */
void BM_ReadBankOfTinyEntries (benchmark::State& state)
{
    std::string text = "<Programs>";
    while (text.size() < (size_t)state.range (0) * 1024)
        text += "<a/>";
    text += "</Programs>";
    const auto file = home.getChildFile ("tiny.zelpresets");
    writeText (file, juce::String (text), true);
    for (auto _ : state)
        benchmark::DoNotOptimize (bankfile::read (file));
    perMegabyte (state, file.getSize());
}
BENCHMARK (BM_ReadBankOfTinyEntries)->Arg (800)->Arg (8000)->Arg (32000)->Unit (benchmark::kMillisecond);

/** parseOutsideXmlFile of elements with range(0) attributes each, about 1 MB in all: refused at the
    65th attribute of the first element, whatever the count. */
void BM_RefuseManyAttributes (benchmark::State& state)
{
    std::string text = "<ZELState>";
    while (text.size() < 1048576)
    {
        text += "<a";
        for (int i = 0; i < state.range (0); ++i)
            text += " x" + std::to_string (i) + "=\"1\"";
        text += "/>";
    }
    text += "</ZELState>";
    const auto file = home.getChildFile ("attributes.zelprog");
    writeText (file, juce::String (text), false);
    for (auto _ : state)
        benchmark::DoNotOptimize (parseOutsideXmlFile (file, programXmlLimits));
    perMegabyte (state, file.getSize());
}
BENCHMARK (BM_RefuseManyAttributes)->Arg (64)->Arg (1000)->Arg (85000)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    home = benchsupport::makeTemporaryHome();
    return benchsupport::runWithProcessor (argc, argv, home, processor);
}
