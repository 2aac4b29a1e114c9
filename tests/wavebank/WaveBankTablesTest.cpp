// The finished bank (loaded from the run's shared cache through the real loading path) measured
// against what its waves must be: analytic series, band limits, peaks and pointer wiring.
#include "WaveBankTestUtil.h"
#include "engine/DwgsTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using wavetest::EngineWithBank;

// The bank is loaded once for the whole suite, because each load runs an engine and its loading
// thread to the end. The tests only read the tables, so they can run in any order.
class WaveBankTables : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failure here returns before the engine is made, so bank stays null; SetUp then fails
        // each test instead of letting it read absent tables.
        ASSERT_TRUE (zeltest::linkSharedWaveCache());
        bank = new EngineWithBank();
        bank->load();
    }
    static void TearDownTestSuite()
    {
        // Destroying the last counted engine frees the bank, so a later suite in the same process
        // starts without one.
        delete bank;
        bank = nullptr;
    }
    void SetUp() override { ASSERT_TRUE (WaveBank::isReady()); }

    static inline EngineWithBank* bank = nullptr;
};

constexpr int size = WaveBank::tableSize;

float peak (const float* t)
{
    // std::max keeps p when the sample is NaN, so a NaN passes unnoticed here; callers that care
    // test for finite samples first.
    float p = 0.0f;
    for (int i = 0; i < size; ++i)
        p = std::max (p, std::fabs (t[i]));
    return p;
}

/** Least-squares scale k with t ~ k * ref, and the largest |t - k ref|. */
std::pair<double, double> fit (const float* t, const std::vector<double>& ref)
{
    // k = sum(t * ref) / sum(ref * ref) minimises the squared error. For t = {2, 0, -2} and ref =
    // {1, 0, -1} that is 4 / 2 = 2 with error 0. An all-zero ref would divide by zero.
    double tr = 0, rr = 0;
    for (int i = 0; i < size; ++i)
    {
        tr += t[i] * ref[(size_t)i];
        rr += ref[(size_t)i] * ref[(size_t)i];
    }
    const double k = tr / rr;
    double err = 0;
    for (int i = 0; i < size; ++i)
        err = std::max (err, std::fabs (t[i] - k * ref[(size_t)i]));
    return {k, err};
}

TEST_F (WaveBankTables, SawAndTriangleFollowTheirSeriesWithOneScalePerFamily)
{
    // One exact period in double precision serves every harmonic, which saves a sine call per
    // harmonic and sample.
    std::vector<double> sine (size);
    for (int i = 0; i < size; ++i)
        sine[(size_t)i] = std::sin (2.0 * M_PI * i / size);

    // Table scales must agree across notes: one factor per family.
    for (int wave : {0, 1})
    {
        SCOPED_TRACE (wave == 0 ? "saw" : "triangle");
        double firstScale = 0;
        // The order runs from one harmonic (note 191) to 2696 (note 0), so the first scale comes
        // from a pure sine and the longer series are held against it.
        for (int note : {191, 160, 120, 69, 40, 0})
        {
            SCOPED_TRACE (note);
            const uint32_t harmonics = WaveBank::harmonicCounts[note];
            std::vector<double> ref (size, 0.0);
            for (uint32_t h = 1; h <= harmonics; ++h)
            {
                double weight;
                // The saw weights are 1, -1/2, 1/3 and so on. The triangle has odd harmonics only,
                // with alternating signs: h = 3 gives -1/9 and h = 5 gives 1/25. Even ones skip
                // the summing loop.
                if (wave == 0)
                    weight = ((h & 1) ? 1.0 : -1.0) / h; // sin(h t) (-1)^(h+1) / h
                else if (h & 1)
                    weight = (((h - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / (double)(h * h);
                else
                    continue;
                // Harmonic h at sample i is entry h * i of the sine, wrapped: h = 3, i = 3000
                // gives 9000 % 8192 = 808.
                for (int i = 0; i < size; ++i)
                    ref[(size_t)i] += weight * sine[(size_t)(((uint64_t)h * (uint64_t)i) % size)];
            }
            const auto [k, err] = fit (WaveBank::table (wave, note), ref);
            // A negative scale would fit just as closely, so the polarity needs its own check.
            EXPECT_GT (k, 0.0);
            // Single-precision positions above 2^24 shift a few high harmonics by a sample.
            EXPECT_LT (err, note < 60 ? 2e-4 : 2e-6);
            if (firstScale == 0)
                firstScale = k;
            EXPECT_NEAR (k / firstScale, 1.0, 1e-5);
        }
    }
    // The saw rises through the table and jumps from about +0.85 to -0.85 at its middle.
    const float* saw = WaveBank::table (0, 0);
    // Sample 2048 is a quarter period. The endless series equals t / 2, there pi / 4 = 0.785, and
    // 0.785 / 1.852 = 0.424.
    EXPECT_NEAR (saw[2048], 0.25f / 0.5895f, 0.01f); // (pi / 4) / Gibbs peak (1.852)
    // Samples 2048 and 6144 lie equally far from the jump at 4096, so the odd symmetry of a sine
    // series makes them opposite.
    EXPECT_NEAR (saw[2048], -saw[6144], 1e-6f);
    EXPECT_GT (saw[4095], 0.8f);
    EXPECT_LT (saw[4097], -0.8f);
    EXPECT_LT (saw[1000], saw[2000]);
}

/** The sine lookup exactly as the algorithm states it, interpolation term included. */
float lookup (const std::vector<float>& s, float x, uint32_t shift = 0)
{
    // Positions are never negative here, so the cast rounds down, and for whole positions f is 0
    // and the result is entry a itself.
    const int i = (int)x;
    const float f = x - (float)i;
    // The mask wraps at 8192 entries, so the neighbour of 8191 is 0. A shift of 2048, a quarter
    // period, turns the sine into a cosine: position 7000 reads entry 9048 & 0x1fff = 856.
    const float a = s[(size_t)(((uint32_t)i + shift) & 0x1fff)];
    const float b = s[(size_t)(((uint32_t)i + 1 + shift) & 0x1fff)];
    return a + (b - a) * f;
}

TEST_F (WaveBankTables, SawFamilyAndFirstAdditiveWaveMatchTheLiteralAlgorithmBitForBit)
{
    std::vector<float> s (size);
    for (int i = 0; i < size; ++i)
        s[(size_t)i] = (float)std::sin (2.0 * M_PI * i / 8192.0);
    const uint32_t* counts = WaveBank::harmonicCounts;

    // Saw: the walk from note 191 down, then one factor for the whole family.
    std::vector<std::vector<float>> saws{s};
    saws.reserve (WaveBank::numNotes + 1); // sawOfNote points into it
    std::vector<const std::vector<float>*> sawOfNote (WaveBank::numNotes);
    float sawPeak = 0;
    // k is the number of harmonics already summed into the newest table. It starts at 1 because
    // the plain sine is the one-harmonic table.
    uint32_t k = 1;
    for (int n = WaveBank::numNotes - 1; n >= 0; --n)
    {
        if (k < counts[n])
        {
            saws.push_back (saws.back());
            auto& t = saws.back();
            // Only the harmonics the copied table lacks are added, in rising order. Float sums
            // depend on their order, so another order could break the exact comparison.
            for (uint32_t h = k + 1; h <= counts[n]; ++h)
                for (int l = 0; l < size; ++l)
                {
                    // Reading half a period away shifts harmonic h by h / 2 periods. That flips
                    // odd harmonics and leaves even ones, so the subtraction gives +1/3 for h = 3
                    // and -1/2 for h = 2.
                    const float v = lookup (s, (float)(l < 4096 ? l + 4096 : l - 4096) * (float)h);
                    t[(size_t)l] -= v / (float)h;
                }
            k = counts[n];
            for (float x : t)
                sawPeak = std::max (sawPeak, std::fabs (x));
        }
        // A note with the same count as the one above it adds no table and points to the shared
        // one.
        sawOfNote[(size_t)n] = &saws.back();
    }
    for (int n = 0; n < WaveBank::numNotes; n += 7)
    {
        const float* got = WaveBank::table (0, n);
        // The comparison has no tolerance, so the factor is applied as a multiplication by the
        // reciprocal; a division could round differently in the last bit.
        for (int l = 0; l < size; ++l)
            ASSERT_EQ (got[l], (*sawOfNote[(size_t)n])[(size_t)l] * (1.0f / sawPeak)) << n << "/" << l;
    }

    // Additive wave 0 (not normalised).
    std::vector<float> t (size);
    const DwgsHarmonic first = dwgsHarmonic (0, 1);
    for (int l = 0; l < size; ++l)
        t[(size_t)l] =
            first.sineAmplitude * lookup (s, (float)l) + first.cosineAmplitude * lookup (s, (float)l, 2048);
    k = 1;
    for (int n = WaveBank::numNotes - 1; n >= 0; --n)
    {
        if (k < counts[n])
        {
            // Rows are added from low to high onto the running sum, again because the comparison
            // is exact.
            for (uint32_t h = k + 1; h <= counts[n] && h < 8192; ++h)
            {
                const DwgsHarmonic row = dwgsHarmonic (0, (int)h);
                for (int l = 0; l < size; ++l)
                {
                    const float x = (float)l * (float)h;
                    t[(size_t)l] +=
                        row.sineAmplitude * lookup (s, x) + row.cosineAmplitude * lookup (s, x, 2048);
                }
            }
            k = counts[n];
        }
        if (n % 16 == 0)
        {
            // Waves 0 to 2 are saw, triangle and sine, so additive wave 0 is bank wave 3.
            const float* got = WaveBank::table (3, n);
            for (int l = 0; l < size; ++l)
                ASSERT_EQ (got[l], t[(size_t)l]) << n << "/" << l;
        }
    }
}

TEST_F (WaveBankTables, NoTableHoldsEnergyAboveItsHarmonicCount)
{
    // Waves 0 to 5 are all measured, then every sixth one (11, 17 and so on), which keeps the
    // number of transforms small.
    for (int wave = 0; wave < WaveBank::numWaves; wave += (wave < 5 ? 1 : 6))
        for (int note : {191, 130, 69, 20, 0})
        {
            SCOPED_TRACE (testing::Message() << "wave " << wave << " note " << note);
            const auto mag = wavetest::spectrum (WaveBank::table (wave, note));
            // The sine has a single table for all notes, so its limit is 1 whatever the note's
            // count.
            const uint32_t h = wave == 2 ? 1 : WaveBank::harmonicCounts[note];
            double inBand = 0, outBand = 0;
            // Bin 0 is the constant part and is checked separately. The conditional picks which
            // maximum bin k updates.
            for (size_t k = 1; k < mag.size(); ++k)
                (k <= h ? inBand : outBand) = std::max (k <= h ? inBand : outBand, mag[k]);
            // Without a lower bound a silent table would pass the band limit.
            EXPECT_GT (inBand, 1e-3);
            EXPECT_LT (outBand, 1e-5) << "strongest bin above harmonic " << h;
            EXPECT_LT (mag[0], 1e-5) << "no constant part";
        }
}

TEST_F (WaveBankTables, EveryTableIsFiniteAndPeaksAtMostOne)
{
    for (int t = 0; t < WaveBank::tableCount; ++t)
    {
        const float* table = WaveBank::sampleBuffer + (size_t)t * size;
        // This must come before the peak check, which would not notice a NaN.
        for (int i = 0; i < size; ++i)
            ASSERT_TRUE (std::isfinite (table[i])) << "table " << t;
        ASSERT_LE (peak (table), 1.0f) << "table " << t;
    }
    // Normalised families reach exactly full scale somewhere.
    float sawPeak = 0, triPeak = 0;
    // The scale is shared by a family, so only the maximum over all its notes has to be 1; a
    // single table may stay below it.
    for (int n = 0; n < WaveBank::numNotes; ++n)
    {
        sawPeak = std::max (sawPeak, peak (WaveBank::table (0, n)));
        triPeak = std::max (triPeak, peak (WaveBank::table (1, n)));
    }
    EXPECT_NEAR (sawPeak, 1.0f, 1e-6f);
    EXPECT_NEAR (triPeak, 1.0f, 1e-6f);
    EXPECT_NEAR (peak (WaveBank::table (2, 0)), 1.0f, 1e-7f);
    EXPECT_LE (peak (WaveBank::table (0, 190)), 1.0f);
    EXPECT_LE (peak (WaveBank::table (0, 191)), 1.0f);
}

TEST_F (WaveBankTables, PointersShareATableExactlyWhenTheHarmonicCountIsEqual)
{
    const float* buffer = WaveBank::sampleBuffer;
    const ptrdiff_t c = WaveBank::distinctCount;
    for (int wave = 0; wave < WaveBank::numWaves; ++wave)
    {
        // Section of this wave, in tables.
        ptrdiff_t first = wave == 0 ? 0 : wave == 1 ? c : wave == 2 ? 2 * c : 2 * c + 1 + (wave - 3) * c;
        // With c = 104 the saw fills tables 0 to 103, the triangle 104 to 207, the sine 208, and
        // wave 3 starts at 209.
        ptrdiff_t count = wave == 2 ? 1 : c;
        std::set<const float*> distinct;
        for (int n = 0; n < WaveBank::numNotes; ++n)
        {
            const float* t = WaveBank::table (wave, n);
            const ptrdiff_t offset = t - buffer;
            ASSERT_EQ (offset % size, 0) << wave << "/" << n;
            ASSERT_GE (offset / size, first);
            ASSERT_LT (offset / size, first + count);
            distinct.insert (t);
            // Counts never rise with the note, so notes with equal counts are neighbours and
            // comparing pairs is enough. The sine is left out because its notes share one table
            // even where counts differ.
            if (n + 1 < WaveBank::numNotes && wave != 2)
            {
                EXPECT_EQ (t == WaveBank::table (wave, n + 1),
                           WaveBank::harmonicCounts[n] == WaveBank::harmonicCounts[n + 1])
                    << wave << "/" << n;
            }
        }
        // Together with the range check this shows that every table of the section is reached by
        // some note.
        EXPECT_EQ ((ptrdiff_t)distinct.size(), count) << "wave " << wave;
    }
    // Lower notes hold more harmonics: the walk goes from note 191 at the section start upwards.
    EXPECT_EQ (WaveBank::table (0, 191), WaveBank::sawSection);
    EXPECT_EQ (WaveBank::table (1, 0), WaveBank::triangleSection + (c - 1) * size);
    EXPECT_EQ (WaveBank::table (3, 191), WaveBank::additiveSection);
}

TEST_F (WaveBankTables, AdditiveWavesFollowTheirHarmonicRows)
{
    // Wave 2 of the harmonic table ("D50Saw") at note 191 is its row 1 alone.
    const auto mag = wavetest::spectrum (WaveBank::table (5, 191));
    // The magnitude of one harmonic combines both parts: sqrt(0.537937^2 + 0.202652^2) = 0.5748.
    // Bank wave 5 is additive wave 2.
    EXPECT_NEAR (mag[1], std::hypot (0.537937, 0.202652), 1e-5);
    // Its first table: 0.537937 sin + 0.202652 cos.
    const float* t = WaveBank::table (5, 191);
    // At sample 0 the sine is 0 and the cosine 1, at sample 2048 the reverse, so each sample shows
    // one amplitude alone.
    EXPECT_NEAR (t[0], 0.202652f, 1e-6f);
    EXPECT_NEAR (t[2048], 0.537937f, 1e-6f);
}
} // namespace
