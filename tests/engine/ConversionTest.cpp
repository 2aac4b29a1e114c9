// Parameter intake: what setParameter leaves in the render state once the rings are drained and
// the ramps have run; sample-rate set-up and tuning. Nothing here renders.
#include "engine/ZelCore.h"
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Gives each test a fresh engine that has been reset and settled, so the checks start from the
// default program with no ramp under way.
class Conversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<ZelCore>();
        engine->resetAll();
        settle();
    }

    // The render's side, without rendering: apply both rings, run every ramp to its end.
    void settle()
    {
        // The largest possible time limit makes every queued entry due, whatever its sample time.
        // Ramps travel through the event ring and plain values through the data ring, so both must
        // be drained before the ramps are stepped.
        engine->processEvents (std::numeric_limits<uint32_t>::max());
        engine->processDataQueue (std::numeric_limits<uint32_t>::max());
        // 60 ms outlasts the 50 ms smoothing: about 2646 steps at 44.1 kHz against a ramp of 2205.
        const int samples = (int)(0.06 * engine->getSampleRate());
        for (int i = 0; i < samples; ++i)
            engine->stepRamps();
        // Puts each finished ramp exactly on its end value, which adding up float steps may miss
        // slightly; the exact comparisons below depend on it.
        engine->finishRamps();
    }

    // Changes one parameter and waits for its final effect. Tests that look at a ramp half way or
    // queue many changes at once call setParameter directly instead.
    void set (int index, float value)
    {
        engine->setParameter ((uint32_t)index, value);
        settle();
    }

    // Returns the live state, not a copy, so references and field addresses taken from it stay
    // usable across later calls to set.
    DspState& d() { return engine->getDspState(); }

    std::unique_ptr<ZelCore> engine;
};

TEST_F (Conversion, CutoffKnobFollowsTheCutoffMap)
{
    struct Case
    {
        float knob, note;
    };
    // The map is not one straight line: 1.7 to 1.75 climbs at 20 notes per knob unit, 2.5 to 8.4
    // averages 10, and 9 to 10 climbs 40. The knob value 99 is clamped to 10 and so gives the same
    // 148.
    const Case cases[] = {{1.7f, 22.0f}, {1.75f, 23.0f}, {0.0f, -12.0f},  {2.5f, 37.0f},
                          {8.4f, 96.0f}, {9.0f, 108.0f}, {10.0f, 148.0f}, {99.0f, 148.0f}};
    for (const Case& c : cases)
    {
        set (param::Filter1Frequency, c.knob);
        // The filters' rows lie five apart, so this is the same knob of filter 2, checked at index
        // 1.
        set (param::Filter1Frequency + 5, c.knob);
        EXPECT_FLOAT_EQ (d().filterCutoff[0], c.note) << c.knob;
        // filterCutoffSet holds the target and filterCutoff the smoothed value; once settled, both
        // must agree.
        EXPECT_FLOAT_EQ (d().filterCutoffSet[0], c.note) << c.knob;
        EXPECT_FLOAT_EQ (d().filterCutoff[1], c.note) << c.knob;
    }
}

TEST_F (Conversion, SmoothedValuesRampOverFiftyMilliseconds)
{
    set (param::MasterLevel, 10.0f);
    // Bypasses set so that the ramp from 1 to 0 is started but not yet run.
    engine->setParameter (param::MasterLevel, 0.0f);
    engine->processEvents (UINT32_MAX);
    engine->processDataQueue (UINT32_MAX);
    // The target arrives as soon as the data ring is drained, before the first ramp step.
    EXPECT_EQ (d().masterLevelSet, 0.0f);
    // 25 ms is 1102 whole steps at 44.1 kHz, just short of half the ramp, hence the tolerance on
    // 0.5.
    const int half = (int)(0.025 * engine->getSampleRate());
    for (int i = 0; i < half; ++i)
        engine->stepRamps();
    EXPECT_NEAR (d().masterLevel, 0.5f, 0.01f);
    // Two extra steps make up for the truncation above: 1102 + 1104 = 2206 steps, one more than
    // the 2205 of the ramp.
    for (int i = 0; i < half + 2; ++i)
        engine->stepRamps();
    engine->finishRamps();
    EXPECT_EQ (d().masterLevel, 0.0f);
}

TEST_F (Conversion, LfoRatesFollowSpeedOrBeat)
{
    const double fs = engine->getSampleRate();
    // Kept for the end of the test, where it shows that none of the LFO 1 changes spilled over
    // into LFO 2.
    const float lfo2 = d().lfoIncrement[1];
    // At 120 BPM, "1/4" is two cycles per second.
    set (param::Lfo1Beat, 8.0f);
    set (param::Lfo1BpmSync, 1.0f);
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 2.0, 1e-4);
    // A whole note is four beats of 0.5 s, so one cycle takes 2 s. Multiplying the increment by
    // the sample rate turns cycles per sample into Hz.
    set (param::Lfo1Beat, 3.0f); // "1/1"
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 0.5, 1e-4);

    // Speed changes while synced leave the synced rate; switching sync off applies the speed.
    set (param::Lfo1Speed, 5.0f);
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 0.5, 1e-4);
    // The speed set while synced was stored, so it takes effect now without being sent again: knob
    // 5 reads table entry 50.
    set (param::Lfo1BpmSync, 0.0f);
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 0.01 * 50 * 50, 1e-3); // 25 Hz
    set (param::Lfo1Beat, 0.0f);                                  // a beat change now leaves the free rate
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 25.0, 1e-3);
    set (param::Lfo1Speed, 10.0f); // top of the table: entry 100 (= entry 99)
    // The repeated last entry gives 98.01 Hz here, not the 100 Hz that the square law would reach
    // at 100.
    EXPECT_NEAR (d().lfoIncrement[0] * fs, 0.01 * 99 * 99, 1e-2);
    EXPECT_EQ (d().lfoIncrement[1], lfo2) << "LFO 2 untouched";
    // Guards the comparison above, which two zero increments would also pass.
    EXPECT_GT (lfo2, 0.0f);
}

TEST_F (Conversion, ModulationSlotRouting)
{
    ModSlot& slot = d().modSlots[1];
    // Each slot has four rows: source 1, source 2, destination and depth. Adding 4 therefore
    // reaches the second slot, modSlots[1].
    const int base = param::Mod1Source1 + 4;
    // "None" as source 1 contributes nothing; "None" as source 2 multiplies by 1.
    set (base + 0, 0.0f);
    set (base + 1, 0.0f);
    // A source is read as signal * scale + offset. "None" still needs a readable signal, because
    // the pointer is followed even when the result is a constant.
    EXPECT_EQ (*slot.source1 * slot.source1Scale + slot.source1Offset, 0.0f);
    EXPECT_EQ (*slot.source2 * slot.source2Scale + slot.source2Offset, 1.0f);

    // "Note (+)" as source 2 reads the pitch sum exactly as source 1 does.
    set (base + 0, 7.0f);
    set (base + 1, 7.0f);
    EXPECT_EQ (slot.source1, &d().pitchSum);
    EXPECT_EQ (slot.source2, &d().pitchSum);
    // 1/128, so a pitch sum of 64 reads as 0.5.
    EXPECT_EQ (slot.source2Scale, 0.0078125f);

    struct SourceCase
    {
        int row;
        const float* signal;
        float scale, offset;
    };
    // The scale and offset pairs convert ranges: 2 and -1 stretch 0..1 to -1..1, while 0.5 and 0.5
    // squeeze -1..1 into 0..1. Row 8 divides the pitch by 64 and subtracts 1, so a pitch sum of 64
    // gives 0 and 128 gives 1.
    const SourceCase sources[] = {
        {1, &d().breathSmoothed, 1, 0},
        {2, &d().breathSmoothed, 2, -1},
        {3, &d().vibratoOutput, 1, 0},
        {5, &d().pitchBendSmoothed, 1, 0},
        {8, &d().pitchSum, 0.015625f, -1},
        {10, &d().velocitySmoothed, 2, -1},
        {11, &d().gateLevel, 1, 0},
        {15, d().egOutput.lanePtr (1), 2, -1},
        {22, d().lfoOutput.lanePtr (1), 1, 0},
        {24, d().oscOutSum.lanePtr (0), 0.5f, 0.5f},
        {27, d().oscOutSaw.lanePtr (0), 1, 0},
        {44, d().oscOutWave2.lanePtr (2), 0.5f, 0.5f},
        {47, d().oscOutPulse.lanePtr (2), 1, 0},
        {54, d().oscOutNoise.lanePtr (3), 0.5f, 0.5f},
    };
    for (const SourceCase& c : sources)
    {
        set (base, (float)c.row);
        EXPECT_EQ (slot.source1, c.signal) << c.row;
        EXPECT_EQ (slot.source1Scale, c.scale) << c.row;
        EXPECT_EQ (slot.source1Offset, c.offset) << c.row;
    }

    struct DestinationCase
    {
        int row;
        const float* accumulator;
        float scale;
    };
    // The destinations are compared by address, so this has to be a reference to the engine's own
    // accumulators.
    ModAccumulators& m = d().mod;
    // Each row pairs an accumulator with the span of a full modulation in that target's unit. Row
    // 0 points at a sink with scale 0, so an unused slot still has a valid place to write.
    const DestinationCase destinations[] = {
        {0, &m.sink, 0},
        {1, &m.oscMasterPitch, 24},
        {9, m.oscPitch.lanePtr (1), 24},
        {10, m.oscFm.lanePtr (1), 1},
        {25, m.oscNoiseLevel.lanePtr (3), 1},
        {26, m.oscLoFi.lanePtr (3), 1},
        {20, m.oscPwmPhase.lanePtr (2), 1},
        {29, m.filterFrequency.lanePtr (1), 150},
        {30, m.filterResonance.lanePtr (1), 1},
        {39, m.egRate.lanePtr (2), 1},
        {43, &m.enhancerDelay, 0.05f},
        {44, &m.enhancerMix, 1},
    };
    for (const DestinationCase& c : destinations)
    {
        set (base + 2, (float)c.row);
        EXPECT_EQ (slot.destination, c.accumulator) << c.row;
        EXPECT_EQ (slot.destinationScale, c.scale) << c.row;
        EXPECT_EQ (slot.destinationOffset, 0.0f) << c.row;
    }
    // The depth row is divided by ten, so -10 becomes full negative depth.
    set (base + 3, -10.0f);
    EXPECT_EQ (slot.depth, -1.0f);
}

TEST_F (Conversion, RoutingPointersOfOscillatorsAndFilters)
{
    // OSC 2 synced, OSC 1 free: OSC 2 follows OSC 1; with OSC 1 synced too, both follow the master.
    set (param::Osc1Sync + 9, 1.0f);
    // The oscillators' rows lie nine apart, so Osc1Sync + 9 belongs to OSC 2. The state arrays
    // count from zero: index 1 is OSC 2 and lane 0 is OSC 1.
    EXPECT_EQ (d().oscSyncSourceTime[1], d().oscTimeSinceWrap.lanePtr (0));
    EXPECT_EQ (d().oscSyncFlag[1], 1.0f);
    set (param::Osc1Sync, 1.0f);
    EXPECT_EQ (d().oscSyncSourceTime[1], &d().syncMasterTimeSinceWrap);
    EXPECT_EQ (d().oscSyncSourceWrap[2], &d().syncMasterWrapped);
    // OSC 4 still follows OSC 3, whatever the first two do.
    EXPECT_EQ (d().oscSyncSourceTime[3], d().oscTimeSinceWrap.lanePtr (2));

    set (param::Filter1Type + 5, 2.0f); // Filter 2: HPF12
    // A filter type is chosen by pointing the tap at one of the ladder's outputs; the mask,
    // feedback limit, index offset and drive have to change along with it.
    EXPECT_EQ (d().filterTap[1], d().ladderHpf12.lanePtr (1));
    EXPECT_EQ (d().filterTypeMask[1], 0.0f);
    EXPECT_FLOAT_EQ (d().filterFeedbackLimit[1], 4.268017f);
    set (param::Filter1Type, 0.0f); // Filter 1: LPF24
    EXPECT_EQ (d().filterTap[0], d().ladderLpf24.lanePtr (0));
    EXPECT_FLOAT_EQ (d().filterIndexOffset[0], 0.598f);
    EXPECT_EQ (*d().filterDrive[0], 6.1905f);

    set (param::FilterConnection, 2.0f); // Parallel 2
    // In this mode filter 2 takes the second bus and feeds path 2 itself, and path 1 takes nothing
    // from its second weight.
    EXPECT_EQ (d().filter2Input, d().bus2Delayed);
    EXPECT_EQ (d().path2Source, d().filter2Out);
    EXPECT_EQ (d().path1Weight1, 1.0f);
    EXPECT_EQ (d().path1Weight2, 0.0f);
    set (param::FilterConnection, 0.0f); // Serial
    // In series filter 2 is fed from filter 1 instead, and path 2 reads a silent buffer so that
    // its pointer stays valid.
    EXPECT_EQ (d().filter2Input, d().filter1OutDelayed);
    EXPECT_EQ (d().path2Source, d().silentBuffer);

    set (param::Amp1BreathSubMod + 1, 3.0f); // "BRxEG3"
    // Choice 3 selects the third envelope, which is lane 2.
    EXPECT_EQ (d().ampBreathMultiplier[1], d().egOutput.lanePtr (2));
    set (param::Filter1BreathSubMod, 0.0f); // "BREATH": the gate
    EXPECT_EQ (d().filterBreathMultiplier[0], &d().gateLevel);

    set (param::Osc1Waveform2 + 2, 1.0f); // "Ext.In L"
    // An external input and the wave exclude each other: choosing one must also zero the gains of
    // the other, or both would sound. The steps below check the way back as well.
    EXPECT_EQ (d().oscExtLeftGain[2], 2.0f);
    EXPECT_EQ (d().oscExtRightGain[2], 0.0f);
    EXPECT_EQ (d().oscWaveGain[2], 0.0f);
    set (param::Osc1Waveform2 + 2, 5.0f); // "ASax": the first additive wave
    // Wave numbers are not the list positions: entry 5 of the list is wave 3.
    EXPECT_EQ (d().oscWaveNumber[2], 3.0f);
    EXPECT_EQ (d().oscWaveGain[2], 1.0f);
    EXPECT_EQ (d().oscExtLeftGain[2], 0.0f);
}

TEST_F (Conversion, ScaledValuesTable)
{
    struct Case
    {
        int index;
        float value;
        const float* field;
        float expected;
    };
    // Typical conversions, one per row kind. Whole-number rows drop the fraction towards zero, so
    // -11.7 gives -11 and 17.9 gives 17, while the switch at 0.7 turns on. Analog is cubed: 5
    // becomes 0.5 * 0.5 * 0.5 = 0.125. Filter breath is multiplied by 15, so -5 gives -75. A
    // breath smoothing time of 0 becomes 0.00005 rather than zero.
    const Case cases[] = {
        {param::Osc1Sync + 1, -11.7f, d().oscSemi.lanePtr (0), -11.0f},
        {param::Osc1Sync + 9 + 2, 25.0f, d().oscFine.lanePtr (1), 0.25f},
        {param::Osc4NoiseLevel, 7.0f, d().oscNoiseLevel.lanePtr (3), 0.7f},
        {param::Osc4NoiseLoFi, 3.0f, d().oscLoFi.lanePtr (3), 0.3f},
        {param::Osc1Sync + 18 + 7, 0.7f, d().oscOutput1.lanePtr (2), 1.0f},
        {param::Filter1Frequency + 3, -5.0f, d().filterBreath.lanePtr (0), -75.0f},
        {param::Filter3Stage, 17.9f, &d().filter3StageCount, 17.0f},
        {param::Eg1Attack + 10, 4.0f, d().egRateSetting[0].lanePtr (2), 0.4f},
        {param::Eg1Attack + 3, 7.0f, d().egRateSetting[3].lanePtr (0), 0.7f},
        {param::Eg1Attack + 2, 6.0f, d().egSustain.lanePtr (0), 0.6f},
        {param::EnhancerDelayR, 30.0f, &d().enhancerDelay[1], 0.03f},
        {param::BreathSmoothTime, 0.0f, &d().breathTime, 0.00005f},
        {param::GlideSmoothTime, 40.0f, &d().glideTime, 0.04f},
        {param::Analog, 10.0f, &d().analogAmount, 1.0f},
        {param::Analog, 5.0f, &d().analogAmount, 0.125f},
        {param::MasterTune, -50.0f, &d().masterTune, -0.5f},
        {param::Transpose, 30.0f, &d().transpose, 24.0f}, // clamped to the row
        {param::PitchBendRange, 12.0f, &d().pitchBendRange, 12.0f},
        {param::GlideMode, 1.0f, &d().glideMode, 1.0f},
        {param::Lfo1Waveform + 4, 2.0f, d().lfoWeightSquare.lanePtr (1), 1.0f},
    };
    // The cases share one engine and their settings pile up, so each checks just the field its own
    // row feeds.
    for (const Case& c : cases)
    {
        set (c.index, c.value);
        EXPECT_FLOAT_EQ (*c.field, c.expected) << getParameterInfo (c.index)->id << " = " << c.value;
    }
}

// Gain of y = b0 x + b1 x1 + a1 y1 at normalised angular frequency w.
double shelfGainDb (float b0, float b1, float a1, double w)
{
    // One sample of delay as a complex number. At w = 0 it is 1 and the gain is (b0 + b1) / (1 -
    // a1); at pi it is -1 and the gain is (b0 - b1) / (1 + a1). The feedback term is subtracted
    // because the recurrence adds it.
    const std::complex<double> z1 = std::polar (1.0, -w);
    return 20.0 * std::log10 (std::abs (((double)b0 + (double)b1 * z1) / (1.0 - (double)a1 * z1)));
}

TEST_F (Conversion, EqualiserShelvesReachTheirGainsAtTheEnds)
{
    for (double rate : {44100.0, 96000.0})
    {
        engine->setSampleRate (rate);
        // Follows the rate change so that the coefficients are checked at the new rate.
        engine->reset();
        for (float g : {-18.0f, -6.0f, 0.0f, 6.0f, 18.0f})
        {
            set (param::EqLowGain, g);
            set (param::EqHighGain, g);
            // The low shelf must have its full gain at DC and none at half the sample rate; the
            // high shelf is the mirror image. A gain of 0 dB must leave both ends flat.
            EXPECT_NEAR (shelfGainDb (d().eqLowB0, d().eqLowB1, d().eqLowA1, 0.0), g, 1e-3) << rate;
            EXPECT_NEAR (shelfGainDb (d().eqLowB0, d().eqLowB1, d().eqLowA1, pi), 0.0, 1e-3) << rate;
            EXPECT_NEAR (shelfGainDb (d().eqHighB0, d().eqHighB1, d().eqHighA1, pi), g, 1e-3) << rate;
            EXPECT_NEAR (shelfGainDb (d().eqHighB0, d().eqHighB1, d().eqHighA1, 0.0), 0.0, 1e-3) << rate;
        }
    }
}

TEST_F (Conversion, StoredOnlyRowsAndOutOfRangeIndicesChangeNothing)
{
    std::vector<unsigned char> before (sizeof (DspState));
    // A byte copy of the whole state catches a change in any field, pointers included, without
    // naming them.
    std::memcpy (before.data(), &d(), sizeof (DspState));
    std::vector<int> rows = {134, 135, 136, 137, 140};
    for (int i = 152; i < 200; ++i)
        rows.push_back (i);
    for (int i : rows)
        engine->setParameter ((uint32_t)i, 7.0f);
    // 200 is one past the last row, and 0xffffffff is what -1 becomes as an unsigned index.
    engine->setParameter (200, 5.0f);
    engine->setParameter (0xffffffffu, 5.0f);
    // One settle for all the changes, so anything wrongly queued would show in the comparison.
    settle();
    EXPECT_EQ (std::memcmp (before.data(), &d(), sizeof (DspState)), 0);
    // The values are still stored for reading back, clamped to their rows: rows 134 to 137 end at
    // 1, the others keep 7.
    for (int i : rows)
        EXPECT_EQ (engine->getParameter (i), i >= 134 && i <= 137 ? 1.0f : 7.0f) << i;
    EXPECT_EQ (engine->getParameter (200), 0.0f);
    EXPECT_EQ (engine->getParameter (-1), 0.0f);
}

TEST_F (Conversion, NonFiniteValuesNeverReachTheRenderState)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    set (param::Filter1Frequency, nan);
    // The row reads back 1.7, which the cutoff map turns into the 22 expected below.
    EXPECT_EQ (engine->getParameter (param::Filter1Frequency), 1.7f);
    EXPECT_FLOAT_EQ (d().filterCutoff[0], 22.0f);
    set (param::Osc1Sync + 2, std::numeric_limits<float>::infinity());
    // Infinity ends up as a finite 50 instead of being passed on.
    EXPECT_EQ (engine->getParameter (param::Osc1Sync + 2), 50.0f);
    // Sends NaN to the odd rows and negative infinity to the even ones, all before a single
    // settle.
    for (int i = 0; i < 200; ++i)
        engine->setParameter ((uint32_t)i, (i % 2) ? nan : -std::numeric_limits<float>::infinity());
    settle();
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE (std::isfinite (engine->getParameter (i))) << i;
    EXPECT_TRUE (std::isfinite (d().filterCutoff[0]) && std::isfinite (d().lfoIncrement[0]) &&
                 std::isfinite (d().eqLowB0) && std::isfinite (d().masterLevel) &&
                 std::isfinite (d().oscSemi[0]));
}

TEST (SampleRate, OversamplingAndRateCoefficients)
{
    struct Case
    {
        double rate;
        int oversampling;
    };
    // The pairs 48000 and 50000, and 96000 and 100000, straddle the points where the factor drops.
    // The internal rate stays between 100 and 192 kHz in all of them.
    const Case cases[] = {{44100, 4}, {48000, 4},  {50000, 2},  {88200, 2},
                          {96000, 2}, {100000, 1}, {176400, 1}, {192000, 1}};
    auto engine = std::make_unique<ZelCore>();
    engine->resetAll();
    for (const Case& c : cases)
    {
        engine->setSampleRate (c.rate);
        engine->reset();
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (engine->getOversampling(), c.oversampling);
        const DspState& d = engine->getDspState();
        // 0.2 s plus one sample: 8821 at 44.1 kHz.
        EXPECT_EQ (d.tailLength, 1 + (int)(0.2 * c.rate));

        // The decimation low-pass: unity at DC, 0 dB (Q of 1) at 20 kHz of the internal rate,
        // well down an octave above.
        const double internal = c.rate * c.oversampling;
        auto gainDb = [&] (double hz)
        {
            const std::complex<double> z1 = std::polar (1.0, -2 * pi * hz / internal);
            const std::complex<double> num =
                (double)d.decimB0[0] + (double)d.decimB1[0] * z1 + (double)d.decimB2[0] * z1 * z1;
            // The feedback terms are added here, unlike in shelfGainDb, because these coefficients
            // carry the opposite sign.
            const std::complex<double> den = 1.0 + (double)d.decimA1[0] * z1 + (double)d.decimA2[0] * z1 * z1;
            return 20 * std::log10 (std::abs (num / den));
        };
        EXPECT_NEAR (gainDb (10.0), 0.0, 1e-3);
        EXPECT_NEAR (gainDb (20000.0), 0.0, 0.05);
        // 40 kHz can be measured only below half the internal rate.
        if (internal > 80000.0)
        {
            EXPECT_LT (gainDb (40000.0), -9.0);
        }

        // Cutoff warp saturates at fs/2 - 1 and never exceeds 1; entry 173 repeats 172.
        const EngineTables& t = engine->getEngineTables();
        for (int i = 0; i < 174; ++i)
            ASSERT_LE (t.cutoffWarp[i], 1.0f);
        EXPECT_EQ (t.cutoffWarp[173], t.cutoffWarp[172]);
        EXPECT_EQ (t.ladderGain[173], t.ladderGain[172]);
        // The cutoff limit as a fraction of half the internal rate: at 44.1 kHz, 2 * 22049 /
        // 176400 is about 0.25.
        const float nyquistWarp = (float)std::min (2.0 * (c.rate / 2 - 1) / internal, 1.0);
        const float* cutoffHz = engine_tables::cutoffFrequency();
        // Entries above the limit must equal it exactly; the rest are proportional to frequency.
        // At 44.1 kHz the top entry of 42192 Hz is cut off, at 96 kHz it is not.
        for (int i = 0; i < 173; ++i)
            if (cutoffHz[i] > c.rate / 2 - 1)
                ASSERT_EQ (t.cutoffWarp[i], nyquistWarp) << i;
            else
                ASSERT_NEAR (t.cutoffWarp[i], 2 * cutoffHz[i] / internal, 1e-6) << i;
        // Note increments count per output sample, not per oversampled one.
        EXPECT_FLOAT_EQ ((float)(t.noteIncrement[69] * c.rate), 440.0f);
        EXPECT_EQ (t.lfoRate[100], t.lfoRate[99]);
        EXPECT_EQ (t.glideRate[0], 1.0f);
        // Stage times of the envelopes: Attack 0 about 2.8 ms, Decay 10 about 7.2 s.
        EXPECT_NEAR (1.0 / (t.attackRate[0] * c.rate), 1.0 / 355.6, 1e-5);
        // The inverse of a per-sample rate is a number of samples; dividing by the sample rate
        // gives seconds.
        EXPECT_NEAR (1.0 / (t.decayRate[100] * c.rate), 7.19, 0.02);
    }
    // A rate that is not a rate leaves the set-up as it was.
    engine->setSampleRate (0.0);
    engine->setSampleRate (std::nan (""));
    // 192000 is the rate of the last case above.
    EXPECT_EQ (engine->getSampleRate(), 192000.0);
}

TEST (SampleRate, TablesHoldValidValuesFromConstruction)
{
    auto fresh = std::make_unique<ZelCore>();
    auto prepared = std::make_unique<ZelCore>();
    prepared->setSampleRate (44100.0);
    // Equal bytes show that an engine that was given no rate already holds the 44.1 kHz tables.
    EXPECT_EQ (std::memcmp (&fresh->getEngineTables(), &prepared->getEngineTables(), sizeof (EngineTables)),
               0);
    EXPECT_EQ (fresh->getOversampling(), 4);
    fresh->resetAll();
    EXPECT_EQ (fresh->getDspState().tailLength, 8821);

    EXPECT_FLOAT_EQ (engine_tables::noteFrequency()[0], 8.175799f);
    EXPECT_FLOAT_EQ (engine_tables::noteFrequency()[69], 440.0f);
    EXPECT_FLOAT_EQ (engine_tables::noteFrequency()[191], 505736.5f);
    EXPECT_FLOAT_EQ (engine_tables::cutoffFrequency()[0], 2.0439498f);
    // The cutoff table starts two octaves below the note table: its entry 24 equals note 0, and
    // its entry 172 is note 148, the top of the cutoff knob.
    EXPECT_FLOAT_EQ (engine_tables::cutoffFrequency()[24], 8.175799f);
    EXPECT_FLOAT_EQ (engine_tables::cutoffFrequency()[172], 42192.33f);
    // The fine table divides a semitone into 128 steps, so entry 1 is 2 to the power 1/1536.
    EXPECT_FLOAT_EQ (engine_tables::finePitch()[1], 1.0004513f);
    EXPECT_FLOAT_EQ (engine_tables::finePitch()[127], 1.0589851f);
}

TEST (SampleRate, MasterTuneIsClampedAndNotANumberGives435)
{
    struct Case
    {
        double hz, a4, semitones;
    };
    // The limits are 435 and 445 Hz, and the offset is 12 * log2 (a4 / 440), so 435 gives
    // -0.19786. NaN comes right after 440 on purpose in the order: an engine that merely kept its
    // old value would report 440 and fail.
    const Case cases[] = {{430, 435, -0.19786},     {450, 445, 0.19562},
                          {440, 440, 0.0},          {std::nan (""), 435, -0.19786},
                          {INFINITY, 445, 0.19562}, {-INFINITY, 435, -0.19786}};
    ZelCore engine;
    for (const Case& c : cases)
    {
        engine.setMasterTuneHz (c.hz);
        EXPECT_EQ (engine.getMasterTuneHz(), c.a4) << c.hz;
        EXPECT_NEAR (engine.getMasterTuneSemitones(), c.semitones, 1e-5) << c.hz;
    }
}
} // namespace
