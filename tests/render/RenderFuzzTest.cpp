// Robustness sweep of the whole render: random in-range programs, random MIDI and random block
// sizes at several rates; every sample must be finite and within a loose bound.
#include "RenderFixture.h"

#include "engine/ParameterTable.h"

#include <random>

using namespace rendertest;

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the BankKeeper and deletes it; never delete it through this
// pointer.
static ::testing::Environment* const bankEnvironment = ::testing::AddGlobalTestEnvironment (new BankKeeper);

TEST (RenderFuzz, RandomProgramsMidiAndBlocksStayFiniteAndBounded)
{
    // BankKeeper stops polling after 6000 x 50 ms without failing. An engine without a ready bank
    // renders zeros, which would pass the checks below.
    ASSERT_TRUE (WaveBank::isReady());
    // The fixed seed repeats the sequence of draws; adding or reordering a draw changes every
    // program and event after it.
    std::mt19937 rng (20261221);
    auto uniform = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); };
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };

    double renderedSeconds = 0.0;
    float peak = 0.0f;
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        for (int program = 0; program < 4; ++program)
        {
            auto e = makeEngine (rate, false);
            auto randomise = [&] (int index)
            {
                const ParameterInfo& row = *getParameterInfo (index);
                float v = uniform (row.minValue, row.maxValue);
                // Rounding gives the two end values half the share of the inner ones: over 0..4, 0
                // comes from 0..0.5 but 1 from 0.5..1.5.
                if (row.type == Switch || row.type == Choice || row.type == Integer)
                    v = std::round (v);
                e->setParameter (static_cast<uint32_t> (index), v);
            };
            for (int i = 0; i < kNumParameters; ++i)
                randomise (i);
            // Must follow the loop, which would overwrite it. Case 5 below may still redraw it
            // mid-run.
            e->setParameter (129, 10.0f); // master level up: the worst case

            const int total = static_cast<int> (rate * 1.6);
            std::vector<float> l (4096), r (4096), inL (4096), inR (4096);
            for (int pos = 0; pos < total;)
            {
                // One block in eleven has 0 to 3 samples. An empty block leaves pos unchanged, so
                // the loop just draws again; 4096 is the size of the buffers.
                const int n = pick (0, 10) == 0 ? pick (0, 3) : pick (1, 4096);
                for (int m = pick (0, 6); m > 0; --m)
                {
                    // With n = 0 the upper bound would be -1, an invalid range for the
                    // distribution.
                    const uint32_t t = static_cast<uint32_t> (pick (0, std::max (0, n - 1)));
                    switch (pick (0, 7))
                    {
                    case 0:
                        e->processMidiMessage (0x90, pick (0, 127), pick (0, 127), t);
                        break;
                    case 1:
                        e->processMidiMessage (0x80, pick (0, 127), 0, t);
                        break;
                    case 2:
                        e->processMidiMessage (0xb0, pick (0, 127), pick (0, 127), t);
                        break;
                    case 3:
                        e->processMidiMessage (0xe0, pick (0, 127), pick (0, 127), t);
                        break;
                    case 4:
                        e->processMidiMessage (0xd0, pick (0, 127), 0, t);
                        break;
                    case 5:
                        // Carries no time offset, unlike the MIDI cases.
                        randomise (pick (0, kNumParameters - 1));
                        break;
                    // Takes both 6 and 7, so breath moves twice as often as any other single case.
                    default:
                        e->processMidiMessage (0xb0, 2, pick (0, 127), t);
                        break;
                    }
                }
                for (int i = 0; i < n; ++i)
                {
                    inL[static_cast<size_t> (i)] = uniform (-1.0f, 1.0f);
                    inR[static_cast<size_t> (i)] = uniform (-1.0f, 1.0f);
                }
                const float* ins[2] = {inL.data(), inR.data()};
                float* outs[2] = {l.data(), r.data()};
                e->renderBlock (ins, outs, n);
                for (int i = 0; i < n; ++i)
                {
                    const float a = l[static_cast<size_t> (i)], b = r[static_cast<size_t> (i)];
                    // Checked before the peak, because std::max would silently drop a NaN. The
                    // assertion ends the whole test at the first bad sample.
                    ASSERT_TRUE (std::isfinite (a) && std::isfinite (b))
                        << "rate " << rate << " program " << program << " sample " << pos + i;
                    peak = std::max ({peak, std::abs (a), std::abs (b)});
                }
                pos += n;
            }
            renderedSeconds += total / rate;
        }
    }
    // 5 rates x 4 programs x 1.6 s gives about 32 s.
    EXPECT_GE (renderedSeconds, 30.0);
    EXPECT_LT (peak, 1000.0f);
    RecordProperty ("peak", std::to_string (peak));
}
