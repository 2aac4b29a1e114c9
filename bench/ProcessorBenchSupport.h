#pragma once
// What the benchmarks of a whole processor on the message thread share: a temporary home, so the
// user's own bank and settings are never touched, and a main that makes one processor in it.
#include "processor/ZelAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace benchsupport
{
/** A temporary home (HOME and XDG_CONFIG_HOME) with the wave cache of the real home (or of
    ZEL_SHARED_CACHE) and its checksum file linked in when there is one, so the tables are not
    built during the measurements. The path, or empty when no folder could be made. */
inline juce::File makeTemporaryHome()
{
    char folder[] = "/tmp/zel-bench-home-XXXXXX";
    if (::mkdtemp (folder) == nullptr)
        return {};
    const juce::File made (folder);
    const char* shared = std::getenv ("ZEL_SHARED_CACHE");
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    const char* realHome = std::getenv ("HOME");
    const juce::File cache = shared != nullptr   ? juce::File (shared)
                             : config != nullptr ? juce::File (config).getChildFile ("ZEL/wavecache.dat")
                             : realHome != nullptr
                                 ? juce::File (realHome).getChildFile (".config/ZEL/wavecache.dat")
                                 : juce::File();
    made.getChildFile (".config/ZEL").createDirectory();
    if (cache.existsAsFile())
    {
        cache.createSymbolicLink (made.getChildFile (".config/ZEL/wavecache.dat"), true);
        // Without the checksum beside it the cache is not trusted, and the tables are built anew.
        const auto sum = cache.getSiblingFile ("wavecache.sum");
        if (sum.existsAsFile())
            sum.createSymbolicLink (made.getChildFile (".config/ZEL/wavecache.sum"), true);
    }
    ::setenv ("HOME", folder, 1);
    ::setenv ("XDG_CONFIG_HOME", made.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return made;
}

/** Runs the benchmarks named on the command line with one processor, made in home and reachable
    through processor while they run; home is removed afterwards. */
inline int runWithProcessor (int argc, char** argv, const juce::File& home, ZelAudioProcessor*& processor)
{
    if (home == juce::File())
        return 1;
    {
        juce::ScopedJuceInitialiser_GUI juceContext;
        juce::Logger::setCurrentLogger (nullptr);
        auto p = std::make_unique<ZelAudioProcessor>();
        processor = p.get();
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        processor = nullptr;
    }
    home.deleteRecursively();
    return 0;
}
} // namespace benchsupport
