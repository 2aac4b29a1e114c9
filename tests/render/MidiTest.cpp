// Note logic, controller roles and glide, driven through the engine's MIDI entry point and the
// render, observed in the render state and the signal.
#include "RenderFixture.h"

#include <string>

using namespace rendertest;

static ::testing::Environment* const bankEnvironment = ::testing::AddGlobalTestEnvironment (new BankKeeper);

namespace
{
struct Step
{
    int status, data1, data2;
};

struct Scenario
{
    const char* name;
    bool retriggerEg2;       // EG 2 Retrigger on, the others off
    std::vector<Step> steps; // each step is followed by one 64-sample block
    int heldCount;
    int currentNote;
    float gateSet;
    int eg1State, eg2State; // envelope states after the last step (0 attack .. 4 idle)
    bool eg2RestartedByLastStep;
};

void PrintTo (const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

class MidiNoteLogic : public ::testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P (MidiNoteLogic, Scenario)
{
    const Scenario& s = GetParam();
    auto e = makeEngine (44100.0);
    for (int n = 0; n < 4; ++n)
    {
        e->setParameter (egParam (n, 0), 3.0f); // attack long enough to tell a restart
        e->setParameter (egParam (n, 4), (n == 1 && s.retriggerEg2) ? 1.0f : 0.0f);
    }
    e->processMidiMessage (0xb0, 2, 127, 0);
    const DspState& d = e->getDspState();
    float progressAfterFirstStep = -1.0f;
    for (const Step& st : s.steps)
    {
        e->processMidiMessage (st.status, st.data1, st.data2, 0);
        render (*e, 64, 64);
        if (progressAfterFirstStep < 0.0f)
            progressAfterFirstStep = d.egProgress[1];
    }
    EXPECT_EQ (d.heldCount, s.heldCount);
    EXPECT_EQ (d.currentNote, s.currentNote);
    EXPECT_EQ (d.gateSet, s.gateSet);
    EXPECT_EQ (d.egState[0], s.eg1State);
    EXPECT_EQ (d.egState[1], s.eg2State);
    if (s.eg2RestartedByLastStep)
    {
        // Restarted by the last step: its attack has run for one block only.
        EXPECT_FLOAT_EQ (d.egProgress[1], progressAfterFirstStep) << "EG 2 restarted its attack";
    }
    else if (s.eg2State == 0 && s.steps.size() > 1)
    {
        EXPECT_LT (d.egProgress[1], progressAfterFirstStep) << "EG 2 went on (legato)";
    }
    EXPECT_EQ (d.glideTarget, static_cast<float> (s.currentNote));
}

INSTANTIATE_TEST_SUITE_P (
    MidiTable, MidiNoteLogic,
    ::testing::Values (
        Scenario{"first_note", false, {{0x90, 60, 100}}, 1, 60, 1.0f, 0, 0, false},
        Scenario{
            "legato_keeps_envelopes", false, {{0x90, 60, 100}, {0x90, 64, 100}}, 1, 64, 1.0f, 0, 0, false},
        Scenario{"retrigger_restarts_eg2", true, {{0x90, 60, 100}, {0x90, 64, 100}}, 1, 64, 1.0f, 0, 0, true},
        Scenario{"release_newest_releases_voice",
                 false,
                 {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 64, 0}},
                 0,
                 64,
                 0.0f,
                 3,
                 3,
                 false},
        Scenario{"release_older_keeps_note",
                 true,
                 {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}},
                 1,
                 64,
                 1.0f,
                 0,
                 0,
                 true},
        Scenario{
            "velocity_zero_is_note_off", false, {{0x90, 60, 100}, {0x90, 60, 0}}, 0, 60, 0.0f, 3, 3, false}),
    [] (const ::testing::TestParamInfo<Scenario>& info) { return std::string (info.param.name); });

TEST (MidiNoteLogicEdges, AllNotesOffAndOutOfRangeNotes)
{
    auto e = makeEngine (44100.0);
    const DspState& d = e->getDspState();
    e->queueNoteOn (0, 60, 100, 0);
    render (*e, 64, 64);
    e->queueNoteOn (0, 128, 100, 0); // note 128: all notes off
    render (*e, 64, 64);
    EXPECT_EQ (d.heldCount, 0);
    EXPECT_EQ (d.egState[0], 3);

    // Producers outside the MIDI decoder may hand any number; the key table is never left.
    for (const int note : {129, 200, 100000, -1, -100000})
    {
        e->queueNoteOn (0, note, 100, 0);
        e->queueNoteOff (0, note, 0);
    }
    render (*e, 64, 64);
    EXPECT_EQ (d.heldCount, 0);
    int sum = 0;
    for (int k = 0; k < 128; ++k)
        sum += d.keyTable[k];
    EXPECT_EQ (sum, 0);
}

TEST (MidiControllers, BreathIsFourteenBitWithItsLsbController)
{
    auto e = makeEngine (44100.0);
    const DspState& d = e->getDspState();
    e->processMidiMessage (0xb0, 34, 127, 0);
    e->processMidiMessage (0xb0, 2, 127, 0);
    render (*e, 64, 64);
    EXPECT_FLOAT_EQ (d.breathRaw, 1.0f);
    EXPECT_EQ (e->getBreathLsb(), 127);

    auto f = makeEngine (44100.0);
    f->processMidiMessage (0xb0, 2, 64, 0);
    render (*f, 64, 64);
    EXPECT_FLOAT_EQ (f->getDspState().breathRaw, 8192.0f / 16383.0f);
    render (*f, 4096);
    EXPECT_NEAR (f->getDspState().breathSmoothed, 8192.0f / 16383.0f, 1e-5f) << "the smoothed breath follows";
}

TEST (MidiControllers, OneControllerNumberServesTwoRoles)
{
    auto e = makeEngine (44100.0);
    e->setBreathCC (1); // the vibrato controller as well
    e->processMidiMessage (0xb0, 1, 127, 0);
    render (*e, 64, 64);
    const DspState& d = e->getDspState();
    EXPECT_FLOAT_EQ (d.vibratoRaw, 127.0f * 0.007874016f);
    EXPECT_NEAR (d.breathRaw, (127.0f * 128.0f) / 16383.0f, 1e-6f);
    EXPECT_EQ (e->getVibratoValue(), 127);
    EXPECT_EQ (e->getBreathMsb(), 127);

    // Channel pressure reaches a role set to 96.
    e->setBreathCC (96);
    e->processMidiMessage (0xd0, 0, 0, 0);
    render (*e, 64, 64);
    EXPECT_EQ (d.breathRaw, 0.0f);
}

TEST (MidiControllers, PitchBendCentreAndEnds)
{
    auto e = makeEngine (44100.0);
    const DspState& d = e->getDspState();
    struct Case
    {
        int data1, data2;
        float expected;
    };
    for (const Case c : {Case{0, 64, 0.0f}, Case{0, 0, -1.0f}, Case{127, 127, 8191.0f / 8192.0f}})
    {
        e->processMidiMessage (0xe0, c.data1, c.data2, 0);
        render (*e, 64, 64);
        EXPECT_EQ (d.pitchBendRaw, c.expected);
    }
}

namespace
{
/** Samples until the glide pitch reaches its target after a legato step from 60 to `to`. */
int glideSamples (float mode, int to, bool portamentoOff = false, float minimum = 0.0f)
{
    auto e = makeEngine (44100.0);
    e->setParameter (glideMidiEnabled, 0.0f);
    e->setParameter (glideMode, mode);
    e->setParameter (glideSpeed, 3.0f); // t = 0.3: index 30, 900 / 6666.67 s in time mode
    e->setParameter (glideMinimumSpeed, minimum);
    if (portamentoOff)
        e->processMidiMessage (0xb0, 65, 0, 0);
    e->processMidiMessage (0x90, 60, 100, 0);
    render (*e, 64, 64);
    e->processMidiMessage (0x90, to, 100, 0);
    const DspState& d = e->getDspState();
    float l, r;
    float* outs[2] = {&l, &r};
    int samples = 0;
    do
    {
        e->renderBlock (nullptr, outs, 1);
        ++samples;
    } while (d.glidePitch != static_cast<float> (to) && samples < 441000);
    return samples;
}
} // namespace

TEST (MidiGlide, TimeModeTakesTheSameTimeForAnyIntervalAndRateModeScales)
{
    const double seconds = 900.0 / 6666.666666666666;
    const int time12 = glideSamples (0.0f, 72);
    const int time1 = glideSamples (0.0f, 61);
    // The pitch is summed in float, so arrival may differ from the exact figure by a few samples.
    const double tolerance = seconds * 44100.0 * 0.002;
    EXPECT_NEAR (time12, seconds * 44100.0, tolerance);
    EXPECT_NEAR (time1, time12, 2);

    const int rate12 = glideSamples (1.0f, 72);
    const int rate1 = glideSamples (1.0f, 61);
    EXPECT_NEAR (rate12, seconds * 44100.0, tolerance) << "one octave in the rate's time";
    EXPECT_NEAR (static_cast<double> (rate12) / rate1, 12.0, 0.15);
}

TEST (MidiGlide, Controller65OffMakesGlideInstantUnlessAMinimumSpeedIsSet)
{
    EXPECT_EQ (glideSamples (0.0f, 72, true), 1);
    EXPECT_GT (glideSamples (0.0f, 72, true, 3.0f), 1000);
}
