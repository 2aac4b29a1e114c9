// Render tests measured from the signal: pitch at every rate family, band-limiting, pulse width,
// sync chains, the pitch clamp, envelope stage times and the block frame.
#include "RenderFixture.h"

#include <algorithm>
#include <cstring>

using namespace rendertest;

static ::testing::Environment* const bankEnvironment = ::testing::AddGlobalTestEnvironment (new BankKeeper);

namespace
{
bool allZero (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return v == 0.0f; });
}

} // namespace

class RenderPitch : public ::testing::TestWithParam<double>
{
};

TEST_P (RenderPitch, Note69WithBreathSoundsAt440Hz)
{
    ASSERT_TRUE (WaveBank::isReady());
    const double rate = GetParam();
    auto e = makeEngine (rate);
    blowNote (*e, 69);
    const int n = static_cast<int> (rate * 1.2);
    const auto out = render (*e, n);
    const double f = zeroCrossingFrequency (out, static_cast<size_t> (rate * 0.2), rate);
    EXPECT_NEAR (f, 440.0, 440.0 * 0.0005) << "at " << rate << " Hz";
    EXPECT_GT (rms (out, static_cast<size_t> (rate * 0.2), out.size()), 0.05);
}

INSTANTIATE_TEST_SUITE_P (RenderRates, RenderPitch, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST (Render, HighSawShowsNoAliasedComponents)
{
    // Note 96 (2093 Hz) at 44.1 kHz: harmonics up to the 10th lie below Nyquist; anything between
    // them comes from aliasing. A correct build measures -61.6 dB: the 12th harmonic, which the
    // ladder's saturator makes at the oversampled rate, folded to 18984 Hz by the decimation.
    // The bound leaves about 5 dB of margin.
    const double rate = 44100.0;
    auto e = makeEngine (rate);
    e->setParameter (osc (0, TriLevel), 0.0f);
    e->setParameter (osc (0, SawLevel), 10.0f);
    blowNote (*e, 96);
    const auto out = render (*e, 32768 + 8192);
    const size_t size = 32768;
    const auto mag = spectrum (out, 8192, size);
    const double binHz = rate / static_cast<double> (size);
    const double f0 = 440.0 * std::pow (2.0, (96 - 69) / 12.0);
    const size_t fundamentalBin = static_cast<size_t> (std::lround (f0 / binHz));
    double fundamental = 0.0;
    for (size_t b = fundamentalBin - 3; b <= fundamentalBin + 3; ++b)
        fundamental = std::max (fundamental, mag[b]);

    double worst = 0.0;
    double worstHz = 0.0;
    for (size_t b = static_cast<size_t> (100.0 / binHz); b < mag.size(); ++b)
    {
        const double hz = static_cast<double> (b) * binHz;
        const double harmonic = std::round (hz / f0);
        if (harmonic >= 1.0 && std::abs (hz - harmonic * f0) < 8.0 * binHz)
            continue; // a harmonic (and its window skirt)
        if (mag[b] > worst)
        {
            worst = mag[b];
            worstHz = hz;
        }
    }
    const double db = 20.0 * std::log10 (worst / fundamental);
    RecordProperty ("non_harmonic_db", std::to_string (db));
    RecordProperty ("non_harmonic_hz", std::to_string (worstHz));
    EXPECT_LT (db, -56.0) << "strongest non-harmonic component at " << worstHz << " Hz";
}

TEST (Render, PulseWidthFiveIsASquareAndTheEndsGiveNoPulse)
{
    const double rate = 48000.0;
    struct Case
    {
        float width;
        bool sounds;
    };
    for (const Case c : {Case{5.0f, true}, Case{0.0f, false}, Case{10.0f, false}})
    {
        auto e = makeEngine (rate);
        e->setParameter (osc (0, TriLevel), 0.0f);
        e->setParameter (osc (0, PwmLevel), 10.0f);
        e->setParameter (osc (0, PwmWidth), c.width);
        blowNote (*e, 57); // 220 Hz
        const auto out = render (*e, 48000);
        const size_t from = 9600, to = 48000;
        if (!c.sounds)
        {
            EXPECT_LT (rms (out, from, to), 1e-4) << "width " << c.width; // a square here is about 0.3
            continue;
        }
        // A square has odd harmonics only.
        const double h1 = toneAmplitude (out, from, to, 220.0, rate);
        const double h2 = toneAmplitude (out, from, to, 440.0, rate);
        const double h3 = toneAmplitude (out, from, to, 660.0, rate);
        const double h4 = toneAmplitude (out, from, to, 880.0, rate);
        EXPECT_GT (h1, 0.1);
        EXPECT_NEAR (h3 / h1, 1.0 / 3.0, 0.05);
        EXPECT_LT (h2 / h1, 0.01);
        EXPECT_LT (h4 / h1, 0.01);
    }
}

TEST (Render, SyncChainsFollowTheNearestFreeOscillatorOrTheMaster)
{
    // OSC 1 at +5 semitones (293.7 Hz with note 57), OSC 2 at +7 synced and the only one heard.
    // With OSC 1 free, OSC 2 restarts with OSC 1; with OSC 1 synced too, with the master (220 Hz).
    const double rate = 48000.0;
    const double master = 220.0, osc1 = 220.0 * std::pow (2.0, 5.0 / 12.0);
    for (const bool osc1Synced : {false, true})
    {
        auto e = makeEngine (rate);
        e->setParameter (osc (0, TriLevel), 0.0f);
        e->setParameter (osc (0, Output1), 0.0f);
        e->setParameter (osc (0, Semi), 5.0f);
        e->setParameter (osc (0, Sync), osc1Synced ? 1.0f : 0.0f);
        e->setParameter (osc (1, Semi), 7.0f);
        e->setParameter (osc (1, SawLevel), 10.0f);
        e->setParameter (osc (1, Output1), 1.0f);
        e->setParameter (osc (1, Sync), 1.0f);
        blowNote (*e, 57);
        const auto out = render (*e, 48000);
        const double atMaster = toneAmplitude (out, 9600, 48000, master, rate);
        const double atOsc1 = toneAmplitude (out, 9600, 48000, osc1, rate);
        if (osc1Synced)
        {
            EXPECT_GT (atMaster, 0.02);
            EXPECT_GT (atMaster, 10.0 * atOsc1);
        }
        else
        {
            EXPECT_GT (atOsc1, 0.02);
            EXPECT_GT (atOsc1, 10.0 * atMaster);
        }
    }
}

TEST (Render, PitchesAboveTheTablesAreClampedAt172)
{
    // Note 127 + transpose 24 + semi 36 = 187 and + semi 30 = 181 both sound pitch 172.
    const double rate = 192000.0;
    std::vector<float> outs[2];
    int k = 0;
    for (const float semi : {36.0f, 30.0f})
    {
        auto e = makeEngine (rate);
        e->setParameter (116, 24.0f);
        e->setParameter (osc (0, Semi), semi);
        render (*e, 19200); // idle: the semitone ramp settles, the oscillators stay at rest
        blowNote (*e, 127);
        outs[k++] = render (*e, 19200);
    }
    for (float v : outs[0])
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_GT (rms (outs[0], 4800, outs[0].size()), 1e-3);
    EXPECT_EQ (0, std::memcmp (outs[0].data(), outs[1].data(), outs[0].size() * sizeof (float)));
}

TEST (Render, EnvelopeStageTimesFollowTheRateTables)
{
    // Progress falls from 1 to 0 at the table value per sample: attack 0 lasts 1/355.63 s and
    // attack 10 1/0.10637 s; decay 0 lasts 1/113.7 s.
    const double rate = 44100.0;
    struct Case
    {
        float attack, decay;
        int stage; // 0 attack, 1 decay
        double seconds;
    };
    for (const Case c : {Case{0.0f, 5.0f, 0, 1.0 / 355.63}, Case{10.0f, 5.0f, 0, 1.0 / 0.106366},
                         Case{0.0f, 0.0f, 1, 1.0 / 113.67}})
    {
        auto e = makeEngine (rate);
        e->setParameter (egParam (0, 0), c.attack);
        e->setParameter (egParam (0, 1), c.decay);
        e->setParameter (egParam (0, 2), 5.0f);
        e->processMidiMessage (0x90, 60, 100, 0);
        const DspState& d = e->getDspState();
        float l = 0, r = 0;
        float* outs[2] = {&l, &r};
        e->renderBlock (nullptr, outs, 1); // applies the note-on: attack from here
        int samples = 1, inStage = d.egState[0] == c.stage ? 1 : 0;
        const int limit = static_cast<int> (rate * 12);
        while (samples < limit && d.egState[0] <= c.stage)
        {
            e->renderBlock (nullptr, outs, 1);
            ++samples;
            if (d.egState[0] == c.stage)
                ++inStage;
        }
        // The sample in which progress reaches 0 already belongs to the next stage. Progress is a
        // float: its steps round to whole ulps, which lengthens a 9 s stage by about 0.5 %.
        const double expected = c.seconds * rate;
        EXPECT_NEAR (static_cast<double> (inStage + 1), expected, std::max (3.0, expected * 0.01))
            << "attack " << c.attack << " decay " << c.decay;
    }
}

// ---- block frame ---------------------------------------------------------------------------

TEST (RenderFrame, SilentWhileTheBankIsNotReadyAndQueuedEntriesWait)
{
    auto e = makeEngine (44100.0);
    WaveBank::ready.store (false, std::memory_order_release);
    blowNote (*e, 69);
    const auto silent = render (*e, 4096);
    const int heldWhileWaiting = e->getDspState().heldCount;
    WaveBank::ready.store (true, std::memory_order_release);
    EXPECT_TRUE (allZero (silent));
    EXPECT_EQ (heldWhileWaiting, 0) << "the note must wait in its ring";

    const auto sound = render (*e, 8192);
    EXPECT_GT (rms (sound, 4096, sound.size()), 0.05);
}

TEST (RenderFrame, IdleEngineAppliesQueuedChangesAndMovesTheLfoMeters)
{
    auto e = makeEngine (44100.0);
    e->setParameter (79, 10.0f); // LFO 1 speed 10: the table's last entry, 99 x 99 x 0.01 Hz
    e->setParameter (129, 5.0f); // master level
    e->getLfoMean (0);
    std::vector<float> r;
    const auto l = render (*e, 300, 300, &r);
    EXPECT_TRUE (allZero (l));
    EXPECT_TRUE (allZero (r));
    EXPECT_FLOAT_EQ (e->getDspState().masterLevelSet, 0.5f);
    EXPECT_NEAR (e->getDspState().lfoIncrement[0], 98.01 / 44100.0, 1e-6);
    const float mean1 = e->getLfoMean (0);
    render (*e, 100, 100);
    const float mean2 = e->getLfoMean (0);
    EXPECT_GT (mean1, 0.0f);
    EXPECT_LT (mean1, 1.0f);
    EXPECT_NE (mean1, mean2) << "the LFO runs while idle";
    EXPECT_EQ (e->getLfoMean (0), mean2) << "no samples since the last take: the previous mean";
}

TEST (RenderFrame, ZeroSampleBlockRendersNothing)
{
    auto e = makeEngine (44100.0);
    blowNote (*e, 69);
    float sentinel = 123.0f;
    float* outs[2] = {&sentinel, &sentinel};
    e->renderBlock (nullptr, outs, 0);
    EXPECT_EQ (sentinel, 123.0f);
    EXPECT_EQ (e->getDspState().tailCountdown, e->getDspState().tailLength);
    const auto sound = render (*e, 4096);
    EXPECT_GT (rms (sound, 2048, sound.size()), 0.05);
}

TEST (RenderFrame, NoteOnAndOffInOneChunkAreBothAppliedInOrder)
{
    auto e = makeEngine (44100.0);
    e->processMidiMessage (0xb0, 2, 127, 0);
    e->processMidiMessage (0x90, 69, 100, 0);
    e->processMidiMessage (0x80, 69, 0, 10);
    render (*e, 64, 64);
    const DspState& d = e->getDspState();
    EXPECT_EQ (d.heldCount, 0);
    EXPECT_EQ (d.currentNote, 69);
    EXPECT_EQ (d.gateSet, 0.0f);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (d.egState[lane], 3) << "envelope " << lane + 1 << " released";
}

TEST (RenderFrame, TheTailEndsAndTheEngineGoesIdle)
{
    auto e = makeEngine (44100.0);
    e->setParameter (egParam (0, 3), 0.0f);
    blowNote (*e, 69);
    render (*e, 4096);
    e->processMidiMessage (0x80, 69, 0, 0);
    e->processMidiMessage (0xb0, 2, 0, 0);
    const auto tail = render (*e, 44100);
    EXPECT_EQ (e->getDspState().tailCountdown, 0);
    EXPECT_LT (rms (tail, 22050, tail.size()), 1e-4);
    for (float v : tail)
        ASSERT_TRUE (std::isfinite (v));
}
