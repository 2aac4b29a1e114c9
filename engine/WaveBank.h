#pragma once
// The process-wide band-limited wave tables shared by every engine of the process.
//
// 60 waves x 192 notes; each (wave, note) points at one table of 8192 floats inside one sample
// buffer. Tables are shared between notes with the same harmonic count, so the buffer holds
// N = 59 C + 1 tables (C = number of distinct harmonic counts):
//   saw section       tables 0 .. C-1
//   triangle section  tables C .. 2C-1
//   sine table        table 2C (all notes)
//   additive section  tables 2C+1 ..  (57 waves x C tables)
//
// Threads: the loading thread of the first engine writes every member below before it publishes
// `ready` (release); the render reads `ready` with acquire and then only reads tables. The bank is
// freed by the last engine after its loading thread has stopped.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

struct WaveBank
{
    static constexpr int tableSize = 8192;
    static constexpr uint32_t indexMask = 0x1fff;
    static constexpr int numWaves = 60;
    static constexpr int numNotes = 192;
    static constexpr int numAdditiveWaves = 57;
    static constexpr int firstAdditiveWave = 3;
    static constexpr int statusTextSize = 256;

    // Engines whose loading thread has run and that are not yet destroyed (any thread, atomic).
    static inline std::atomic<int32_t> instanceCount{0};
    // Makes "the count rises from 0" and "the count falls to 0 and the bank is freed" one step
    // each, so a new engine's loading thread never starts filling a bank that the destructor of
    // the last old engine is about to free. Neither side runs on the audio thread.
    static inline std::mutex lifeCycleMutex;
    // True once every pointer and sample is in place (loading thread: release; render: acquire).
    static inline std::atomic<bool> ready{false};
    static inline std::atomic<bool> building{false}; // building thread writes, any thread reads

    // Written only by the building thread before `ready` is published.
    static inline uint32_t* harmonicCounts = nullptr; // H(n), numNotes entries
    static inline int32_t distinctCount = 0;          // C
    static inline int32_t tableCount = 0;             // N = 59 C + 1
    static inline float** wavePointers = nullptr;     // numWaves * numNotes, wave-major
    static inline float* sampleBuffer = nullptr;      // N * tableSize floats (WaveBankStorage.h)
    static inline float* sawSection = nullptr;
    static inline float* triangleSection = nullptr;
    static inline float* sineTable = nullptr;
    static inline float* additiveSection = nullptr;
    // Current phase of loading or building, for display (building thread writes; read it with
    // copyWaveStatusText, engine/EnginePaths.h, while a loading thread may run).
    static inline char waveStatusText[statusTextSize] = {};

    static bool isReady() noexcept { return ready.load (std::memory_order_acquire); }
    /** True while the tables are being computed and saved to the cache (not while the cache is
        read): what a loading display tells apart. Any thread. */
    static bool isBuilding() noexcept { return building.load (std::memory_order_relaxed); }

    /** The table that `wave` plays at `note`; valid only while isReady(). */
    static const float* table (int wave, int note) noexcept { return wavePointers[wave * numNotes + note]; }

    static size_t bufferBytes() noexcept { return (size_t)tableCount * tableSize * sizeof (float); }

    // ---- operations (the engine's static bank members forward to these) ----
    static void computeHarmonicCounts (double rate);
    static bool allocateWaveTables();
    static void generateBasicWaves (unsigned threads = 0); // 0: one per hardware thread
    static void generateDwgsWaves (unsigned threads = 0);
    /** Reads the cache into the bank: its own pages when they can be mapped safely (see
        WaveBankStorage.h), else a private copy. With shareOnly (for a process that built the
        bank and has written the cache) only the cache's pages may replace the bank in memory,
        when they hold the same bank; nothing is reported, and the bank stays as it is otherwise. */
    static bool loadWave (bool shareOnly = false);
    /** Writes the cache, then its checksum file (both replaced atomically). */
    static bool saveWaveCache();
    /** The checksum of the bank in memory as the cache's checksum file records it. */
    static uint64_t cacheChecksum();
    /** Writes "wavecache.sum" for a cache of the present bank's size holding checksum. */
    static bool saveWaveChecksum (uint64_t checksum);
    static void releaseWaveTables();
    static void freeHarmonicCounts();

    /** Loading-thread steps 1 to 4: counts this engine (sets `counted`), then loads or builds the
        bank for `rate`. Returns true when this call prepared the bank (the caller then publishes
        `ready`), false when another engine's thread owns it. */
    static bool initialise (double rate, std::atomic<bool>& counted);

    /** Marks the bank ready (release). */
    static void publishReady() noexcept { ready.store (true, std::memory_order_release); }

    /** Lowers the instance count for an engine that counted itself; frees the bank when this was
        the last engine. Returns true when the bank was freed. */
    static bool releaseInstance (std::atomic<bool>& counted);
};
