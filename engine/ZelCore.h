#pragma once
// ZelCore: the monophonic synthesizer engine. One per processor.
//
// Threads:
// - message thread: construction, life cycle, setSampleRate, program values and program XML;
// - any thread (lock-free): the queue producers, setParameter, the MIDI entry points, the
//   atomic tuning and controller settings;
// - audio thread only: renderBlock and everything it runs (the queue consumers, the ramps, the
//   note logic). The render state (DspState) is written by the consumer side only; producers
//   hand every change over through the two rings.
// - last value wins: a change that a full ring refuses is never lost. A parameter keeps its latest
//   value in the program and a lost mark that the render collects (it converts the row again
//   after it has drained the rings); controllers keep their latest values in their atomics, and
//   note events fold into one summary of the note state they lead to (held key and velocity, or
//   released), which the render takes up when a note event was refused.
// - the consumer side is one thread at a time: a role taken with compare-and-swap (see
//   `consumer`) by the render for each block, by reset() and setSampleRate() for their run, and
//   by a program load that drains before the first block after a reset.
#include "engine/DspState.h"
#include "engine/EngineTables.h"
#include "engine/LockFreeQueue.h"
#include "engine/ParameterTable.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

/** One data queue entry: a float write or a pointer store into DspState. */
struct DataQueueEntry
{
    void* target;       // a float, or a pointer slot, inside DspState
    void* pointerValue; // null: write floatValue as a float; else store this pointer at target
    float floatValue;
    uint32_t time; // sample time within the block, compared unsigned; 0 = due at once
};

/** One event queue entry: a note event (rampTarget null) or a ramp request. */
struct EventQueueEntry
{
    uint32_t time;
    int32_t channel;  // carried, never used
    int32_t note;     // 128 = all notes off
    int32_t velocity; // 1..127; 0 = note off
    float* rampTarget;
    float value;   // end value of the ramp
    float seconds; // length of the ramp
};

/** One linear ramp slot; idle when samplesLeft <= 0 (then it points at parkTarget). */
struct ParameterRamp
{
    float* target;
    float end;
    float step; // added per output sample
    int32_t samplesLeft;
};

/** The current program: 200 values in table order plus its texts. */
struct ProgramRecord
{
    float values[kNumParameters];
    std::string name, author, comment, patchMD5;

    ProgramRecord() noexcept; // table defaults, empty texts
};

/** The engine's own copy of the current program. The values are atomics (relaxed: each is a
    single value) because host automation may store one on the audio thread while a program load
    or a reset on another thread reads or writes them; the texts belong to the message thread. */
struct LiveProgram
{
    std::atomic<float> values[kNumParameters];
    std::string name, author, comment, patchMD5;

    LiveProgram() noexcept; // table defaults, empty texts
    float value (int index) const noexcept { return values[index].load (std::memory_order_relaxed); }
    void assign (const ProgramRecord& record);
    ProgramRecord snapshot() const;
};

class ZelCore
{
public:
    static constexpr uint32_t queueCapacity = 8192; // 8191 entries fit
    static constexpr int numRamps = 16;
    static constexpr int exciterSize = 65536;
    static constexpr int enhancerSize = 65536;

    ZelCore();
    ~ZelCore();
    ZelCore (const ZelCore&) = delete;
    ZelCore& operator= (const ZelCore&) = delete;

    // ---- life cycle (message thread) ----
    void initialise();
    void parkAllRamps() noexcept;
    /** Silence the voice, then re-apply all parameters and settle them. Takes the consumer role
        of the rings for its whole run (waiting for another non-render thread that holds it);
        afterwards the role is free until the next block claims it. */
    void reset();
    void resetAll(); // initialise(), parkAllRamps(), reset()
    /** Takes the consumer role like reset(); the tables are refilled only for a new rate. */
    void setSampleRate (double rate);

    // ---- tuning and controller roles (any thread; one atomic store each) ----
    /** A4 reference, clamped to 435..445 Hz (below 435 or not a number: 435). */
    void setMasterTuneHz (double hz) noexcept;
    double getMasterTuneHz() const noexcept { return masterTuneHz.load (std::memory_order_relaxed); }
    float getMasterTuneSemitones() const noexcept
    {
        return masterTuneSemitones.load (std::memory_order_relaxed);
    }
    /** Controller numbers 0..95, 96 = channel pressure. */
    void setBreathCC (int number) noexcept { breathCC.store (number, std::memory_order_relaxed); }
    void setVibratoCC (int number) noexcept { vibratoCC.store (number, std::memory_order_relaxed); }
    void setGlideCC (int number) noexcept { glideCC.store (number, std::memory_order_relaxed); }
    int getBreathCC() const noexcept { return breathCC.load (std::memory_order_relaxed); }
    int getVibratoCC() const noexcept { return vibratoCC.load (std::memory_order_relaxed); }
    int getGlideCC() const noexcept { return glideCC.load (std::memory_order_relaxed); }

    // monitor values for the lamps (any thread)
    int getBendValue() const noexcept { return bendValue.load (std::memory_order_relaxed); }
    int getBreathMsb() const noexcept { return breathMsb.load (std::memory_order_relaxed); }
    int getBreathLsb() const noexcept { return breathLsb.load (std::memory_order_relaxed); }
    int getVibratoValue() const noexcept { return vibratoValue.load (std::memory_order_relaxed); }
    int getGlideValue() const noexcept { return glideValue.load (std::memory_order_relaxed); }
    int getPortamentoValue() const noexcept { return portamentoValue.load (std::memory_order_relaxed); }
    /** The vibrato signal (bipolar) at the end of the last block. */
    float getVibratoOutput() const noexcept { return vibratoMonitor.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getOversampling() const noexcept { return oversampling; }

    // ---- parameters ----
    /** Clamp to the row's range, store in the program, convert into render targets (queued).
        Any thread; does not allocate or lock. Indices of 200 and above do nothing. */
    void setParameter (uint32_t index, float value) noexcept;
    /** Current value of parameter index; 0 outside 0..199. */
    float getParameter (int index) const noexcept;
    /** Text of the current value of parameter index; empty outside 0..199. */
    std::string getParameterText (int index) const;
    /** setParameter for every row in order, then drain the rings when no block has claimed the
        consumer role since the last reset(); otherwise the render applies them at its next chunk. */
    void applyAllParameters() noexcept;
    /** Replace the whole program (values and texts), then applyAllParameters(). */
    void setProgramValues (const ProgramRecord& record);
    /** A copy of the current program (message thread). */
    ProgramRecord getProgram() const { return program.snapshot(); }

    // ---- program element (message thread) ----
    /** Prints the program as a "ZELState" document into a new[]-allocated, zero-terminated text
        (the caller frees it with delete[]); returns its length including the terminator. */
    int getStateXml (char** out) const;
    /** Reads a "ZELState" document; on any failure prints the reason, returns false and leaves
        the program untouched. */
    bool setStateXml (const char* xml);
    std::string getName() const { return program.name; }
    std::string getAuthor() const { return program.author; }
    std::string getComment() const { return program.comment; }
    std::string getPatchMD5() const { return program.patchMD5; }
    void setName (const std::string& text);    // every line feed removed
    void setAuthor (const std::string& text);  // cut before the first line feed
    void setComment (const std::string& text); // unchanged
    void setPatchMD5 (const std::string& digest) { program.patchMD5 = digest; }

    // ---- queue producers (any thread, lock-free, never wait) ----
    void queueValue (float* target, float value, uint32_t time = 0) noexcept;
    void queuePointer (const float** target, const float* pointer) noexcept;
    void queuePointer (float** target, float* pointer) noexcept;
    void queueRamp (float value, float* target, float seconds, uint32_t time = 0) noexcept;
    void queueNoteEvent (int channel, int note, int velocity, uint32_t time) noexcept;
    void queueNoteOn (int channel, int note, int velocity, uint32_t time) noexcept
    {
        queueNoteEvent (channel, note, velocity, time);
    }
    void queueNoteOff (int channel, int note, uint32_t time) noexcept
    {
        queueNoteEvent (channel, note, 0, time);
    }

    // ---- queue consumers and ramps (the render's side: audio thread, or message thread while
    //      no block is being rendered) ----
    void processDataQueue (uint32_t limit) noexcept;
    void processEvents (uint32_t limit) noexcept;
    void startRamp (float value, float* target, float seconds) noexcept;
    void stepRamps() noexcept;
    void finishRamps() noexcept;

    /** Whether a block has claimed the consumer role since the last reset(): from then on only
        the render drains the rings, until the next reset(). */
    bool isRenderRunning() const noexcept
    {
        return consumer.load (std::memory_order_acquire) >= consumerRenderIdle;
    }

    // views for the render, tests and the pages
    DspState& getDspState() noexcept { return *dspState; }
    const DspState& getDspState() const noexcept { return *dspState; }
    const EngineTables& getEngineTables() const noexcept { return *engineTables; }
    const ParameterRamp& getRamp (int slot) const noexcept { return ramps[slot]; }
    const float* getParkTarget() const noexcept { return &parkTarget; }

    // ---- wave bank (engine/WaveBank*.cpp) ----
    static void computeHarmonicCounts (double rate);
    static void allocateWaveTables();
    static void generateBasicWaves();
    static void generateDwgsWaves();
    static bool loadWave();
    static void saveWaveCache();
    /** Per-engine set-up run by LoadingThread::run: raises the instance count (and sets
        countedInWaveBank), then loads or builds the bank and sets its ready flag. */
    void initWaveTables();
    /** The same for a rate the caller has already read (the loading thread's snapshot). */
    void initWaveTables (double rate);
    static void releaseWaveTables();
    static void freeHarmonicCounts();
    /** Set by this engine's loading thread when it raised the WaveBank instance count; the
        destructor lowers the count only when it is set. */
    std::atomic<bool> countedInWaveBank{false};

    // ---- MIDI, note logic and render (engine/ZelCoreMidi*.cpp, engine/ZelCoreRender*.cpp) ----
    /** Decodes one MIDI message into engine events (producer side, any thread). */
    void processMidiMessage (int status, int data1, int data2, uint32_t time) noexcept;
    void processController (int controller, int value, uint32_t time) noexcept;
    void setPitchBend (int value, uint32_t time) noexcept; // -8192..8191
    void setBreath (int value, uint32_t time) noexcept;
    void setBreathLsb (int value) noexcept;
    /** Audio thread (run by processEvents). Velocity 0 is a note off. */
    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note) noexcept;
    void allNotesOff() noexcept;
    /** Audio thread. inputs: (left, right) or null; a null pair or channel reads the output
        channel instead. outputs: (left, right), n samples each. Claims the consumer role of the
        rings for the block; while another thread holds it (a program load drains before the
        first block, or a reset runs) the block is silent and touches no render state. */
    void renderBlock (const float* const* inputs, float* const* outputs, int n) noexcept;
    /** Message thread: mean LFO output (lfo 0 or 1) since the last call (atomic take). */
    float getLfoMean (int lfo) noexcept;

private:
    void renderClaimed (const float* const* inputs, float* const* outputs, int n) noexcept;
    /** The conversion of row i at value x into render targets (pushes only). */
    void convertParameter (int i, float x) noexcept;
    /** Any thread: a push onto a full ring was refused; the entry is counted, never waited for. */
    void notePushRefused() noexcept { refusedPushes.fetch_add (1, std::memory_order_relaxed); }
    uint32_t refusedPushCount() const noexcept { return refusedPushes.load (std::memory_order_relaxed); }
    /** Any thread: row i's conversion was refused in part; the render converts it again. */
    void markParameterLost (int i) noexcept;
    /** Any thread: convertParameter, and the row marked lost when a ring refused part of it. */
    void convertOrMarkLost (int i, float x) noexcept;
    /** Any thread: a controller's entry was refused; the render takes the roles' latest values. */
    void markControllersLost() noexcept;
    /** Any thread: the note state that every note event so far leads to, one event more. */
    void foldNoteSummary (int note, int velocity) noexcept;
    /** Render side, at the start of a block that found a refused change: drains both rings, then
        converts the lost rows again from their latest values and brings the controllers and the
        note state to what the refused events lead to. */
    void settleLostChanges() noexcept;
    void settleControllers() noexcept; // from the controller atomics (ZelCoreMidi.cpp)
    void decodeController (int controller, int value, uint32_t time) noexcept; // processController's pushes
    void settleNotes() noexcept; // from the note summary (ZelCoreMidi.cpp)
    /** Non-render threads: waits until no other non-render thread holds the consumer role, then
        takes it; returns the state it replaced (free, or the render idle between blocks). */
    int32_t takeConsumerRole() noexcept;
    void queueAllParameters() noexcept; // setParameter for every row in order (no drain)
    // render steps (audio thread), one output sample each
    void stepControls (float tuneSemitones) noexcept; // vibrato, glide, pitch, slots, envelopes
    Vec4 stepLfos() noexcept;                         // returns the LFO outputs (lanes 0, 1)
    /** Oscillators, ladders, decimation; also runs the stages of Filter 3 that the previous
        sample left pending, which overlap the ladders' dependency chain there. */
    void stepVoice (float inputLeft, float inputRight) noexcept;
    void stepOutput (float& left, float& right) noexcept; // Filter 3 to the master level
    /** The most samples any ramp has left (0 when all are idle). */
    int32_t longestRamp() const noexcept
    {
        int32_t longest = 0;
        for (const ParameterRamp& r : ramps)
            longest = r.samplesLeft > longest ? r.samplesLeft : longest;
        return longest;
    }

private:
    // per-section conversions (run by setParameter; push onto the rings only)
    void setOscSync (int n, float x) noexcept;
    void setOscSemi (int n, float x) noexcept;
    void setOscTune (int n, float x) noexcept;
    void setOscSawLevel (int n, float x) noexcept;
    void setOscTriLevel (int n, float x) noexcept;
    void setOscPwmLevel (int n, float x) noexcept;
    void setOscPwmWidth (int n, float x) noexcept;
    void setOscOutput1 (int n, float x) noexcept;
    void setOscOutput2 (int n, float x) noexcept;
    void setOscWaveform2 (int n, float x) noexcept;
    void setFilterType (int n, float x) noexcept;
    void setFilterCutoff (int n, float x) noexcept;
    void setFilterResonance (int n, float x) noexcept;
    void setFilterKeyTrack (int n, float x) noexcept;
    void setFilterBreath (int n, float x) noexcept;
    void setFilterBreathSubMod (int n, float x) noexcept;
    void setFilterConnection (float x) noexcept;
    void setAmpLevel (int n, float x) noexcept;
    void setAmpBreath (int n, float x) noexcept;
    void setAmpBreathSubMod (int n, float x) noexcept;
    void setEgAttack (int n, float x) noexcept;
    void setEgDecay (int n, float x) noexcept;
    void setEgSustain (int n, float x) noexcept;
    void setEgRelease (int n, float x) noexcept;
    void setLfoWaveform (int n, float x) noexcept;
    void setLfoSyncedRate (int n) noexcept;
    void setLfoFreeRate (int n) noexcept;
    void updateLfoSyncedRate (int n) noexcept;
    void updateLfoFreeRate (int n) noexcept;
    void setModSource1 (int k, float x) noexcept;
    void setModSource2 (int k, float x) noexcept;
    void setModDestination (int k, float x) noexcept;
    void setModDepth (int k, float x) noexcept;
    void setEqLowGain (float x) noexcept;
    void setEqHighGain (float x) noexcept;
    /** A smoothed value: plain write of setTarget, then a ramp of current over seconds. */
    void queueSmoothed (float* setTarget, float* current, float value, float seconds = 0.05f) noexcept;
    /** The signal a modulation source row points at (source slot 1 or 2). */
    const float* modSourceSignal (int row, bool secondSource) noexcept;
    float* modDestinationAccumulator (int row) noexcept;
    const float* breathMultiplierFor (int choice) noexcept;
    void computeRateCoefficients() noexcept; // the DspState coefficients of setSampleRate

    // ---- members (in the engine's documented order) ----
    double sampleRate = 44100.0;           // host rate; message thread writes while no block runs
    int32_t oversampling = 4;              // 1, 2 or 4
    static constexpr double tempo = 120.0; // synced LFO rates always follow 120 BPM
    std::atomic<double> masterTuneHz{440.0};
    std::atomic<float> masterTuneSemitones{0.0f}; // read by the render per sample

    std::unique_ptr<DspState> dspState; // 16-byte aligned (aligned new), zero-filled
    std::unique_ptr<EngineTables> engineTables;

    ParameterRamp ramps[numRamps]; // audio thread (consumer side) only
    float parkValue = 0.0f;        // idle ramp slots park here; nothing reads it
    float parkTarget = 0.0f;

    std::atomic<int32_t> breathCC{2}, vibratoCC{1}, glideCC{5};
    std::atomic<int32_t> bendValue{0};
    std::atomic<int32_t> breathMsb{0}, breathLsb{0};
    std::atomic<int32_t> vibratoValue{0}, glideValue{0};
    std::atomic<int32_t> portamentoValue{127};
    std::atomic<float> vibratoMonitor{0.0f}; // the render stores it once per block

    LiveProgram program; // written by setParameter on the caller's thread; never read by the render

    // table views into *engineTables
    const float* noteIncrementTable = nullptr;
    const float* cutoffWarpTable = nullptr;
    const float* ladderGainTable = nullptr;
    const float* resonanceCompensationTable = nullptr;
    const float* attackRateTable = nullptr;
    const float* decayRateTable = nullptr;
    const float* lfoRateTable = nullptr;
    const float* glideRateTable = nullptr;

    std::unique_ptr<LockFreeQueue<DataQueueEntry>> dataQueue;
    std::unique_ptr<LockFreeQueue<EventQueueEntry>> eventQueue;

    std::unique_ptr<float[]> exciterBuffer;  // 2 x exciterSize
    std::unique_ptr<float[]> enhancerBuffer; // enhancerSize

    // Who may drain the rings and write the render state (one consumer at a time):
    // free - nobody: a program load on the message thread drains (before the first block);
    // draining - a non-render thread (a program load, reset, setSampleRate) holds the role;
    // render idle / rendering - the render claimed the role at a block and keeps it until the next
    // reset(); rendering while a block runs. Every change is a compare-and-swap or a store by the
    // holder, so two threads never drain the same ring at once.
    static constexpr int32_t consumerFree = 0, consumerDraining = 1, consumerRenderIdle = 2,
                             consumerRendering = 3;
    std::atomic<int32_t> consumer{consumerFree};

    // Last value wins (producers mark, the render collects).
    std::atomic<uint32_t> refusedPushes{0};                             // pushes a full ring refused, ever
    std::atomic<uint64_t> lostParameters[(kNumParameters + 63) / 64]{}; // rows to convert again
    std::atomic<bool> lostControllers{false};                           // a controller entry was refused
    std::atomic<bool> lostNotes{false};                                 // a note event was refused
    std::atomic<bool> changesLost{false};                               // any of them: settle next block
    // Bits 0-7 the newest key, 8-15 its velocity, bit 16 set while that key is held.
    static constexpr uint32_t noteHeldBit = 1u << 16;
    std::atomic<uint32_t> noteSummary{0};
};
