#include "engine/LoadingThread.h"

#include "engine/ZelCore.h"

LoadingThread::LoadingThread (ZelCore* e)
    : juce::Thread ("LoadingThread"), engine (e), rate (e->getSampleRate())
{
}

LoadingThread::~LoadingThread()
{
    stopThread (-1);
}

void LoadingThread::run()
{
    // A thread that prepared the bank publishes it ready before it sets done, so a caller that
    // waits for done (the render tools and benches) never finds this thread finished while the
    // bank it built is not yet ready. (A second engine's thread finishes at once; the processor
    // therefore also waits for the ready flag.)
    engine->initWaveTables (rate);
    done.store (true, std::memory_order_release);
}
