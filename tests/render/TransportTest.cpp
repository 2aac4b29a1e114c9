// Last value wins: however many parameter changes, program loads and MIDI events arrive while no
// block renders, the next blocks play the values and the note state they lead to, even when they
// overflow the rings. Measured from the signal (pitch and level).
#include "RenderFixture.h"

#include <cmath>

using namespace rendertest;

namespace
{
constexpr double rate = 44100.0;

::testing::Environment* const bank = ::testing::AddGlobalTestEnvironment (new BankKeeper());

/** Pitch and level of a blown note 69 after settling. */
struct Tone
{
    double hz, rms;
};
Tone measureNote (ZelCore& e, int note = 69)
{
    blowNote (e, note);
    const auto out = render (e, (int)(0.6 * rate));
    const size_t from = (size_t)(0.3 * rate);
    return {zeroCrossingFrequency (out, from, rate), rms (out, from, out.size())};
}

double dB (double ratio)
{
    return 20.0 * std::log10 (ratio);
}
} // namespace

TEST (LastValueWins, ThousandProgramLoadsAndTenThousandChangesWithNoBlockBetween)
{
    auto e = makeEngine (rate);
    render (*e, 4096); // the render has taken the rings' consumer role

    ProgramRecord quiet = e->getProgram(), target = quiet;
    quiet.values[param::MasterLevel] = 0.0f;
    quiet.values[param::Transpose] = -12.0f;
    target.values[param::MasterLevel] = 10.0f;
    target.values[param::Transpose] = 7.0f;
    for (int load = 0; load < 1000; ++load)
        e->setProgramValues (load % 2 == 0 ? quiet : target); // the last one is target
    for (int change = 0; change < 10000; ++change)
    {
        e->setParameter (param::MasterTune, (float)(change % 101 - 50));
        e->setParameter (param::MasterLevel, (float)(change % 11));
    }
    e->setParameter (param::MasterTune, 0.0f);
    e->setParameter (param::MasterLevel, 5.0f); // (0.5)^2: -12.04 dB against the full level

    // What the same values sound like when every change arrived in time.
    auto reference = makeEngine (rate);
    reference->setParameter (param::Transpose, 7.0f);
    const Tone full = measureNote (*reference);

    const Tone heard = measureNote (*e);
    const double a4plus7 = 440.0 * std::pow (2.0, 7.0 / 12.0);
    EXPECT_NEAR (heard.hz, a4plus7, 0.5);
    ASSERT_GT (heard.rms, 0.0) << "silent: the last master level never arrived";
    EXPECT_NEAR (dB (heard.rms / full.rms), dB (0.25), 0.1);
}

TEST (LastValueWins, NoteEventsAFullRingRefusesEndInTheStateTheyLeadTo)
{
    // Note 60 starts; a flood of breath changes fills the rings; then the keys move. The engine
    // must end with what the last events ask for: a held note sounds at its pitch, a released
    // one goes silent.
    struct Case
    {
        const char* name;
        int lastNote; // -1: every key released at the end
    };
    for (const Case c : {Case{"note 64 held", 64}, Case{"all released", -1}})
    {
        SCOPED_TRACE (c.name);
        auto e = makeEngine (rate);
        render (*e, 4096);
        e->processMidiMessage (0x90, 60, 100, 0);
        for (int k = 0; k < 9000; ++k)
            e->processMidiMessage (0xb0, 2, k % 128, 0);
        e->processMidiMessage (0xb0, 2, 127, 0);
        e->processMidiMessage (0x80, 60, 0, 0);
        if (c.lastNote >= 0)
            e->processMidiMessage (0x90, c.lastNote, 100, 0);
        const auto out = render (*e, (int)(0.6 * rate));
        const size_t from = (size_t)(0.3 * rate);
        if (c.lastNote >= 0)
        {
            EXPECT_NEAR (zeroCrossingFrequency (out, from, rate),
                         440.0 * std::pow (2.0, (c.lastNote - 69) / 12.0), 0.5);
            EXPECT_GT (rms (out, from, out.size()), 0.05); // the last breath value arrived too
        }
        else
            EXPECT_LT (zeltest::peak (out.data() + from, out.size() - from), 1e-4);
    }
}
