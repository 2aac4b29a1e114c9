#pragma once
// Per-rate lookup tables of the engine and the three constant pitch tables.
//
// Written only by the constructor (44100 Hz, oversampling 4) and by ZelCore::setSampleRate, both
// on the message thread while no block is being rendered; read by the render and the parameter
// conversions. All entries are computed in double and stored as float.
#include <cstdint>

namespace engine_tables
{
constexpr int numNotes = 192;         // note increment / note frequency entries
constexpr int numCutoffs = 173;       // cutoff frequency entries (filter index 0..172)
constexpr int numFilterEntries = 174; // cutoff tables: entry 173 repeats entry 172
constexpr int numFinePitch = 128;     // 1/128 semitone steps
constexpr int numRateEntries = 101;   // envelope, LFO and glide rate tables

/** Constant tables (process-wide, built at start-up; any thread). */
const float* noteFrequency();   // 192: 440 x 2^((k - 69) / 12) Hz
const float* cutoffFrequency(); // 173: 440 x 2^((i - 93) / 12) Hz
const float* finePitch();       // 128: 2^(j / 1536)

/** Oversampling factor the engine uses at a host rate: 4 below 50 kHz, 2 below 100 kHz, else 1. */
int oversamplingFor (double sampleRate) noexcept;
} // namespace engine_tables

struct EngineTables
{
    float noteIncrement[engine_tables::numNotes];      // noteFrequency / fs
    float cutoffWarp[engine_tables::numFilterEntries]; // min(2 min(fc, fs/2 - 1) / (os fs), 1)
    float ladderGain[engine_tables::numFilterEntries]; // one-pole gain at that warp
    float resonanceCompensation[engine_tables::numFilterEntries];
    float attackRate[engine_tables::numRateEntries]; // per sample, 355.6 Hz .. 0.1064 Hz
    float decayRate[engine_tables::numRateEntries];  // per sample, 113.7 Hz .. 0.1390 Hz
    float lfoRate[engine_tables::numRateEntries];    // 0.01 i^2 / fs; entry 100 = entry 99
    float glideRate[engine_tables::numRateEntries];  // entry 0 = 1; 6666.67 / (j^2 fs)

    /** Valid values from the start: the tables of 44100 Hz with oversampling 4. */
    EngineTables() noexcept { fill (44100.0, 4); }

    /** Recomputes every table for host rate fs and oversampling os (1, 2 or 4). */
    void fill (double fs, int os) noexcept;
};
