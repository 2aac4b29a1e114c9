// The test run's shared wave cache: loads ZEL/wavecache.dat below $XDG_CONFIG_HOME through the
// engine's own loading path at 44100 Hz, or builds and writes it when it is missing or invalid.
// Test processes then link the file into their private homes instead of building 200 MB each.
#include "engine/LoadingThread.h"
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

int main()
{
    const char* config = std::getenv ("XDG_CONFIG_HOME");
    if (config == nullptr || config[0] != '/')
    {
        std::fprintf (stderr, "wavebank fixture: XDG_CONFIG_HOME must name an absolute folder\n");
        return 1;
    }
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    auto thread = std::make_unique<LoadingThread> (engine.get());
    thread->startThread();
    thread->waitForThreadToExit (-1);
    const bool ready = WaveBank::isReady() && thread->isDone();
    std::printf ("wavebank fixture: %s (status \"%s\")\n", ready ? "ready" : "FAILED",
                 WaveBank::waveStatusText);

    const std::string cache = std::string (config) + "/ZEL/wavecache.dat";
    struct stat st
    {
    };
    const bool written =
        ::stat (cache.c_str(), &st) == 0 && (size_t)st.st_size == WaveBank::bufferBytes() + 46104;
    if (!written)
        std::fprintf (stderr, "wavebank fixture: %s was not written\n", cache.c_str());
    thread.reset();
    engine.reset();
    return ready && written ? 0 : 1;
}
