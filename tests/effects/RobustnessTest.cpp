// Every unit stays finite and bounded at every rate with extreme in-range values and with wild
// program text, fades its bypass (stored or forced) within about 10 ms, and survives a random
// stream of parameter changes.
#include "FxFuzzDriver.h"
#include "FxTestUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace fxtest;

namespace
{
std::unique_ptr<NxfxCore> makeUnit (int kind)
{
    switch (kind)
    {
    case 0:
        return std::make_unique<ZelPhaser>();
    case 1:
        return std::make_unique<ZelChorus>();
    case 2:
        return std::make_unique<ZelDelay>();
    default:
        return std::make_unique<ZelReverb>();
    }
}
constexpr int unitKinds = 4;

bool hasSubnormal (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fpclassify (s.left[i]) == FP_SUBNORMAL || std::fpclassify (s.right[i]) == FP_SUBNORMAL)
            return true;
    return false;
}
} // namespace

TEST (EffectRobustness, ExtremesAndWildTextAtEveryRate)
{
    // Settings per row: 0 all minimum, 1 all maximum, 2 alternating, 3..: one program text for
    // every row.
    const char* const texts[] = {"1e30", "-1e30", "nan", "inf", "-inf", "1e999", "100", "-100"};
    const int settings = 3 + static_cast<int> (std::size (texts));
    for (const double rate : {22050.0, 32000.0, 44100.0, 96000.0, 192000.0})
        for (int kind = 0; kind < unitKinds; ++kind)
            for (int setting = 0; setting < settings; ++setting)
            {
                auto unit = makeUnit (kind);
                SCOPED_TRACE (testing::Message()
                              << unit->getName() << " at " << rate << " Hz, setting " << setting);
                unit->setSampleRate (rate);
                for (int i = 1; i < unit->getNumParameters(); ++i) // Bypass stays off
                {
                    const ParameterInfo& row = *unit->getParameterInfo (i);
                    if (setting < 3)
                    {
                        const bool high = setting == 1 || (setting == 2 && i % 2 == 0);
                        unit->setParameter (i, high ? row.maxValue : row.minValue, 0);
                    }
                    else
                        unit->setParameterFromText (i, texts[setting - 3]);
                }
                // Loud noise with a DC offset, then a long silent tail.
                const size_t n = static_cast<size_t> (rate * 0.4);
                Stereo in = noise (n, 1.0f, static_cast<uint32_t> (setting + 1));
                for (size_t i = 0; i < n; ++i)
                    in.left[i] += 0.3f, in.right[i] -= 0.3f;
                const Stereo out = run (*unit, in, 480);
                ASSERT_TRUE (allFinite (out));
                EXPECT_LT (std::max (peak (out.left), peak (out.right)), 200.0f);
                const Stereo tail = run (*unit, Stereo (static_cast<size_t> (rate * 1.5)), 480);
                ASSERT_TRUE (allFinite (tail));
                EXPECT_LT (std::max (peak (tail.left), peak (tail.right)), 200.0f);
                EXPECT_FALSE (hasSubnormal (tail));
            }
}

// Bypass glides to the dry input within about 10 ms, whether the stored value turns it on or
// the chain forces it for a block; a forced bypass leaves the stored value alone, and the next
// block without it follows the stored value again.
TEST (EffectRobustness, BypassFades)
{
    // The largest difference between output and input over [from, to) samples.
    auto distance = [] (const Stereo& out, const Stereo& in, size_t from, size_t to)
    {
        double d = 0;
        for (size_t i = from; i < to; ++i)
            d = std::max (d, static_cast<double> (std::abs (out.left[i] - in.left[i]) +
                                                  std::abs (out.right[i] - in.right[i])));
        return d;
    };
    for (int kind = 0; kind < unitKinds; ++kind)
        for (const bool forced : {false, true})
        {
            auto unit = makeUnit (kind);
            SCOPED_TRACE (testing::Message() << unit->getName() << (forced ? " forced" : " stored"));
            unit->setSampleRate (44100.0);
            if (kind == 0)
                unit->setParameter (3, 0.0f, 0); // phaser: no feedback, so dry + wet stays below the clamp
            run (*unit, noise (22050, 0.3f, 11));
            if (!forced)
                unit->setParameter (0, 1.0f, 0);
            const Stereo in = noise (2205, 0.3f, 12);
            const Stereo out = run (*unit, in, 2205, forced);
            EXPECT_GT (distance (out, in, 0, 44), 0.01);     // still the effect 1 ms in
            EXPECT_LT (distance (out, in, 529, 2205), 1e-4); // the dry input alone from 12 ms on
            EXPECT_EQ (unit->getParameterText (0), forced ? "Off" : "On");
            if (forced)
            {
                const Stereo next = noise (4410, 0.3f, 13);
                EXPECT_GT (distance (run (*unit, next, 4410), next, 2205, 4410), 0.01); // the effect is back
            }
        }
}

TEST (EffectRobustness, FuzzRandomParameterStreams)
{
    for (uint32_t seed = 1; seed <= 24; ++seed)
    {
        SCOPED_TRACE (seed);
        std::mt19937 random (seed);
        std::vector<uint8_t> bytes (6000);
        for (auto& b : bytes)
            b = static_cast<uint8_t> (random());
        FuzzDriver driver;
        ASSERT_TRUE (driver.run (bytes.data(), bytes.size()));
    }
}
