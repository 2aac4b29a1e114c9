// Memory of processes that each hold one warm instance (a processor whose tables came from the
// wave cache, a note played): the proportional set size (Pss in /proc/<pid>/smaps_rollup, which
// splits each shared page among the processes that map it) of one such process alone, then of two
// side by side. With the tables shared through the page cache the pair costs little more than one:
// "two_over_one" is the pair's sum over the one alone.
//   instances_bench --benchmark_min_time=1x
// Each process is this program run again with --hold-warm-instance, in a temporary home that links
// the wave cache of the real home (or of ZEL_SHARED_CACHE).
#include "ProcessorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** The child: one warm instance playing a note, "ready" on standard output, then held until
    standard input closes. */
int holdWarmInstance()
{
    juce::ScopedJuceInitialiser_GUI juceContext;
    juce::Logger::setCurrentLogger (nullptr);
    auto p = std::make_unique<ZelAudioProcessor>();
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    while (p->isLoading())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8)110), 0);
    for (int i = 0; i < 100; ++i)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        midi.clear();
    }
    std::printf ("ready %.6f\n", (double)buffer.getRMSLevel (0, 0, blockSize));
    std::fflush (stdout);
    char c;
    while (::read (0, &c, 1) > 0)
    {
    }
    return 0;
}

/** A running child and the pipes that hold it. */
struct Holder
{
    pid_t pid = -1;
    int toChild = -1;
    FILE* fromChild = nullptr;

    bool start()
    {
        int in[2], out[2];
        if (::pipe (in) != 0 || ::pipe (out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addclose (&actions, in[1]);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        char self[] = "/proc/self/exe", hold[] = "--hold-warm-instance";
        char* argv[] = {self, hold, nullptr};
        const int spawned = ::posix_spawn (&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (in[0]);
        ::close (out[1]);
        toChild = in[1];
        fromChild = ::fdopen (out[0], "r");
        char line[64] = {};
        return spawned == 0 && fromChild != nullptr && std::fgets (line, sizeof line, fromChild) != nullptr
               && std::strncmp (line, "ready", 5) == 0;
    }

    /** A field of /proc/<pid>/smaps_rollup in MiB (-1 when it cannot be read). */
    double rollup (const char* field) const
    {
        const std::string path = "/proc/" + std::to_string (pid) + "/smaps_rollup";
        FILE* f = std::fopen (path.c_str(), "re");
        if (f == nullptr)
            return -1.0;
        char line[256];
        double kib = -1.0;
        const size_t length = std::strlen (field);
        while (std::fgets (line, sizeof line, f) != nullptr)
            if (std::strncmp (line, field, length) == 0 && line[length] == ':')
                kib = std::atof (line + length + 1);
        std::fclose (f);
        return kib < 0.0 ? kib : kib / 1024.0;
    }

    ~Holder()
    {
        if (toChild >= 0)
            ::close (toChild);
        if (fromChild != nullptr)
            std::fclose (fromChild);
        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }
};

void BM_TwoProcessesWithAWarmInstance (benchmark::State& state)
{
    double one = 0.0, pair = 0.0, oneRss = 0.0;
    {
        Holder warmUp; // builds and writes the cache when the home has none
        warmUp.start();
    }
    for (auto _ : state)
    {
        Holder first;
        if (!first.start())
        {
            state.SkipWithError ("the first process did not start");
            return;
        }
        one = first.rollup ("Pss");
        oneRss = first.rollup ("Rss");
        Holder second;
        if (!second.start())
        {
            state.SkipWithError ("the second process did not start");
            return;
        }
        pair = first.rollup ("Pss") + second.rollup ("Pss");
    }
    state.counters["one_pss_MiB"] = one;
    state.counters["one_rss_MiB"] = oneRss;
    state.counters["two_pss_MiB"] = pair;
    state.counters["two_over_one"] = one > 0.0 ? pair / one : 0.0;
}
BENCHMARK (BM_TwoProcessesWithAWarmInstance)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "--hold-warm-instance") == 0)
        return holdWarmInstance();
    const juce::File home = benchsupport::makeTemporaryHome();
    if (home == juce::File())
        return 1;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
