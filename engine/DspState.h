#pragma once
// The render state block of one engine: every value the render reads or keeps from sample to
// sample. One allocation per engine, 16-byte aligned and zero-filled at construction.
//
// Ownership: the fields are written by the consumer side only (the ring drains, the ramps and the
// render, all on the audio thread; or by the thread that holds the engine's consumer role while
// no block runs: construction, setSampleRate, reset, a program load before the first block).
// Producers reach them only through the engine's rings; the drain stores floats as relaxed
// atomics, so a producer may read one (the smoothing times). The other exceptions are marked:
// notePending (any thread, atomic) and the LFO meters (audio thread adds, message thread takes,
// both lock-free).
//
// Conventions:
// - A 4-lane group is a Vec4: lane n is OSC n+1, EG n+1, LFO n+1 (lanes 0, 1) or Filter n+1
//   (lanes 0, 1). A queued write may target one lane (Vec4::lanePtr).
// - "xSet" is the plain target of a smoothed value, "x" the current value a ramp moves toward it
//   (0.05 s; 0.02 s for switch-like levels). The render reads "x".
// - Switches, counts and selections that the data queue writes are floats (0/1, whole numbers):
//   the queue carries floats and pointers only.
// - Routing pointers (const float*) always point at a live float (a DspState field, one of the
//   constants below, or an EngineTables entry); initialise() sets every one of them.
#include "engine/render/Vec4.h"
#include <atomic>
#include <cstdint>
#include <cstring>

/** Output meter of one LFO: the audio thread adds every output sample; the LFO page takes the
    sum and count in one step that is atomic with respect to the adds. Sum (float bits, high
    word) and count (low word) share one 64-bit atomic, so nothing is lost or counted twice and
    neither side waits. */
struct LfoOutputMeter
{
    std::atomic<uint64_t> sumAndCount{0};  // audio thread adds, message thread takes
    std::atomic<float> previousMean{0.0f}; // message thread; reset() clears it (relaxed)

    /** Samples after which, with nobody taking (an editor closed for minutes), the meter starts
        again from the newest block: the count never wraps and the float sum never grows so
        large that new values no longer change it. */
    static constexpr uint32_t restartCount = 1u << 22;

    /** Audio thread: adds `sum` over `count` samples (call once per sample or once per block). */
    void add (float sum, int32_t count) noexcept
    {
        uint64_t old = sumAndCount.load (std::memory_order_relaxed);
        for (;;)
        {
            const uint32_t oldCount = (uint32_t)old;
            float s = 0.0f;
            uint32_t newCount = (uint32_t)count;
            if (oldCount < restartCount)
            {
                const uint32_t sBits = (uint32_t)(old >> 32);
                std::memcpy (&s, &sBits, 4);
                newCount += oldCount;
            }
            s += sum;
            uint32_t newBits;
            std::memcpy (&newBits, &s, 4);
            const uint64_t next = ((uint64_t)newBits << 32) | newCount;
            if (sumAndCount.compare_exchange_weak (old, next, std::memory_order_relaxed))
                return;
        }
    }

    /** Message thread: the mean since the last take (the previous mean when nothing came in). */
    float takeMean() noexcept
    {
        const uint64_t taken = sumAndCount.exchange (0, std::memory_order_relaxed);
        const uint32_t count = (uint32_t)taken;
        if (count > 0)
        {
            float s;
            const uint32_t sBits = (uint32_t)(taken >> 32);
            std::memcpy (&s, &sBits, 4);
            previousMean.store (s / (float)count, std::memory_order_relaxed);
        }
        return previousMean.load (std::memory_order_relaxed);
    }
};

/** One modulation slot. Every sample the render adds to *destination:
    ((*source2 x source2Scale + source2Offset) x (*source1 x source1Scale + source1Offset)
     x destinationScale + destinationOffset) x depth. */
struct ModSlot
{
    const float* source1;
    float source1Scale, source1Offset;
    const float* source2;
    float source2Scale, source2Offset;
    float* destination;
    float destinationScale, destinationOffset;
    float depthSet, depth; // depth parameter x 0.1; depth is smoothed over 0.05 s
};

/** The modulation accumulators, cleared by the render at every sample before the slots add into
    them. Kept together so that one loop clears them all. */
struct alignas (16) ModAccumulators
{
    // per oscillator, lane n = OSC n+1
    Vec4 oscPitch; // semitones
    Vec4 oscFm;    // phase modulation in cycles
    Vec4 oscSawLevel;
    Vec4 oscTriLevel;     // second-waveform level
    Vec4 oscPwmLevel;     // lanes 0..2
    Vec4 oscPwmPhase;     // lanes 0..2
    Vec4 oscNoiseLevel;   // lane 3 ("OSC 4 Noise Level")
    Vec4 oscLoFi;         // lane 3 ("OSC 4 PWM Phase" acts on the Lo-Fi amount)
    Vec4 filterFrequency; // lanes 0, 1: Filter 1, 2 (filter-index units)
    Vec4 filterResonance; // lanes 0, 1
    Vec4 egRate;          // lane n = EG n+1
    float oscMasterPitch;
    float oscMasterPwmWidth;
    float filter3Frequency, filter3Resonance, filter3Mix;
    float ampMasterLevel, amp1Level, amp2Level;
    float exciterFrequency, exciterMix;
    float enhancerDelay, enhancerMix; // seconds, mix
    float sink;                       // destination "None": written, never read
};

struct alignas (16) DspState
{
    // ---- constants (set by initialise; routing pointers aim at them) ----
    float constZero;        // 0: source 1 "None", end level of release and idle
    float constOne;         // 1: source 2 "None", attack end level, decay start level
    float shapeAttack;      // 0: curve shape of the attack stage
    float shapeOther;       // 0.75: curve shape of every other stage
    float driveConstant[4]; // 6.1905 per filter type (LPF24, LPF12, HPF12, BPF12)

    // ---- controllers ----
    float breathRaw, breathSmoothed;                   // 0..1
    float vibratoRaw, vibratoSmoothed;                 // 0..1
    float vibratoPreviousRaw, vibratoHighPassed;       // high-pass filter state
    float vibratoOutput;                               // bipolar; the lamps read ZelCore's copy
    float glideControllerRaw, glideControllerSmoothed; // 0..1
    float pitchBendRaw, pitchBendSmoothed;             // -1..1
    float glideSwitch; // 0/1: controller 65 >= 64 (queued at the event's time); 1 after reset/setSampleRate

    // ---- note state ----
    int32_t keyTable[128];
    int32_t heldCount;
    int32_t currentNote;
    float glidePitch, glideTarget, glideDistance, glideDirection; // semitones; direction -1, 0, 1
    float velocityRaw, velocitySmoothed;                          // velocity / 127
    float gateSet, gateLevel;                                     // 0..1

    // smoothing times in seconds (plain values)
    float gateOpenTime, gateCloseTime, pitchBendTime, breathTime, glideTime;
    // glide settings
    float glideMidiEnabled;                        // 0/1
    float glideMode;                               // 0 time, 1 rate
    float glideSpeedSet, glideSpeed;               // 0..1, smoothed
    float glideMinimumSpeedSet, glideMinimumSpeed; // 0..1, smoothed

    // ---- pitch ----
    float transpose;                         // semitones (integer)
    float pitchBendRangeSet, pitchBendRange; // semitones, smoothed
    float masterTune;                        // semitones (Master Tune parameter x 0.01)
    float pitchSum;                          // sounding pitch in semitones

    // ---- modulation ----
    ModSlot modSlots[8];
    ModAccumulators mod;

    // ---- envelopes (lane n = EG n+1) ----
    Vec4 egOutput;
    Vec4i egState;                   // 0 attack, 1 decay, 2 sustain, 3 release, 4 idle
    Vec4 egProgress;                 // 1 down to 0
    Vec4 egAttackStart;              // output at the note-on
    Vec4 egReleaseStart;             // output at the note-off
    Vec4 egRateSetting[5];           // per state: Attack, Decay, 0 (sustain), Release, 0 (idle); 0..1
    Vec4 egRetrigger;                // 0/1
    Vec4 egSustainSet, egSustain;    // smoothed sustain level
    const float* egStartLevel[5][4]; // per state and lane
    const float* egEndLevel[5][4];
    const float* egShape[5][4];
    const float* egRateTable[5]; // attack rate for state 0, decay rate for the others
    float egRateMultiplier[5];   // 1 attack, decay, release; 0 sustain, idle
    uint8_t allEnvelopesIdle;    // 1 when every lane is in state 4 or beyond
    uint8_t padEg[3];

    // ---- LFOs (lanes 0, 1 = LFO 1, 2) ----
    Vec4 lfoIncrement;                   // cycles per output sample
    Vec4 lfoPhase;                       // 0..1
    Vec4 lfoSaw, lfoTriangle, lfoSquare; // shape values of the last sample
    Vec4 lfoWeightSaw, lfoWeightTriangle, lfoWeightSquare;
    Vec4 lfoOutput;  // unipolar 0..1
    Vec4 lfoKeySync; // 0/1
    LfoOutputMeter lfoMeter[2];

    // ---- oscillators (lane n = OSC n+1) ----
    Vec4 oscSemiSet, oscSemi;             // semitones (integer part of the parameter)
    Vec4 oscFineSet, oscFine;             // semitones (cents x 0.01)
    Vec4 oscSawLevelSet, oscSawLevel;     // 0..1
    Vec4 oscWave2LevelSet, oscWave2Level; // second waveform ("TRI Level"), 0..1
    Vec4 oscPulseLevelSet, oscPulseLevel; // lanes 0..2
    Vec4 oscNoiseLevelSet, oscNoiseLevel; // lane 3
    Vec4 oscPulseWidthSet, oscPulseWidth; // lanes 0..2, 0..1
    Vec4 oscLoFiSet, oscLoFi;             // lane 3, 0..1
    Vec4 oscWaveNumber;                   // WaveBank wave of the second waveform (whole number)
    Vec4 oscWaveGain;                     // 1 for a table wave, 0 for the external input
    Vec4 oscExtLeftGain, oscExtRightGain; // external-input gains
    Vec4 oscOutput1Set, oscOutput1;       // level to the bus of Filter 1 (ramp 0.02 s)
    Vec4 oscOutput2Set, oscOutput2;       // level to the bus of Filter 2 (ramp 0.02 s)
    Vec4 oscSyncFlag;                     // 0/1
    const float* oscSyncSourceTime[4];    // time since wrap of the lane's sync source
    const float* oscSyncSourceWrap[4];    // wrap flag of the lane's sync source
    Vec4 oscPhase, oscIncrement;
    Vec4i oscPitchInt;
    Vec4 oscPitchFrac;
    Vec4 oscReadPhase;
    Vec4 oscTimeSinceWrap; // in oversampled steps
    Vec4 oscWrapped;       // wrap flag / mask of the last step
    Vec4i noiseA, noiseB;  // noise generator words per lane
    Vec4 loFiCounter;      // hold counter
    Vec4 heldNoise;
    Vec4 analogDetune;  // +0.01, -0.5, +0.9, -0.8 semitones (initialise)
    float analogAmount; // 0..1
    // outputs of the last step: modulation sources
    Vec4 oscOutSaw, oscOutWave2, oscOutPulse, oscOutNoise, oscOutSum;

    // ---- sync master (scalar) ----
    float syncMasterPitch; // clamped pitchSum
    int32_t syncMasterPitchInt;
    float syncMasterIncrement, syncMasterPhase, syncMasterTimeSinceWrap, syncMasterWrapped;

    // ---- block frame ----
    std::atomic<int32_t> notePending; // any thread sets after a note push; the render clears
    int32_t tailCountdown;
    int32_t tailLength; // 1 + int(0.2 x sampleRate)

    // ---- Filter 1 and 2 (lane 0 = Filter 1, lane 1 = Filter 2) ----
    Vec4 filterCutoffSet, filterCutoff;       // cutoff note (cutoff map)
    Vec4 filterResonanceSet, filterResonance; // 0..1
    Vec4 filterKeyTrackSet, filterKeyTrack;   // -1..1
    Vec4 filterBreathSet, filterBreath;       // filter-index units at full breath
    const float* filterBreathMultiplier[2];   // gate level or an envelope output
    Vec4 filterIndexOffset;                   // 0.598 LPF24, 0.2 otherwise
    Vec4 filterFeedbackLimit;                 // 10 LPF24, 4.268017 otherwise
    Vec4 filterResonanceGain;                 // 3.5 LPF24, 1.4 otherwise
    const float* filterDrive[2];              // -> driveConstant[type]
    Vec4 filterTypeMask;                      // 1 for LPF24, LPF12, BPF12; 0 for HPF12
    const float* filterTap[2];                // -> lane of ladderLpf24/Lpf12/Hpf12/Bpf12
    // ladder state
    Vec4 ladderY[4]; // stage outputs y1..y4
    Vec4 ladderS[4]; // saturated stage outputs s1..s4
    Vec4 ladderPreviousY4;
    Vec4 ladderFeedback;                                     // (y4 + previous y4) / 2
    Vec4 ladderLpf24, ladderLpf12, ladderHpf12, ladderBpf12; // taps

    // sample buffers, one entry per oversampling step
    alignas (16) float bus1[4];
    alignas (16) float bus2[4];
    alignas (16) float filter1Out[4];
    alignas (16) float filter2Out[4];
    alignas (16) float filter1OutDelayed[4];
    alignas (16) float bus2Delayed[4];
    alignas (16) float path1[4];
    alignas (16) float path2[4];
    alignas (16) float silentBuffer[4]; // stays 0
    const float* filter2Input;          // filter1OutDelayed or bus2Delayed
    const float* path2Source;           // silentBuffer or filter2Out
    float path1Weight1;                 // weight of the delayed Filter 1 output
    float path1Weight2;                 // weight of the Filter 2 output

    // decimation biquad (lane 0 path 1, lane 1 path 2; coefficients in all four lanes)
    Vec4 decimB0, decimB1, decimB2, decimA1, decimA2;
    Vec4 decimX1, decimX2, decimY1, decimY2;
    float decimatedPath1, decimatedPath2;

    // ---- Filter 3: 24 all-pass stages ----
    float filter3OnSet, filter3On; // on level, ramp 0.02 s
    float filter3StageCount;       // 2..24 (4 after initialise)
    float filter3FrequencySet, filter3Frequency;
    float filter3ResonanceSet, filter3Resonance;
    float filter3MixSet, filter3Mix;
    alignas (16) float filter3State[28]; // 25 used
    float filter3Output;

    // ---- amplifiers ----
    float ampLevelSet[2], ampLevel[2];
    float ampBreathSet[2], ampBreath[2];
    const float* ampBreathMultiplier[2];

    // ---- equaliser ----
    double eqLowFrequency, eqHighFrequency; // 250 Hz, 5000 Hz
    double eqLowWarp, eqHighWarp;           // setSampleRate
    double eqLowGainDb, eqHighGainDb;       // working values of the conversions
    float eqLowB0, eqLowB1, eqLowA1;
    float eqHighB0, eqHighB1, eqHighA1;
    float eqPreviousInput, eqPreviousHigh, eqPreviousLow;

    // ---- exciter and enhancer ----
    float* exciterBuffer; // 2 x exciterSize floats (signal line, difference line), owned by ZelCore
    int32_t exciterSize;  // 65536
    int32_t exciterWrite;
    float* enhancerBuffer; // 65536 floats, owned by ZelCore
    int32_t enhancerWrite;
    float exciterFrequencySet, exciterFrequency;
    float exciterMixSet, exciterMix;
    float enhancerDelaySet[2], enhancerDelay[2]; // L, R in seconds
    float enhancerMixSet, enhancerMix;

    // ---- DC blocker (lane 0 left, lane 1 right) ----
    Vec4 dcCoefficient; // 1 - 16 / fs in all lanes
    Vec4 dcPreviousInput, dcPreviousOutput;

    // ---- master level ----
    float masterLevelSet, masterLevel; // 0..1, the output is multiplied by level^2

    // ---- vibrato filter coefficients (setSampleRate) ----
    float vibratoA, vibratoB0, vibratoB1, vibratoSmooth;

    // ---- render working state ----
    // (fields the render needs beyond the layout above are appended here)

    // Filter 3's serial stages are run a few at a time inside the next sample's oversampling
    // steps, where they overlap the ladders' dependency chain. Between blocks nothing is pending.
    alignas (16) float filter3Partial[24]; // (a y[j] + y[j-1]) of the old state, per stage j - 1
    float filter3Coefficient;              // a of the pending stages
    int32_t filter3NextStage;              // next stage to run, 1..24; 0: nothing pending
};

static_assert (alignof (DspState) == 16);
