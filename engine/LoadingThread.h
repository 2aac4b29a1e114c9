#pragma once
// The background thread that builds or loads the shared wave bank for one engine. The processor
// creates and starts it right after it creates its engine, stops it before it destroys the engine,
// and then deletes it.
#include <juce_core/juce_core.h>

#include <atomic>

class ZelCore;

class LoadingThread : public juce::Thread
{
public:
    /** Message thread. Takes a snapshot of the engine's sample rate: the bank is built for the
        rate the engine holds when its thread is created (the processor starts it at once). */
    explicit LoadingThread (ZelCore* engine);
    /** Waits for run() to finish: the build is never cut short, so a second engine waiting
        for this bank never waits for one that is never made ready. */
    ~LoadingThread() override;

    void run() override;

    /** True once run() has finished its work (any thread). */
    bool isDone() const noexcept { return done.load (std::memory_order_acquire); }

    ZelCore* const engine; // not owned

private:
    const double rate;
    std::atomic<bool> done{false}; // loading thread writes, any thread reads
};
