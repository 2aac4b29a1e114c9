// Every factory program through the engine alone, built from the generator's own recipes: a held
// note without breath is silent, and after the breath and the note end the sound fades out before
// the engine goes idle (an idle engine stops at once, so anything still sounding is cut: a click).
#include "RenderFixture.h"

#include "FactoryRecipes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace rendertest;

static ::testing::Environment* const bankEnvironment = ::testing::AddGlobalTestEnvironment (new BankKeeper);

namespace
{
constexpr double rate = 44100.0;
constexpr int millisecond = 44; // samples per block: the last block before idle is the last millisecond

std::unique_ptr<ZelCore> engineWith (const factory::Patch& patch)
{
    auto e = makeEngine (rate, false);
    ProgramRecord record;
    for (int i = 0; i < kNumParameters; ++i)
        record.values[i] = patch.values[(size_t)i];
    e->setProgramValues (record);
    e->reset();
    return e;
}

double peakDb (const std::vector<float>& x)
{
    return 20.0 * std::log10 (std::max (zeltest::peak (x.data(), x.size()), 1.0e-12));
}

TEST (FactoryPrograms, SilentWithoutBreathAndFadedOutBeforeTheEngineGoesIdle)
{
    const auto& recipes = factory::recipes();
    ASSERT_EQ (recipes.size(), 128u);
    std::string failures;
    for (size_t p = 0; p < recipes.size(); ++p)
    {
        factory::Patch patch;
        recipes[p].build (patch);
        const std::string name = std::to_string (p) + " " + recipes[p].name;

        // A held note, breath 0.
        auto quiet = engineWith (patch);
        quiet->processMidiMessage (0xb0, quiet->getBreathCC(), 0, 0);
        quiet->processMidiMessage (0x90, 60, 100, 0);
        const double silentDb = peakDb (render (*quiet, (int)rate / 2, 64));
        if (silentDb > -90.0)
            failures += name + ": sounds without breath at " + std::to_string (silentDb) + " dBFS\n";

        // Breath and note, then both end; the engine runs until it goes idle.
        auto e = engineWith (patch);
        blowNote (*e, 60);
        const double playingDb = peakDb (render (*e, (int)rate / 2, 64));
        e->processMidiMessage (0xb0, e->getBreathCC(), 0, 0);
        e->processMidiMessage (0x80, 60, 0, 0);
        std::vector<float> last;
        int blocks = 0;
        const int limit = 60 * (int)rate / millisecond; // a minute of release at most
        for (; blocks < limit && e->getDspState().tailCountdown > 0; ++blocks)
            last = render (*e, millisecond, millisecond);
        ASSERT_LT (blocks, limit) << name << " never goes idle";
        const double lastDb = peakDb (last);
        if (playingDb < -40.0)
            failures += name + ": hardly sounds with breath (" + std::to_string (playingDb) + " dBFS)\n";
        if (lastDb > -60.0)
            failures += name + ": cut at " + std::to_string (lastDb) + " dBFS when the engine goes idle\n";
    }
    EXPECT_EQ (failures, "");
}
} // namespace
