// The engine's per-rate tables and the constant pitch tables.
#include "engine/EngineTables.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace engine_tables
{
namespace
{
template <int N, typename F> std::array<float, N> makeTable (F f)
{
    std::array<float, N> t{};
    for (int i = 0; i < N; ++i)
        t[(size_t)i] = (float)f (i);
    return t;
}

double noteHz (int k)
{
    return 440.0 * std::pow (2.0, (k - 69) / 12.0);
}
double cutoffHz (int i)
{
    return 440.0 * std::pow (2.0, (i - 93) / 12.0);
}
} // namespace

// Built during static initialisation, before any engine exists, so that reading them on the
// audio thread never meets a first-use guard.
const std::array<float, numNotes> noteFrequencyTable = makeTable<numNotes> (noteHz);
const std::array<float, numCutoffs> cutoffFrequencyTable = makeTable<numCutoffs> (cutoffHz);
const std::array<float, numFinePitch> finePitchTable =
    makeTable<numFinePitch> ([] (int j) { return std::pow (2.0, j / 1536.0); });

const float* noteFrequency()
{
    return noteFrequencyTable.data();
}
const float* cutoffFrequency()
{
    return cutoffFrequencyTable.data();
}
const float* finePitch()
{
    return finePitchTable.data();
}

int oversamplingFor (double sampleRate) noexcept
{
    if (sampleRate < 50000.0)
        return 4;
    if (sampleRate < 100000.0)
        return 2;
    return 1;
}
} // namespace engine_tables

void EngineTables::fill (double fs, int os) noexcept
{
    using namespace engine_tables;
    for (int k = 0; k < numNotes; ++k)
        noteIncrement[k] = (float)(noteHz (k) / fs);

    for (int i = 0; i < numCutoffs; ++i)
    {
        const double w = std::min (2.0 * std::min (cutoffHz (i), fs / 2.0 - 1.0) / (os * fs), 1.0);
        cutoffWarp[i] = (float)w;
        ladderGain[i] = (float)(1.0 - std::exp (w * (-3.1378226784998025 -
                                                     (5.884203120899018 * w * w * w +
                                                      1.5566591545661517 * w * w - 2.0388935976668536 * w))));
        resonanceCompensation[i] =
            (float)(0.9968000054359436 + 1.84089994430542 * w - 3.9363999366760254 * w * w);
    }
    // The last entry repeats the one before, so an index clamped to 172 and its right neighbour
    // (for interpolation) stay inside the tables.
    cutoffWarp[numFilterEntries - 1] = cutoffWarp[numCutoffs - 1];
    ladderGain[numFilterEntries - 1] = ladderGain[numCutoffs - 1];
    resonanceCompensation[numFilterEntries - 1] = resonanceCompensation[numCutoffs - 1];

    for (int i = 0; i < numRateEntries; ++i)
    {
        attackRate[i] = (float)(std::pow (10.0, 2.551016901713846 - 0.03524176374259158 * i) / fs);
        decayRate[i] = (float)(std::pow (10.0, 2.0556068658995925 - 0.029125878566535722 * i) / fs);
    }
    for (int i = 0; i < numRateEntries - 1; ++i)
        lfoRate[i] = (float)(0.01 * i * i / fs);
    lfoRate[numRateEntries - 1] = lfoRate[numRateEntries - 2];

    glideRate[0] = 1.0f;
    for (int j = 1; j < numRateEntries; ++j)
        glideRate[j] = (float)(6666.666666666666 / ((double)j * j * fs));
}
