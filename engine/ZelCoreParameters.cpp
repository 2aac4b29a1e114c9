// Parameter intake: every change of one of the 200 parameters is clamped, stored in the program
// and converted into render targets. Conversions never write DspState themselves: they push float
// writes and pointer stores onto the data queue and smoothing ramps onto the event queue, which
// the render applies at the start of its next 64-sample chunk.
#include "engine/ZelCore.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Given explicitly where an on/off row drives a level: the signal fades over 20 ms instead of
// stepping, which would be heard as a click. At 48 kHz that is 960 samples.
constexpr float switchSmoothSeconds = 0.02f; // switch-like levels

// The 0.5 threshold is the one setOscSync, updateLfoFreeRate and updateLfoSyncedRate compare
// stored values against. Change them together, or a queued flag and the choices derived from the
// stored row would disagree.
float onOff (float x) noexcept
{
    return x >= 0.5f ? 1.0f : 0.0f;
}

// Truncates first, then clamps, so 2.9 selects 2 and, with a count of 5, 7 selects 4. The cast is
// only defined for values an int can hold, so x must already have passed clampParameterValue, and
// count must be at least 1.
int choiceOf (float x, int count) noexcept
{
    return std::clamp ((int)x, 0, count - 1);
}

// The scale applies before the offset: {2, -1} takes a 0..1 signal to -1..1, so 0.75 becomes 0.5.
struct ScaleOffset
{
    float scale, offset;
};

// Scale and offset of the 56 modulation sources: a (+) source is the signal unchanged, its (+-)
// twin is made bipolar; oscillator signals are bipolar already, so their (+) rows fold them up.
ScaleOffset modSourceScaling (int row) noexcept
{
    // Folding an oscillator sample up with {0.5, 0.5} takes -1 to 0, 0 to 0.5 and 1 to 1.
    constexpr ScaleOffset unipolar{1.0f, 0.0f}, bipolar{2.0f, -1.0f};
    constexpr ScaleOffset oscUnipolar{0.5f, 0.5f}, oscBipolar{1.0f, 0.0f};
    switch (row)
    {
    case 0:
        return unipolar; // None
    case 3:
        return {1.0f, 0.0f}; // Vibrato (+-): already bipolar
    case 5:
        return {1.0f, 0.0f}; // Pitch Bend (+-): already bipolar
    // 1/128 and 1/64: a pitch of 64 gives 0.5 on the (+) row and 0 on the (+-) row.
    case 7:
        return {0.0078125f, 0.0f}; // Note (+)
    case 8:
        return {0.015625f, -1.0f}; // Note (+-)
    // These rows have no (+-) twin, and they break the even/odd pattern below, so they must be
    // sorted out before the parity test.
    case 4:
    case 6:
    case 11:
        return unipolar;
    default:
        break;
    }
    // Oscillator rows alternate (+) and (+-) from 24 on, so the parity of the distance from 24
    // picks the twin: 24 folds up, 25 passes through.
    if (row >= 24)
        return (row - 24) % 2 == 0 ? oscUnipolar : oscBipolar;
    // Breath 1, 2 and Velocity 9, 10 have their (+-) twin on the even row; EG 12..19 and
    // LFO 20..23 on the odd row.
    const bool plusMinus = row < 12 ? row % 2 == 0 : row % 2 == 1;
    return plusMinus ? bipolar : unipolar;
}

// Scale of the 45 modulation destinations (every offset is 0).
float modDestinationScale (int row) noexcept
{
    if (row == 0)
        return 0.0f;
    // Row 1 is the master pitch; rows 3, 9, 15 and 21 are the first of each oscillator's six rows,
    // which is where modDestinationAccumulator returns a pitch lane. Both functions must keep the
    // same row layout.
    if (row == 1 || (row >= 3 && row <= 26 && (row - 3) % 6 == 0))
        return 24.0f; // pitch: full depth moves two octaves
    if (row == 27 || row == 29)
        return 150.0f; // filter index units
    if (row == 43)
        return 0.05f; // enhancer delay in seconds
    return 1.0f;
}

// Note lengths of the tempo-synced LFO rates, "4/1" .. "1/128" (a quarter note is 48).
constexpr float beatLength[23] = {768, 576, 384, 192, 144, 96, 72,   64, 48, 36, 32, 24,
                                  18,  16,  12,  9,   8,   6,  4.5f, 4,  3,  2,  1};

// Cutoff knob (x 10) to cutoff note; entry 101 repeats 100 for the interpolation at the top.
// Built at compile time, so the audio thread (host automation) never meets a static guard.
constexpr std::array<float, 102> makeCutoffMap()
{
    // The four loops fill entries 0..24, 25..84, 85..90 and 91..100: coarse steps at both ends of
    // the knob and single notes in the middle. Changing one loop's bounds or step shifts every
    // later entry.
    std::array<float, 102> m{};
    size_t i = 0;
    for (int v = -12; v <= 36; v += 2)
        m[i++] = (float)v;
    for (int v = 37; v <= 96; ++v)
        m[i++] = (float)v;
    for (int v = 98; v <= 108; v += 2)
        m[i++] = (float)v;
    for (int v = 112; v <= 148; v += 4)
        m[i++] = (float)v;
    m[101] = 148.0f;
    return m;
}
constexpr std::array<float, 102> cutoffMap = makeCutoffMap();
// Checks one entry in the first segment and the last entries of the second and fourth, so a loop
// edited to a different length stops the build instead of detuning the cutoff.
static_assert (cutoffMap[17] == 22.0f && cutoffMap[84] == 96.0f && cutoffMap[100] == 148.0f);
} // namespace

// ---- helpers -------------------------------------------------------------------------------

void ZelCore::queueSmoothed (float* setTarget, float* current, float value, float seconds) noexcept
{
    // The target and the ramp go to different rings, and either may be refused while the other
    // gets through. convertOrMarkLost therefore watches the whole conversion and has all of it
    // repeated.
    queueValue (setTarget, value);
    queueRamp (value, current, seconds);
}

// Returns an address inside DspState that a slot keeps and reads later, so DspState must stay
// where it is while slots point into it. Both twins of a signal share one address; only
// modSourceScaling tells them apart. The row must be 0..55.
const float* ZelCore::modSourceSignal (int row, bool secondSource) noexcept
{
    DspState& d = *dspState;
    switch (row)
    {
    // None means something different in each position: the first source reads constZero, the
    // second constOne, which is why the caller has to say which one it is setting.
    case 0:
        return secondSource ? &d.constOne : &d.constZero;
    case 1:
    case 2:
        return &d.breathSmoothed;
    case 3:
        return &d.vibratoOutput;
    case 4:
        return &d.vibratoSmoothed;
    case 5:
        return &d.pitchBendSmoothed;
    case 6:
        return &d.glideControllerSmoothed;
    case 7:
    case 8:
        return &d.pitchSum;
    case 9:
    case 10:
        return &d.velocitySmoothed;
    case 11:
        return &d.gateLevel;
    default:
        break;
    }
    // Two rows per lane: rows 14 and 15 both read envelope lane 1.
    if (row >= 12 && row < 20)
        return d.egOutput.lanePtr ((row - 12) / 2);
    if (row >= 20 && row < 24)
        return d.lfoOutput.lanePtr ((row - 20) / 2);
    // Eight rows per oscillator, as four signals with two twins each. Row 47 is 23 past the start,
    // so n = 2 and kind = 7 / 2 = 3: the pulse of the third oscillator. Row 54 gives n = 3 with
    // the same kind and so reads the noise.
    const int n = (row - 24) / 8, kind = ((row - 24) % 8) / 2;
    switch (kind)
    {
    case 0:
        return d.oscOutSum.lanePtr (n);
    case 1:
        return d.oscOutSaw.lanePtr (n);
    case 2:
        return d.oscOutWave2.lanePtr (n);
    default:
        return n == 3 ? d.oscOutNoise.lanePtr (n) : d.oscOutPulse.lanePtr (n);
    }
}

// Never returns null: None and any row without a destination land on the sink, so the pointer
// queued for a slot can be written through without a test.
float* ZelCore::modDestinationAccumulator (int row) noexcept
{
    ModAccumulators& m = dspState->mod;
    if (row >= 3 && row <= 26)
    {
        // Six rows per oscillator: row 16 is 13 past the start, so n = 2 and the remainder 1
        // selects the FM lane. On the fourth oscillator, remainders 4 and 5 move to noise level
        // and Lo-Fi, the same swap setOscPwmLevel and setOscPwmWidth make.
        const int n = (row - 3) / 6;
        switch ((row - 3) % 6)
        {
        case 0:
            return m.oscPitch.lanePtr (n);
        case 1:
            return m.oscFm.lanePtr (n);
        case 2:
            return m.oscSawLevel.lanePtr (n);
        case 3:
            return m.oscTriLevel.lanePtr (n);
        case 4:
            return n == 3 ? m.oscNoiseLevel.lanePtr (3) : m.oscPwmLevel.lanePtr (n);
        default:
            return n == 3 ? m.oscLoFi.lanePtr (3) : m.oscPwmPhase.lanePtr (n);
        }
    }
    switch (row)
    {
    case 1:
        return &m.oscMasterPitch;
    case 2:
        return &m.oscMasterPwmWidth;
    case 27:
        return m.filterFrequency.lanePtr (0);
    case 28:
        return m.filterResonance.lanePtr (0);
    case 29:
        return m.filterFrequency.lanePtr (1);
    case 30:
        return m.filterResonance.lanePtr (1);
    case 31:
        return &m.filter3Frequency;
    case 32:
        return &m.filter3Resonance;
    case 33:
        return &m.filter3Mix;
    case 34:
        return &m.ampMasterLevel;
    case 35:
        return &m.amp1Level;
    case 36:
        return &m.amp2Level;
    case 37:
    case 38:
    case 39:
    case 40:
        return m.egRate.lanePtr (row - 37);
    case 41:
        return &m.exciterFrequency;
    case 42:
        return &m.exciterMix;
    case 43:
        return &m.enhancerDelay;
    case 44:
        return &m.enhancerMix;
    default:
        return &m.sink;
    }
}

// Choices 1..4 map to envelope lanes 0..3, so the caller must limit the choice to five values
// first; a larger one would ask for a lane past the last envelope.
const float* ZelCore::breathMultiplierFor (int choice) noexcept
{
    // "BREATH" scales by the gate level, "BRxEG1".."BRxEG4" by an envelope.
    return choice == 0 ? &dspState->gateLevel : dspState->egOutput.lanePtr (choice - 1);
}

// ---- oscillators ---------------------------------------------------------------------------

void ZelCore::setOscSync (int n, float x) noexcept
{
    DspState& d = *dspState;
    // All four lanes are searched again because one switch can change the source of every higher
    // lane. With OSC 1 off and OSC 2 and 3 synced, OSC 3 skips OSC 2 and follows OSC 1; switching
    // OSC 1 to sync sends all three to the master.
    queueValue (d.oscSyncFlag.lanePtr (n), onOff (x));
    // Each lane syncs to the nearest lower oscillator whose own sync is off, else the master.
    for (int lane = 0; lane < 4; ++lane)
    {
        // Stays -1 when no lower oscillator qualifies, which selects the master; lane 0 has no
        // lower neighbour and so ends here every time.
        int source = -1;
        for (int j = lane - 1; j >= 0; --j)
            if (program.value (param::Osc1Sync + 9 * j) < 0.5f)
            {
                source = j;
                break;
            }
        // The time and wrap pointers must name the same oscillator, so they are queued as a pair
        // from one search result.
        queuePointer (&d.oscSyncSourceTime[lane],
                      source < 0 ? &d.syncMasterTimeSinceWrap : d.oscTimeSinceWrap.lanePtr (source));
        queuePointer (&d.oscSyncSourceWrap[lane],
                      source < 0 ? &d.syncMasterWrapped : d.oscWrapped.lanePtr (source));
    }
}

// Whole steps only, truncated toward zero: 7.9 gives 7 and -7.9 gives -7.
void ZelCore::setOscSemi (int n, float x) noexcept
{
    queueSmoothed (dspState->oscSemiSet.lanePtr (n), dspState->oscSemi.lanePtr (n), std::trunc (x));
}

void ZelCore::setOscTune (int n, float x) noexcept
{
    queueSmoothed (dspState->oscFineSet.lanePtr (n), dspState->oscFine.lanePtr (n), x * 0.01f);
}

void ZelCore::setOscSawLevel (int n, float x) noexcept
{
    queueSmoothed (dspState->oscSawLevelSet.lanePtr (n), dspState->oscSawLevel.lanePtr (n), 0.1f * x);
}

void ZelCore::setOscTriLevel (int n, float x) noexcept
{
    queueSmoothed (dspState->oscWave2LevelSet.lanePtr (n), dspState->oscWave2Level.lanePtr (n), 0.1f * x);
}

void ZelCore::setOscPwmLevel (int n, float x) noexcept
{
    // OSC 4 has a noise level in place of the pulse.
    DspState& d = *dspState;
    // The fourth oscillator has its own fields for noise, so lane 3 of the pulse level gets no
    // write from here.
    if (n == 3)
        queueSmoothed (d.oscNoiseLevelSet.lanePtr (3), d.oscNoiseLevel.lanePtr (3), 0.1f * x);
    else
        queueSmoothed (d.oscPulseLevelSet.lanePtr (n), d.oscPulseLevel.lanePtr (n), 0.1f * x);
}

void ZelCore::setOscPwmWidth (int n, float x) noexcept
{
    // OSC 4 has a Lo-Fi amount in place of the pulse width.
    DspState& d = *dspState;
    if (n == 3)
        queueSmoothed (d.oscLoFiSet.lanePtr (3), d.oscLoFi.lanePtr (3), 0.1f * x);
    else
        queueSmoothed (d.oscPulseWidthSet.lanePtr (n), d.oscPulseWidth.lanePtr (n), 0.1f * x);
}

void ZelCore::setOscOutput1 (int n, float x) noexcept
{
    queueSmoothed (dspState->oscOutput1Set.lanePtr (n), dspState->oscOutput1.lanePtr (n), onOff (x),
                   switchSmoothSeconds);
}

void ZelCore::setOscOutput2 (int n, float x) noexcept
{
    queueSmoothed (dspState->oscOutput2Set.lanePtr (n), dspState->oscOutput2.lanePtr (n), onOff (x),
                   switchSmoothSeconds);
}

void ZelCore::setOscWaveform2 (int n, float x) noexcept
{
    DspState& d = *dspState;
    // The 62 choices are three external inputs followed by waves 1..59: choice 3 is wave 1 and
    // choice 61 is wave 59.
    const int c = choiceOf (x, 62);
    float left = 0.0f, right = 0.0f, waveGain = 1.0f, wave = 1.0f;
    if (c <= 2)
    {
        // external input: "Ext.In L+R", "Ext.In L", "Ext.In R"
        waveGain = 0.0f;
        // The two gains add up to 2 in each external case: 1 and 1 for both channels, 2 and 0 or 0
        // and 2 for a single one.
        left = c == 0 ? 1.0f : c == 1 ? 2.0f : 0.0f;
        right = c == 0 ? 1.0f : c == 2 ? 2.0f : 0.0f;
    }
    else
    {
        wave = (float)(c - 2); // 1 triangle, 2 sine, 3.. the additive waves
    }
    // All four values are pushed for every choice, so moving from an external input to a wave also
    // clears the input gains. For an external input the wave number stays at 1, a valid wave,
    // while its gain is 0.
    queueValue (d.oscExtLeftGain.lanePtr (n), left);
    queueValue (d.oscExtRightGain.lanePtr (n), right);
    queueValue (d.oscWaveGain.lanePtr (n), waveGain);
    queueValue (d.oscWaveNumber.lanePtr (n), wave);
}

// ---- filters -------------------------------------------------------------------------------

void ZelCore::setFilterType (int n, float x) noexcept
{
    DspState& d = *dspState;
    const int type = choiceOf (x, 4); // LPF24, LPF12, HPF12, BPF12
    // The order must match the choice order, since type indexes both this array and driveConstant.
    Vec4* const taps[4] = {&d.ladderLpf24, &d.ladderLpf12, &d.ladderHpf12, &d.ladderBpf12};
    // The tap, the drive and the four values below belong to one filter type and are queued
    // together; a mix from two types would pair one type's output with another's resonance limits.
    queuePointer (&d.filterTap[n], taps[type]->lanePtr (n));
    queuePointer (&d.filterDrive[n], &d.driveConstant[type]);
    const bool lpf24 = type == 0;
    queueValue (d.filterIndexOffset.lanePtr (n), lpf24 ? 0.598f : 0.2f);
    queueValue (d.filterFeedbackLimit.lanePtr (n), lpf24 ? 10.0f : 4.268017f);
    queueValue (d.filterResonanceGain.lanePtr (n), lpf24 ? 3.5f : 1.4f);
    queueValue (d.filterTypeMask.lanePtr (n), type == 2 ? 0.0f : 1.0f);
}

void ZelCore::setFilterCutoff (int n, float x) noexcept
{
    const auto& map = cutoffMap;
    // Knob 5.05 gives pos 50.5, between entries 50 (note 62) and 51 (note 63), so the cutoff is
    // 62.5. Knob 10 gives entry 100, and the read of i + 1 lands on the repeated entry 101.
    const float pos = 10.0f * std::clamp (x, 0.0f, 10.0f);
    const int i = std::min ((int)pos, 100);
    const float note = map[i] + (map[i + 1] - map[i]) * (pos - (float)i);
    queueSmoothed (dspState->filterCutoffSet.lanePtr (n), dspState->filterCutoff.lanePtr (n), note);
}

void ZelCore::setFilterResonance (int n, float x) noexcept
{
    queueSmoothed (dspState->filterResonanceSet.lanePtr (n), dspState->filterResonance.lanePtr (n), 0.1f * x);
}

void ZelCore::setFilterKeyTrack (int n, float x) noexcept
{
    queueSmoothed (dspState->filterKeyTrackSet.lanePtr (n), dspState->filterKeyTrack.lanePtr (n), 0.1f * x);
}

void ZelCore::setFilterBreath (int n, float x) noexcept
{
    // An x of 10 gives 150, the same depth modDestinationScale gives the filter frequency rows 27
    // and 29.
    queueSmoothed (dspState->filterBreathSet.lanePtr (n), dspState->filterBreath.lanePtr (n), 15.0f * x);
}

void ZelCore::setFilterBreathSubMod (int n, float x) noexcept
{
    // Only the pointer changes, with no ramp, so the filter follows the new multiplier as soon as
    // the render applies the write.
    queuePointer (&dspState->filterBreathMultiplier[n], breathMultiplierFor (choiceOf (x, 5)));
}

void ZelCore::setFilterConnection (float x) noexcept
{
    DspState& d = *dspState;
    // Every case writes the same four fields, so nothing of the previous connection remains. An
    // unused second path is pointed at silentBuffer, which keeps the pointer valid to read.
    switch (choiceOf (x, 3))
    {
    // Filter 1 has weight 0 on path 1 because its signal already arrives through Filter 2; adding
    // it again would mix the half-filtered sound back in.
    case 0: // Serial: Filter 2 hears Filter 1 one output sample later
        queuePointer (&d.filter2Input, d.filter1OutDelayed);
        queueValue (&d.path1Weight1, 0.0f);
        queueValue (&d.path1Weight2, 1.0f);
        queuePointer (&d.path2Source, d.silentBuffer);
        break;
    case 1: // Parallel 1: both filters summed on path 1
        queuePointer (&d.filter2Input, d.bus2Delayed);
        queueValue (&d.path1Weight1, 1.0f);
        queueValue (&d.path1Weight2, 1.0f);
        queuePointer (&d.path2Source, d.silentBuffer);
        break;
    default: // Parallel 2: Filter 1 on path 1 (through Filter 3), Filter 2 on path 2
        queuePointer (&d.filter2Input, d.bus2Delayed);
        queueValue (&d.path1Weight1, 1.0f);
        queueValue (&d.path1Weight2, 0.0f);
        queuePointer (&d.path2Source, d.filter2Out);
        break;
    }
}

// ---- amplifiers and envelopes --------------------------------------------------------------

void ZelCore::setAmpLevel (int n, float x) noexcept
{
    queueSmoothed (&dspState->ampLevelSet[n], &dspState->ampLevel[n], 0.1f * x);
}

void ZelCore::setAmpBreath (int n, float x) noexcept
{
    queueSmoothed (&dspState->ampBreathSet[n], &dspState->ampBreath[n], 0.1f * x);
}

void ZelCore::setAmpBreathSubMod (int n, float x) noexcept
{
    queuePointer (&dspState->ampBreathMultiplier[n], breathMultiplierFor (choiceOf (x, 5)));
}

// The first index of egRateSetting follows the envelope state: 0 is the attack that
// restartEnvelopes sets, 3 the release that allNotesOff sets. Rates are written directly, without
// a ramp.
void ZelCore::setEgAttack (int n, float x) noexcept
{
    queueValue (dspState->egRateSetting[0].lanePtr (n), 0.1f * x);
}
void ZelCore::setEgDecay (int n, float x) noexcept
{
    queueValue (dspState->egRateSetting[1].lanePtr (n), 0.1f * x);
}
void ZelCore::setEgRelease (int n, float x) noexcept
{
    queueValue (dspState->egRateSetting[3].lanePtr (n), 0.1f * x);
}

// Sustain is a level, not a rate, so it has its own smoothed field and leaves index 2 of
// egRateSetting alone. The ramp keeps a held note from jumping when the knob moves.
void ZelCore::setEgSustain (int n, float x) noexcept
{
    queueSmoothed (dspState->egSustainSet.lanePtr (n), dspState->egSustain.lanePtr (n), 0.1f * x);
}

// ---- LFOs ----------------------------------------------------------------------------------

void ZelCore::setLfoWaveform (int n, float x) noexcept
{
    DspState& d = *dspState;
    const int w = choiceOf (x, 3); // SAW, TRI, SQU
    // Exactly one weight is 1. All three are pushed, since the previous waveform's weight has to
    // be cleared as well.
    queueValue (d.lfoWeightSaw.lanePtr (n), w == 0 ? 1.0f : 0.0f);
    queueValue (d.lfoWeightTriangle.lanePtr (n), w == 1 ? 1.0f : 0.0f);
    queueValue (d.lfoWeightSquare.lanePtr (n), w == 2 ? 1.0f : 0.0f);
}

void ZelCore::setLfoFreeRate (int n) noexcept
{
    // Reads the stored speed instead of taking an argument, so the sync switch can call it with no
    // speed at hand. A speed of 2.55 gives s = 25.5, halfway between table entries 25 and 26.
    const float s = 10.0f * std::clamp (program.value (param::Lfo1Speed + 4 * n), 0.0f, 10.0f);
    const int i = (int)s;
    // The top entry is returned directly: interpolating at i = 100 would read entry 101.
    const float rate = i >= 100 ? lfoRateTable[100]
                                : lfoRateTable[i] + (lfoRateTable[i + 1] - lfoRateTable[i]) * (s - (float)i);
    queueValue (dspState->lfoIncrement.lanePtr (n), rate);
}

void ZelCore::setLfoSyncedRate (int n) noexcept
{
    const int beat = choiceOf (program.value (param::Lfo1Beat + n), 23);
    // With a quarter note of 48, 0.8 / 48 is 1/60, which turns beats per minute into cycles per
    // second: tempo 120 gives 0.8 * 120 / 48 = 2 cycles per second, then divided down to one
    // sample. The result holds for the present tempo and sample rate, so a change of either needs
    // this to run again.
    queueValue (dspState->lfoIncrement.lanePtr (n),
                (float)(0.8000001 * tempo / beatLength[beat] / sampleRate));
}

// While the LFO is synced, a new speed is only stored; the sync row's own conversion picks it up
// when sync is switched off. Without the test, moving the speed knob would override the synced
// rate.
void ZelCore::updateLfoFreeRate (int n) noexcept
{
    if (program.value (param::Lfo1BpmSync + 4 * n) < 0.5f)
        setLfoFreeRate (n);
}

// The counterpart of updateLfoFreeRate: the two tests are complementary, so just one of the two
// rates can reach lfoIncrement for a given switch state.
void ZelCore::updateLfoSyncedRate (int n) noexcept
{
    if (program.value (param::Lfo1BpmSync + 4 * n) >= 0.5f)
        setLfoSyncedRate (n);
}

// ---- modulation slots ----------------------------------------------------------------------

void ZelCore::setModSource1 (int k, float x) noexcept
{
    ModSlot& slot = dspState->modSlots[k];
    const int row = choiceOf (x, 56);
    const ScaleOffset so = modSourceScaling (row);
    queueValue (&slot.source1Scale, so.scale);
    queueValue (&slot.source1Offset, so.offset);
    queuePointer (&slot.source1, modSourceSignal (row, false));
}

void ZelCore::setModSource2 (int k, float x) noexcept
{
    ModSlot& slot = dspState->modSlots[k];
    const int row = choiceOf (x, 56);
    const ScaleOffset so = modSourceScaling (row);
    queueValue (&slot.source2Scale, so.scale);
    queueValue (&slot.source2Offset, so.offset);
    queuePointer (&slot.source2, modSourceSignal (row, true));
}

void ZelCore::setModDestination (int k, float x) noexcept
{
    ModSlot& slot = dspState->modSlots[k];
    const int row = choiceOf (x, 45);
    // For None the scale is 0 and the pointer is the sink, so the slot contributes nothing audible
    // whatever its sources hold.
    queueValue (&slot.destinationScale, modDestinationScale (row));
    queueValue (&slot.destinationOffset, 0.0f);
    queuePointer (&slot.destination, modDestinationAccumulator (row));
}

void ZelCore::setModDepth (int k, float x) noexcept
{
    queueSmoothed (&dspState->modSlots[k].depthSet, &dspState->modSlots[k].depth, 0.1f * x);
}

// ---- equaliser -----------------------------------------------------------------------------

void ZelCore::setEqLowGain (float x) noexcept
{
    DspState& d = *dspState;
    const double g = std::clamp ((double)x, -18.0, 18.0);
    // The coefficients are computed from the warp value at the time of the call, so it must be set
    // before this runs, and a change to it calls for a new conversion.
    const double w = d.eqLowWarp;
    const double k = std::pow (10.0, g / 20.0);
    double b0, b1, a1;
    // Boost and cut use separate formulas that meet at 0 dB, where both give b0 = 1 and b1 = -a1.
    // A cut mirrors the boost of the same size: b0 at -6 dB is the reciprocal of b0 at +6 dB.
    if (k >= 1.0)
    {
        b0 = (k * w + 1.0) / (w + 1.0);
        b1 = (k * w - 1.0) / (w + 1.0);
        a1 = (1.0 - w) / (w + 1.0);
    }
    else
    {
        const double l = std::pow (10.0, -g / 20.0) * w;
        b0 = (w + 1.0) / (l + 1.0);
        b1 = -(1.0 - w) / (l + 1.0);
        a1 = (1.0 - l) / (l + 1.0);
    }
    // The maths runs in double and is narrowed only here, so rounding enters each coefficient
    // once.
    queueValue (&d.eqLowB0, (float)b0);
    queueValue (&d.eqLowB1, (float)b1);
    queueValue (&d.eqLowA1, (float)a1);
}

void ZelCore::setEqHighGain (float x) noexcept
{
    DspState& d = *dspState;
    const double g = std::clamp ((double)x, -18.0, 18.0);
    const double w = d.eqHighWarp;
    const double k = std::pow (10.0, g / 20.0);
    double b0, b1, a1;
    // Built like the low band, with k * w now entering b1 with the opposite sign. At 0 dB both
    // branches again give b0 = 1 and b1 = -a1, so sweeping the gain through zero leaves no step.
    if (k >= 1.0)
    {
        b0 = (k * w + 1.0) / (w + 1.0);
        b1 = (1.0 - k * w) / (w + 1.0);
        a1 = (w - 1.0) / (w + 1.0);
    }
    else
    {
        const double l = std::pow (10.0, -g / 20.0);
        const double m = l * w + 1.0;
        b0 = (w + 1.0) / m;
        b1 = (1.0 - w) / m;
        a1 = (l * w - 1.0) / m;
    }
    queueValue (&d.eqHighB0, (float)b0);
    queueValue (&d.eqHighB1, (float)b1);
    queueValue (&d.eqHighA1, (float)a1);
}

// ---- intake --------------------------------------------------------------------------------

void ZelCore::setParameter (uint32_t index, float value) noexcept
{
    // An unknown index is dropped before anything is stored, which keeps the access to
    // program.values in range.
    if (index >= (uint32_t)kNumParameters)
        return;
    const int i = (int)index;
    const float x = clampParameterValue (i, value); // NaN gives the row default
    // The store must come before the conversion: setOscSync and the LFO rate setters read the
    // program instead of x, and a row marked as lost is converted again from this value.
    program.values[i].store (x, std::memory_order_relaxed);
    convertOrMarkLost (i, x);
}

void ZelCore::convertOrMarkLost (int i, float x) noexcept
{
    // A full ring refuses part of the conversion: the row is marked and the render converts it
    // again from the program's latest value once it has drained the rings (last value wins).
    const uint32_t refused = refusedPushCount();
    // One conversion may push many entries (setOscSync pushes nine), so the refusal counter is
    // compared across the whole call instead of checking each push. Testing for inequality also
    // holds when the unsigned counter wraps.
    convertParameter (i, x);
    if (refusedPushCount() != refused)
        markParameterLost (i);
}

// Blocks of equal rows are split by division and remainder, single rows by the switch at the end.
// The arithmetic relies on the order of the param constants, so inserting a row inside a block
// would shift all its later rows onto the wrong setters. x must already be clamped.
void ZelCore::convertParameter (int i, float x) noexcept
{
    DspState& d = *dspState;
    using namespace param;

    if (i < 36) // oscillators: 9 rows each (OSC 4: noise level and Lo-Fi in place of the pulse)
    {
        // Row 25 gives n = 2 and remainder 7: output 1 of the third oscillator.
        const int n = i / 9;
        switch (i % 9)
        {
        case 0:
            setOscSync (n, x);
            break;
        case 1:
            setOscSemi (n, x);
            break;
        case 2:
            setOscTune (n, x);
            break;
        case 3:
            setOscSawLevel (n, x);
            break;
        case 4:
            setOscTriLevel (n, x);
            break;
        case 5:
            setOscPwmLevel (n, x);
            break;
        case 6:
            setOscPwmWidth (n, x);
            break;
        case 7:
            setOscOutput1 (n, x);
            break;
        default:
            setOscOutput2 (n, x);
            break;
        }
        return;
    }
    // Has no lower bound of its own: it relies on the oscillator rows having returned above.
    if (i < FilterConnection) // Filter 1 and 2: 5 rows each
    {
        const int n = (i - Filter1Type) / 5;
        switch ((i - Filter1Type) % 5)
        {
        case 0:
            setFilterType (n, x);
            break;
        case 1:
            setFilterCutoff (n, x);
            break;
        case 2:
            setFilterResonance (n, x);
            break;
        case 3:
            setFilterKeyTrack (n, x);
            break;
        default:
            setFilterBreath (n, x);
            break;
        }
        return;
    }
    if (i >= Amp1Level && i < Eg1Attack)
    {
        const int n = (i - Amp1Level) / 2;
        if ((i - Amp1Level) % 2 == 0)
            setAmpLevel (n, x);
        else
            setAmpBreath (n, x);
        return;
    }
    if (i >= Eg1Attack && i < Lfo1Waveform)
    {
        // The seventh row past Eg1Attack gives n = 1 and remainder 2: the sustain of the second
        // envelope.
        const int n = (i - Eg1Attack) / 5;
        switch ((i - Eg1Attack) % 5)
        {
        case 0:
            setEgAttack (n, x);
            break;
        case 1:
            setEgDecay (n, x);
            break;
        case 2:
            setEgSustain (n, x);
            break;
        case 3:
            setEgRelease (n, x);
            break;
        default:
            queueValue (d.egRetrigger.lanePtr (n), onOff (x));
            break;
        }
        return;
    }
    if (i >= Lfo1Waveform && i < Mod1Source1)
    {
        const int n = (i - Lfo1Waveform) / 4;
        switch ((i - Lfo1Waveform) % 4)
        {
        case 0:
            setLfoWaveform (n, x);
            break;
        case 1:
            queueValue (d.lfoKeySync.lanePtr (n), onOff (x));
            break;
        // The switch sets the rate at once from the stored beat or speed. It calls the setters
        // directly, as x already says which of the two applies.
        case 2:
            if (x >= 0.5f)
                setLfoSyncedRate (n);
            else
                setLfoFreeRate (n);
            break;
        default:
            updateLfoFreeRate (n);
            break;
        }
        return;
    }
    if (i >= Mod1Source1 && i < Transpose)
    {
        const int k = (i - Mod1Source1) / 4;
        switch ((i - Mod1Source1) % 4)
        {
        case 0:
            setModSource1 (k, x);
            break;
        case 1:
            setModSource2 (k, x);
            break;
        case 2:
            setModDestination (k, x);
            break;
        default:
            setModDepth (k, x);
            break;
        }
        return;
    }
    // The upper bound keeps the Waveform 3 rows out, so they fall through to the default of the
    // switch below.
    if (i >= Osc1Waveform2 && i < Osc1Waveform3)
        return setOscWaveform2 (i - Osc1Waveform2, x);
    if (i == Lfo1Beat || i == Lfo1Beat + 1)
        return updateLfoSyncedRate (i - Lfo1Beat);
    if (i >= Filter1BreathSubMod && i < Filter1BreathSubMod + 2)
        return setFilterBreathSubMod (i - Filter1BreathSubMod, x);
    if (i >= Amp1BreathSubMod && i < Amp1BreathSubMod + 2)
        return setAmpBreathSubMod (i - Amp1BreathSubMod, x);

    switch (i)
    {
    case FilterConnection:
        setFilterConnection (x);
        break;
    case Filter3Enabled:
        queueSmoothed (&d.filter3OnSet, &d.filter3On, onOff (x), switchSmoothSeconds);
        break;
    // Written without a ramp, since a stage count has no meaningful values between whole numbers.
    case Filter3Stage:
        queueValue (&d.filter3StageCount, std::trunc (x));
        break;
    case Filter3Frequency:
        queueSmoothed (&d.filter3FrequencySet, &d.filter3Frequency, 0.1f * x);
        break;
    case Filter3Resonance:
        queueSmoothed (&d.filter3ResonanceSet, &d.filter3Resonance, 0.1f * x);
        break;
    case Filter3Mix:
        queueSmoothed (&d.filter3MixSet, &d.filter3Mix, 0.1f * x);
        break;
    case Transpose:
        queueValue (&d.transpose, std::trunc (x));
        break;
    case PitchBendRange:
        queueSmoothed (&d.pitchBendRangeSet, &d.pitchBendRange, x);
        break;
    case GlideMidiEnabled:
        queueValue (&d.glideMidiEnabled, onOff (x));
        break;
    case GlideMode:
        queueValue (&d.glideMode, onOff (x));
        break;
    case GlideSpeed:
        queueSmoothed (&d.glideSpeedSet, &d.glideSpeed, 0.1f * x);
        break;
    case GlideMinimumSpeed:
        queueSmoothed (&d.glideMinimumSpeedSet, &d.glideMinimumSpeed, 0.1f * x);
        break;
    case EqLowGain:
        setEqLowGain (x);
        break;
    case EqHighGain:
        setEqHighGain (x);
        break;
    case ExciterFrequency:
        queueSmoothed (&d.exciterFrequencySet, &d.exciterFrequency, 0.1f * x);
        break;
    case ExciterMix:
        queueSmoothed (&d.exciterMixSet, &d.exciterMix, 0.1f * x);
        break;
    // Milliseconds to seconds, the unit modDestinationScale uses for the enhancer delay: 15
    // becomes 0.015.
    case EnhancerDelayL:
        queueSmoothed (&d.enhancerDelaySet[0], &d.enhancerDelay[0], 0.001f * x);
        break;
    case EnhancerDelayR:
        queueSmoothed (&d.enhancerDelaySet[1], &d.enhancerDelay[1], 0.001f * x);
        break;
    case EnhancerMix:
        queueSmoothed (&d.enhancerMixSet, &d.enhancerMix, 0.1f * x);
        break;
    case MasterTune:
        queueValue (&d.masterTune, 0.01f * x);
        break;
    case MasterLevel:
        queueSmoothed (&d.masterLevelSet, &d.masterLevel, 0.1f * x);
        break;
    // The smoothing times in this group take effect with the next ramp that reads them; a ramp
    // already queued keeps the time it was given.
    case GateOpenSmoothTime:
        queueValue (&d.gateOpenTime, 0.001f * x);
        break;
    case GateCloseSmoothTime:
        queueValue (&d.gateCloseTime, 0.001f * x);
        break;
    case PitchBendSmoothTime:
        queueValue (&d.pitchBendTime, 0.001f * x);
        break;
    case BreathSmoothTime:
        // The floor of 0.05 ms applies even when x is 0, and only this time has one. The vibrato
        // ramp uses breathTime too, so it gets the same minimum.
        queueValue (&d.breathTime, std::max (0.001f * x, 0.00005f));
        break;
    case GlideSmoothTime:
        queueValue (&d.glideTime, 0.001f * x);
        break;
    case Analog:
        // The cubic curve gives fine control at the low end: 5 yields 0.125 and 10 yields 1.
        queueValue (&d.analogAmount, x * x * x * 0.001f);
        break;
    default:
        break; // Waveform 3 rows and the placeholders are stored only
    }
}
