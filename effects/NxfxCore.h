#pragma once
// The base of every effect unit of the chain (phaser, chorus, delays, reverb).
//
// A unit never lets a parameter change touch its audio state directly: setParameter stores the
// plain value (what getParameter returns) and pushes the converted value or values, with a
// sample time, onto the unit's own ring. process() drains the ring on the audio thread: at
// samples 0, 64, 128, ... of a block it applies, in ring order, every entry due within the next
// 64 samples and stops at the first one due later; after the block it applies whatever is left.
//
// Last value wins: a conversion that the full ring refuses (no block ran for a while) marks its
// row, and the next process() drains the ring and converts the row again from its latest value.
//
// Threads: setters and getters run on the message thread (or any thread: the ring takes several
// producers); process() runs on the audio thread only; reset() and setSampleRate() run while no
// block is processed (construction, prepareToPlay) and drain the ring on the calling thread.
#include "engine/LockFreeQueue.h"
#include "engine/ParameterInfo.h"

#include <atomic>
#include <cstdint>
#include <string>

/** One timed write into a unit's audio state. */
struct FxQueueEntry
{
    float* target = nullptr; // the unit's state variable to be written
    float value = 0.0f;      // the value to store there
    int32_t sampleTime = 0;  // sample index within the next processed block; 0 means at once
};

class NxfxCore
{
public:
    /** Entries of the ring; as in every ring of ours one slot stays free, so 1023 can be pending. */
    static constexpr uint32_t queueCapacity = 1024;
    /** Entries are applied at the start of every group of this many samples. */
    static constexpr int drainInterval = 64;

    NxfxCore();
    virtual ~NxfxCore();

    NxfxCore (const NxfxCore&) = delete;
    NxfxCore& operator= (const NxfxCore&) = delete;

    //==============================================================================================
    // Parameter table and values (message thread)

    virtual int getNumParameters() const = 0;
    /** The table row of index, null when index is out of range. */
    virtual const ParameterInfo* getParameterInfo (int index) const = 0;
    /** getParameter of the first row whose id equals id (at most 256 characters compared); 0 if none. */
    virtual float getParameterByName (const char* id) const;
    /** The plain value last stored for index; 0 when index is out of range. */
    virtual float getParameter (int index) const = 0;
    /** setParameter for every row whose id equals id (at most 256 characters compared). */
    virtual void setParameterByName (const char* id, float value, int sampleTime);
    /** Stores value as the plain value of index and queues its conversion, due at sampleTime.
        The value is first made safe for the render: a non-finite value takes the row's default and
        any other is clamped to the row's range. An index outside the table is ignored. */
    virtual void setParameter (int index, float value, int sampleTime) = 0;
    /** 1 in every unit. */
    virtual float getFactor() const;

    /** The text form of the current value for program XML: switches "On"/"Off", choices their
        name, cents and integers without decimals, everything else with two decimals ("C" locale). */
    virtual std::string getParameterText (int index) const;
    /** Reads a value text: switches accept "on"/"off" in any case (other text gives the row's
        default); choices their exact name (else the default); other rows the leading number
        (0 when there is none). The result is set as setParameter (index, result, 0) does, so it
        is clamped to the row and a non-finite number gives the default. */
    virtual void setParameterFromText (int index, const std::string& text);
    /** Choice texts of a choice row; no unit has one, so null (count left untouched). */
    virtual const char* const* getParameterChoices (int index, int* count) const;

    /** The first index whose row id equals id (at most 100 characters compared), -1 if none. */
    int findParameterIndex (const char* id) const;

    /** The unit's name: "ZEL Phaser", "ZEL Chorus", "ZEL Delay", "ZEL Reverb"; the processor
        renames its delays "ZEL Delay1" and "ZEL Delay2" and finds units by this name. */
    const std::string& getName() const noexcept { return name; }
    void setName (std::string newName) { name = std::move (newName); }

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    //==============================================================================================
    // Audio

    /** Audio thread. Stereo block processing: input[0]/output[0] left, input[1]/output[1] right;
        input and output may be the same arrays. forceBypass runs this block exactly as if Bypass
        were on (the unit glides to its dry input) without touching the stored Bypass value or any
        queued Bypass change; a later block without it follows the stored Bypass again. */
    void process (const float* const* input, float* const* output, int numSamples, bool forceBypass = false);

    /** Clears the audio state, re-sends every parameter and drains the ring (no block may run). */
    virtual void reset();
    /** Stores the rate; units also size their buffers, set their smoothing and call reset(). */
    virtual void setSampleRate (double rate);

    /** (2^-23)^(speed * 10000 / sampleRate): a one-pole smoother with this factor reduces a step
        to 2^-23 of its size in 1 / (10000 * speed) seconds. */
    float smoothingCoefficient (float speed) const;

protected:
    /** Audio thread: one group of at most 64 samples starting at offset, after its entries are
        applied. forceBypass as in process(). */
    virtual void processGroup (const float* const* input, float* const* output, int offset, int count,
                               bool forceBypass) noexcept = 0;

    /** Any thread: queues target = value at sampleTime; false (entry dropped) when the ring is full. */
    bool queueValue (float* target, float value, int sampleTime) noexcept;

    /** Consumer side: applies every entry due at or before lastSample, in ring order. */
    void applyDueEntries (int lastSample) noexcept;
    /** Consumer side: applies every pending entry. */
    void applyAllEntries() noexcept;

    /** reset() helper: drains, sends setParameter (i, getParameter (i), 0) for every row, drains. */
    void resendParameters();

    /** Pushes the ring has refused so far (any thread). */
    uint32_t refusedPushCount() const noexcept { return refusedPushes.load (std::memory_order_relaxed); }
    /** Any thread: row index's conversion was refused in part; process() converts it again. */
    void markRowLost (int index) noexcept { lostRows.fetch_or (1u << index, std::memory_order_release); }
    /** Consumer side: queues the conversion of row index from its latest value, due at once
        (NxfxUnit; a unit without stored rows has nothing to convert again). */
    virtual void reconvertRow (int) noexcept {}

    /** setParameter helper: false for an index outside the table; otherwise value is replaced by
        the row's default when non-finite and clamped to the row's range. */
    bool sanitiseValue (int index, float& value) const noexcept;

    // Set by setSampleRate (which a host may call on its device thread), read by the setters.
    std::atomic<double> sampleRate{44100.0};

private:
    /** Consumer side: drains the ring, then converts the lost rows again and applies them. */
    void settleLostRows() noexcept;

    std::string name;                       // message thread
    LockFreeQueue<FxQueueEntry> queue;      // producers: any thread; consumer: process (or reset)
    std::atomic<uint32_t> refusedPushes{0}; // pushes the full ring refused, ever
    std::atomic<uint32_t> lostRows{0};      // bit per row: convert again at the next block
};
