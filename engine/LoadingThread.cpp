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
    engine->initWaveTables (rate);
    done.store (true, std::memory_order_release);
}
