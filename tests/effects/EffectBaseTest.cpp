// The effect base: ring timing and capacity, producers on several threads, the text rules,
// access by id, and the published parameter tables.
#include "FxTestUtil.h"
#include "ProbeUnit.h"
#include "effects/ZelChorus.h"
#include "effects/ZelDelay.h"
#include "effects/ZelPhaser.h"
#include "effects/ZelReverb.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

using namespace fxtest;

namespace
{
/** The first sample of out at which value shows, or -1. */
int firstSampleOf (const std::vector<float>& out, float value)
{
    // The match is exact, with no tolerance, which works because callers search for small whole
    // numbers that a float holds without rounding.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == value)
            return static_cast<int> (i);
    return -1;
}
} // namespace

// Checks that entries land on 64-sample groups rather than on their own sample. An entry for time
// 100 falls in the group 64 to 127, so it shows from sample 64, 36 samples early; one for 255
// shows from 192.
TEST (EffectRing, EntryTakesEffectAtTheStartOfItsGroup)
{
    struct Case
    {
        // The first group of any block takes entries due by sample 63, even past a short block's
        // end. expected -1: not within this block.
        int sampleTime, blockSize, expected;
    };
    // Time 300 lies past a 256-sample block, so the value must not show in it. With a 30-sample
    // block, time 40 still shows at sample 0 because it is within the first 64, while time 64
    // misses that group by one sample.
    const Case cases[] = {{0, 256, 0},    {63, 256, 0}, {64, 256, 64}, {100, 256, 64}, {255, 256, 192},
                          {300, 256, -1}, {40, 30, 0},  {63, 1, 0},    {64, 30, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "time " << c.sampleTime << " block " << c.blockSize);
        // A fresh unit for each case, so a 7 left by the previous case cannot be mistaken for this
        // one's.
        ProbeUnit unit;
        unit.setParameter (0, 7.0f, c.sampleTime);
        const Stereo first = run (unit, Stereo (static_cast<size_t> (c.blockSize)), c.blockSize);
        EXPECT_EQ (firstSampleOf (first.left, 7.0f), c.expected);
        // Whatever was late is applied after the block, so the next block starts with it.
        const Stereo next = run (unit, Stereo (4), 4);
        EXPECT_EQ (next.left[0], 7.0f);
    }
}

// Entries leave the ring strictly in the order they were queued. The second entry is due at 0 but
// shows at 64, the start of the group that holds sample 100, because the entry ahead of it has to
// go first.
TEST (EffectRing, LaterEntryWaitsBehindOneNotYetDue)
{
    ProbeUnit unit;
    unit.setParameter (0, 1.0f, 100);
    unit.setParameter (1, 2.0f, 0); // due at once, but queued behind the first
    const Stereo out = run (unit, Stereo (256), 256);
    EXPECT_EQ (firstSampleOf (out.left, 1.0f), 64);
    EXPECT_EQ (firstSampleOf (out.right, 2.0f), 64);
}

// Fills the ring with no processing in between, then shows that a single one-sample block empties
// it, since each entry is due at time 0.
TEST (EffectRing, HoldsAtMost1023PendingEntries)
{
    ProbeUnit unit;
    int accepted = 0;
    // Values count up from 1, so the value left after draining also tells which entry was the last
    // to be accepted: 1023 means the newest was refused and no older one overwritten.
    for (int i = 1; i <= 1024; ++i)
        accepted += unit.trySet (0, static_cast<float> (i), 0) ? 1 : 0;
    EXPECT_EQ (accepted, 1023);
    const Stereo out = run (unit, Stereo (1), 1);
    EXPECT_EQ (out.left[0], 1023.0f);       // the 1024th was dropped
    EXPECT_TRUE (unit.trySet (0, 5.0f, 0)); // drained: room again
}

// Numbers are read from the front of the text and the rest is ignored, so "  12.5xyz" gives 12.50.
// Finite values are clamped, but "-inf" gives 0.00 and not the minimum -2000. Hexadecimal is
// accepted: "-0X1.8p3" is -(1.5 * 8) = -12, while "0x" without digits stops after the zero. Switch
// words ignore case, choice names do not.
TEST (EffectText, ReadAndWriteRules)
{
    struct Case
    {
        int row;
        const char* text;
        // Text read back after the write, so it covers parsing, clamping and formatting together.
        // Two decimals are kept, and the exact tie 0.125 comes out as 0.12.
        const char* expected;
    };
    // Probe rows: 0 continuous (-2000..2000), 2 switch (default On), 3 integer (default 4),
    // 4 choice One/Two/Three (default Three).
    const Case cases[] = {
        {0, "0.25", "0.25"},  {0, "15000", "2000.00"},   {0, "-3.14159", "-3.14"}, {0, "  12.5xyz", "12.50"},
        {0, "+7", "7.00"},    {0, "abc", "0.00"},        {0, "1e3", "1000.00"},    {0, "nan", "0.00"},
        {0, "-inf", "0.00"},  {0, "1e999", "0.00"},      {0, "1e-999", "0.00"},    {0, "0.125", "0.12"},
        {0, "0x1A", "26.00"}, {0, "-0X1.8p3", "-12.00"}, {0, "0x", "0.00"},        {0, "0xg", "0.00"},
        {2, "off", "Off"},    {2, "ON", "On"},           {2, "oFf", "Off"},        {2, "yes", "On"},
        {2, "1", "On"},       {3, "2.6", "3"},           {3, "-1.4", "-1"},        {3, "99", "10"},
        {4, "Two", "Two"},    {4, "two", "Three"},       {4, "One", "One"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "row " << c.row << " text '" << c.text << "'");
        ProbeUnit unit;
        unit.setParameter (2, 0.0f, 0); // so "yes" visibly falls back to the default On
        // Moves the choice away from its default Three, so that the unmatched "two" has to bring
        // Three back rather than merely leave it in place.
        unit.setParameter (4, 0.0f, 0);
        unit.setParameterFromText (c.row, c.text);
        EXPECT_EQ (unit.getParameterText (c.row), c.expected);
    }
    // A switch set by value turns on from 0.5 upwards: 0.5 reads On and 0.49 reads Off.
    ProbeUnit unit;
    unit.setParameter (2, 0.5f, 0);
    EXPECT_EQ (unit.getParameterText (2), "On");
    unit.setParameter (2, 0.49f, 0);
    EXPECT_EQ (unit.getParameterText (2), "Off");
    // An index outside the table gives empty text.
    EXPECT_EQ (unit.getParameterText (5), "");
    EXPECT_EQ (unit.getParameterText (-1), "");
}

// The same text rules on the real units. Finite numbers go to the nearer limit of the row, so a
// Chorus Rate of 0 becomes 0.02, while "nan" and unknown switch words bring back the row's
// default.
TEST (EffectText, ProgramTextIsClampedToTheUnitsRows)
{
    struct Case
    {
        const char* unit;
        const char* id;
        const char* text;
        // Formatted with two decimals, so the Time minimum of 0.001 that "-5" is clamped to reads
        // as 0.00.
        const char* expected;
    };
    const Case cases[] = {
        {"ZEL Delay", "Depth", "20", "10.00"},       {"ZEL Delay", "Time", "1e30", "2.00"},
        {"ZEL Delay", "Time", "-5", "0.00"},         {"ZEL Delay", "Lowpass", "nan", "20000.00"},
        {"ZEL Reverb", "Size", "20", "10.00"},       {"ZEL Reverb", "WetDry", "inf", "10.00"},
        {"ZEL Chorus", "Rate", "1e9", "10.00"},      {"ZEL Chorus", "Rate", "0", "0.02"},
        {"ZEL Phaser", "Feedback", "-50", "-10.00"}, {"ZEL Phaser", "Lowpass", "11", "10.00"},
        {"ZEL Phaser", "Bypass", "maybe", "Off"},    {"ZEL Delay", "Lowpass", "15000", "15000.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.unit << " " << c.id << " '" << c.text << "'");
        std::unique_ptr<NxfxCore> unit;
        const std::string name = c.unit;
        if (name == "ZEL Delay")
            unit = std::make_unique<ZelDelay>();
        else if (name == "ZEL Reverb")
            unit = std::make_unique<ZelReverb>();
        else if (name == "ZEL Chorus")
            unit = std::make_unique<ZelChorus>();
        else
            unit = std::make_unique<ZelPhaser>();
        // The last branch above builds a phaser for whatever name is left, so this check catches a
        // mistyped unit name in the table.
        EXPECT_EQ (unit->getName(), name);
        const int index = unit->findParameterIndex (c.id);
        // An assert, because -1 would make the write and the read below meaningless; it ends the
        // whole test, including the remaining cases.
        ASSERT_GE (index, 0);
        unit->setParameterFromText (index, c.text);
        EXPECT_EQ (unit->getParameterText (index), c.expected);
    }
}

// Program files must read the same on every machine: a decimal comma locale changes nothing.
TEST (EffectText, NumbersIgnoreTheProcessLocale)
{
    // A null locale only queries the current setting. The result is copied because a later
    // setlocale call may overwrite the string it points to.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale (LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no de_DE locale installed";
    ZelDelay delay;
    delay.setParameterFromText (1, "0.75");
    const std::string written = delay.getParameterText (1);
    delay.setParameterFromText (1, "1,5");
    const std::string comma = delay.getParameterText (1);
    // The locale belongs to the whole process, so it is put back before the checks and later tests
    // do not run under the German one.
    std::setlocale (LC_ALL, previous.c_str());
    EXPECT_EQ (written, "0.75");
    EXPECT_EQ (comma, "1.00"); // the comma ends the number, as in the "C" locale
}

// Unknown, empty and null ids must be ignored on writing, and an unknown id reads as 0 with index
// -1.
TEST (EffectAccess, ById)
{
    ZelReverb reverb;
    // Snapshot of Size and Wet/Dry, whose defaults are 3 and 10; a stray write of 9 to either
    // would change the joined text.
    const std::string before = reverb.getParameterText (1) + reverb.getParameterText (4);
    reverb.setParameterByName ("Room", 9.0f, 0);
    reverb.setParameterByName ("", 9.0f, 0);
    reverb.setParameterByName (nullptr, 9.0f, 0);
    EXPECT_EQ (reverb.getParameterText (1) + reverb.getParameterText (4), before);
    EXPECT_EQ (reverb.getParameterByName ("Room"), 0.0f);
    EXPECT_EQ (reverb.findParameterIndex ("Room"), -1);

    reverb.setParameterByName ("Size", 7.0f, 0);
    EXPECT_EQ (reverb.getParameterByName ("Size"), 7.0f);
    EXPECT_EQ (reverb.getParameterText (1), "7.00");

    // Out-of-range indices are ignored and read as 0.
    ZelDelay delay;
    // The delay has rows 0 to 5, so 6 is the first index past the end.
    delay.setParameter (6, 1.0f, 0);
    delay.setParameter (-1, 1.0f, 0);
    EXPECT_EQ (delay.getParameter (6), 0.0f);
    EXPECT_EQ (delay.getParameterInfo (6), nullptr);
    EXPECT_EQ (delay.getParameterInfo (-1), nullptr);
    EXPECT_EQ (delay.getFactor(), 1.0f);
    // A marker value: for a row without choices the call returns null and must leave the caller's
    // count alone.
    int untouched = 42;
    EXPECT_EQ (delay.getParameterChoices (0, &untouched), nullptr);
    EXPECT_EQ (untouched, 42);
}

// Program files and host sessions depend on these rows: a change here must be deliberate.
TEST (EffectTables, PublishedRows)
{
    // One expected table row; the numbers in the lists below follow this field order: minimum,
    // maximum, default, step.
    struct Row
    {
        const char *name, *id, *unit;
        int type;
        float minValue, maxValue, defaultValue, step;
    };
    struct Unit
    {
        // The owning pointer makes this struct movable but not copyable, so each entry is built in
        // place as a temporary and moved into the vector.
        std::unique_ptr<NxfxCore> unit;
        const char* name;
        std::vector<Row> rows;
    };
    std::vector<Unit> units;
    units.push_back ({std::make_unique<ZelPhaser>(),
                      "ZEL Phaser",
                      {{"Bypass", "Bypass", "", Switch, 0, 1, 0, 1},
                       {"Stereo", "Stereo", "", Continuous, 0, 10, 2.5f, 0.1f},
                       {"Speed", "Speed", "Hz", Continuous, 0.02f, 10, 1, 0.02f},
                       {"Feedback", "Feedback", "", Continuous, -10, 10, 5, 0.1f},
                       {"Lowpass", "Lowpass", "", Continuous, 0, 10, 2, 0.1f},
                       {"Wet/Dry", "WetDry", "", Continuous, -10, 10, 5, 0.1f}}});
    units.push_back ({std::make_unique<ZelChorus>(),
                      "ZEL Chorus",
                      {{"Bypass", "Bypass", "", Switch, 0, 1, 0, 1},
                       {"Rate", "Rate", "Hz", Continuous, 0.02f, 10, 1, 0.02f},
                       {"Depth", "Depth", "", Continuous, 0, 10, 7, 0.1f},
                       {"Mix", "Mix", "", Continuous, 0, 10, 10, 0.1f}}});
    units.push_back ({std::make_unique<ZelDelay>(),
                      "ZEL Delay",
                      {{"Bypass", "Bypass", "", Switch, 0, 1, 0, 1},
                       {"Time", "Time", "sec", Continuous, 0.001f, 2, 0.25f, 0.001f},
                       {"Depth", "Depth", "", Continuous, 0, 10, 2.5f, 0.1f},
                       {"Lowpass", "Lowpass", "Hz", Continuous, 10, 20000, 20000, 10},
                       {"Highpass", "Highpass", "Hz", Continuous, 10, 20000, 10, 10},
                       {"Wet/Dry", "WetDry", "", Continuous, 0, 10, 3, 0.1f}}});
    units.push_back ({std::make_unique<ZelReverb>(),
                      "ZEL Reverb",
                      {{"Bypass", "Bypass", "", Switch, 0, 1, 0, 1},
                       {"Size", "Size", "", Continuous, 0, 10, 3, 0.1f},
                       {"Width", "Width", "", Continuous, 0, 10, 5, 0.1f},
                       {"High Damp", "HighDamp", "", Continuous, 0, 10, 10, 0.1f},
                       {"Wet/Dry", "WetDry", "", Continuous, 0, 10, 10, 0.1f}}});
    for (const Unit& u : units)
    {
        SCOPED_TRACE (u.name);
        EXPECT_EQ (u.unit->getName(), u.name);
        // An assert, because the loop below indexes the expected rows by the unit's own count and
        // would read past their end if the unit had more.
        ASSERT_EQ (u.unit->getNumParameters(), static_cast<int> (u.rows.size()));
        EXPECT_EQ (u.unit->getParameterInfo (u.unit->getNumParameters()), nullptr);
        // Rows are paired by position, so swapping two otherwise unchanged rows fails as well;
        // callers address parameters by these numbers.
        for (int i = 0; i < u.unit->getNumParameters(); ++i)
        {
            const ParameterInfo& p = *u.unit->getParameterInfo (i);
            const Row& r = u.rows[static_cast<size_t> (i)];
            // Compares the characters; a plain equality check on C strings would compare the
            // pointers.
            EXPECT_STREQ (p.name, r.name);
            EXPECT_STREQ (p.id, r.id);
            EXPECT_STREQ (p.unit, r.unit);
            EXPECT_EQ (p.type, r.type);
            EXPECT_FLOAT_EQ (p.minValue, r.minValue);
            EXPECT_FLOAT_EQ (p.maxValue, r.maxValue);
            EXPECT_FLOAT_EQ (p.defaultValue, r.defaultValue);
            EXPECT_FLOAT_EQ (p.step, r.step);
            EXPECT_EQ (p.reserved, 0);
            // A new unit starts at its defaults.
            EXPECT_FLOAT_EQ (u.unit->getParameter (i), r.defaultValue);
        }
    }
}
