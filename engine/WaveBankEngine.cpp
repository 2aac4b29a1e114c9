// The engine's static wave-bank members: thin forwards to the process-wide WaveBank.
#include "engine/WaveBank.h"
#include "engine/ZelCore.h"

void ZelCore::computeHarmonicCounts (double rate)
{
    WaveBank::computeHarmonicCounts (rate);
}

void ZelCore::allocateWaveTables()
{
    WaveBank::allocateWaveTables();
}

void ZelCore::generateBasicWaves()
{
    WaveBank::generateBasicWaves();
}

void ZelCore::generateDwgsWaves()
{
    WaveBank::generateDwgsWaves();
}

bool ZelCore::loadWave()
{
    return WaveBank::loadWave();
}

void ZelCore::saveWaveCache()
{
    WaveBank::saveWaveCache();
}

void ZelCore::initWaveTables()
{
    initWaveTables (sampleRate);
}

void ZelCore::initWaveTables (double rate)
{
    // False means another engine counted first or allocation failed; publishing then could expose
    // unfinished or null tables to the render.
    if (WaveBank::initialise (rate, countedInWaveBank))
        WaveBank::publishReady();
}

// Frees the tables whatever the instance count; only releaseInstance waits for the last engine.
void ZelCore::releaseWaveTables()
{
    WaveBank::releaseWaveTables();
}

// Also zeroes distinctCount, so new tables cannot be allocated until computeHarmonicCounts runs
// again.
void ZelCore::freeHarmonicCounts()
{
    WaveBank::freeHarmonicCounts();
}
