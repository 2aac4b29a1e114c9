// The parameter table is part of the file format and the host's parameter set: freeze its shape,
// and check the text forms of values in both directions and under a German numeric locale.
#include "engine/ParameterTable.h"
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace
{
// Pins the 200-row parameter table: the row checks run over the whole table, then single rows and
// choice lists are compared with fixed values. The text tests convert in both directions with
// getParameterText and parameterValueFromText, first from case lists, then with random values for
// each row. The last test repeats a few conversions with the process locale set to German, and
// puts the saved locale back at its end because the setting is shared by the whole process.
TEST (ParameterTable, ShapeIsFrozen)
{
    ASSERT_EQ (getNumParameters(), 200);
    EXPECT_EQ (getParameterInfo (200), nullptr);
    EXPECT_EQ (getParameterInfo (-1), nullptr);
    EXPECT_STREQ (getParameterInfo (199)->id, "Dummy199");

    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i)
    {
        const ParameterInfo& row = *getParameterInfo (i);
        SCOPED_TRACE (row.id);
        EXPECT_TRUE (ids.insert (row.id).second) << "duplicate id";
        // The id serves as the element name in the program XML, where a space would end the name.
        EXPECT_EQ (std::strchr (row.id, ' '), nullptr);
        EXPECT_GE (row.type, 0);
        EXPECT_LE (row.type, 4);
        EXPECT_LE (row.minValue, row.defaultValue);
        EXPECT_LE (row.defaultValue, row.maxValue);
        EXPECT_EQ (row.reserved, 0);
        // Starts at -1 so that the check for 0 below proves the call writes count even when it
        // returns no list.
        int count = -1;
        const char* const* choices = getParameterChoices (i, count);
        if (row.type == Choice)
        {
            ASSERT_NE (choices, nullptr);
            EXPECT_EQ (row.minValue, 0.0f);
            // The value of a choice row is an index into its list, so a list of 56 entries needs a
            // maximum of 55.
            EXPECT_EQ ((int)row.maxValue + 1, count);
        }
        else
        {
            EXPECT_EQ (choices, nullptr);
            EXPECT_EQ (count, 0);
        }
        if (i == 140 || i >= 152)
        {
            EXPECT_EQ (std::string (row.name), "dummy " + std::to_string (i));
            EXPECT_EQ (std::string (row.id), "Dummy" + std::to_string (i));
        }
    }

    // Rows whose quirks files and hosts depend on.
    EXPECT_EQ (getParameterInfo (70)->step, 0.1f); // Eg3Retrigger
    EXPECT_EQ (getParameterInfo (75)->step, 1.0f);
    // The two sync ids differ in case, and ids are matched by exact case on reading. Making them
    // uniform would drop the stored value of one of them from existing files.
    EXPECT_STREQ (getParameterInfo (78)->id, "Lfo1BPMSync");
    EXPECT_STREQ (getParameterInfo (82)->id, "Lfo2BpmSync");
    EXPECT_STREQ (getParameterInfo (116)->unit, "Seminotes");
    EXPECT_STREQ (getParameterInfo (117)->unit, "Seminotes");
    EXPECT_STREQ (getParameterInfo (37)->name, "Filter 1 Cutoff");
    EXPECT_STREQ (getParameterInfo (37)->id, "Filter1Frequency");
    EXPECT_EQ (getParameterInfo (37)->defaultValue, 1.7f);
    EXPECT_EQ (getParameterInfo (134)->type, Continuous);
    EXPECT_EQ (getParameterInfo (134)->step, 1.0f);
    EXPECT_EQ (getParameterInfo (141)->minValue, 0.1f);
    EXPECT_EQ (getParameterInfo (141)->maxValue, 1000.0f);
    EXPECT_EQ (getParameterInfo (144)->maxValue, 25.0f);
    EXPECT_EQ (getParameterInfo (84)->defaultValue, 12.0f); // MOD 1: EG 1 (+) to OSC 1 Pitch
    EXPECT_EQ (getParameterInfo (86)->defaultValue, 3.0f);

    // Choice lists are file format: spot the ends and the punctuation.
    int count = 0;
    const char* const* sources = getParameterChoices (84, count);
    ASSERT_EQ (count, 56);
    EXPECT_STREQ (sources[55], "OSC 4 Noise (+-)");
    const char* const* destinations = getParameterChoices (86, count);
    ASSERT_EQ (count, 45);
    EXPECT_STREQ (destinations[25], "OSC 4 Noise Level");
    const char* const* waves = getParameterChoices (130, count);
    ASSERT_EQ (count, 62);
    EXPECT_STREQ (waves[0], "Ext.In L+R");
    EXPECT_STREQ (waves[61], "LC_TC_MH_T8");
    const char* const* beats = getParameterChoices (138, count);
    ASSERT_EQ (count, 23);
    EXPECT_STREQ (beats[4], "1/2.");
    EXPECT_STREQ (beats[8], "1/4");
    EXPECT_STREQ (getParameterChoices (146, count)[1], "BRxEG1");
}

struct TextCase
{
    int index;
    float value;
    const char* text;
};

TEST (ParameterText, ValueToText)
{
    // Choice values lose their fraction, so 2.9 prints entry 2, and a value with no entry, such as
    // 7, prints as a number. Switches turn on at 0.5. Row 1 cuts -11.7 to -11 instead of rounding.
    // 0.125 is an exact tie in binary and goes to the even digit, 0.12. Rows outside the table
    // give empty text.
    const TextCase cases[] = {
        {36, 2.0f, "HPF12"}, {36, 2.9f, "HPF12"},   {36, 7.0f, "7.00"},       {0, 0.49f, "Off"},
        {0, 0.5f, "On"},     {1, -11.7f, "-11"},    {48, 22.0f, "22"},        {2, 5.0f, "5.00"},
        {37, 1.7f, "1.70"},  {128, -0.5f, "-0.50"}, {42, 10.0f, "10.00"},     {37, 0.125f, "0.12"},
        {130, 4.0f, "SIN"},  {138, 22.0f, "1/128"}, {46, 2.0f, "Parallel 2"}, {200, 1.0f, ""},
        {-1, 1.0f, ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ (getParameterText (c.index, c.value), c.text) << "row " << c.index << " value " << c.value;
}

TEST (ParameterText, TextToValue)
{
    const float nan = std::nanf ("");
    struct Case
    {
        int index;
        const char* text;
        float value;
    };
    // List entries match in any case but only as a whole: "sin" finds entry 4, "Sine" finds
    // nothing and gives 0. Otherwise the leading number counts and the rest is ignored. 1e39 is
    // beyond the float range, so it is treated like infinity.
    const Case cases[] = {
        {0, "on", 1.0f},
        {0, "OFF", 0.0f},
        {0, "1", 1.0f},
        {0, "0.7", 0.7f},
        {130, "sin", 4.0f},
        {130, "Sine", 0.0f},
        {36, "hpf12", 2.0f},
        {36, "HPF 12", 0.0f},
        {37, "abc", 0.0f},
        {37, "3.25xyz", 3.25f},
        {37, "  -2.5", -2.5f},
        {1, "-12", -12.0f},
        // Numbers that are not finite stand for the row default (1.7 for the cutoff).
        {37, "nan", 1.7f},
        {37, "inf", 1.7f},
        {37, "-INFINITY", 1.7f},
        {37, "1e39", 1.7f},
        {0, "nan", 0.0f},
        {200, "1", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ (parameterValueFromText (c.index, c.text), c.value)
            << "row " << c.index << " text " << c.text;
    // Null text gives 0, like text without a number, and not the row default of 1.7.
    EXPECT_EQ (parameterValueFromText (37, nullptr), 0.0f);

    // NaN has no order and cannot be clamped, so it becomes the default; an infinity does have one
    // and goes to the nearer limit.
    EXPECT_EQ (clampParameterValue (37, nan), 1.7f);
    EXPECT_EQ (clampParameterValue (37, 99.0f), 10.0f);
    EXPECT_EQ (clampParameterValue (37, -INFINITY), 0.0f);
}

TEST (ParameterText, EveryRowRoundTripsThroughText)
{
    std::mt19937 random (1234);
    for (int i = 0; i < 200; ++i)
    {
        const ParameterInfo& row = *getParameterInfo (i);
        std::uniform_real_distribution<float> dist (row.minValue, row.maxValue);
        for (int k = 0; k < 20; ++k)
        {
            const float v = dist (random);
            const std::string text = getParameterText (i, v);
            const float back = parameterValueFromText (i, text.c_str());
            // Texts are compared, not values, because printing loses precision: 11.7 in a
            // whole-number row prints "11", reads as 11 and must print "11" again.
            EXPECT_EQ (getParameterText (i, back), text) << row.id;
            if (row.type == Continuous || row.type == Cents)
            {
                // Rounding to two decimals moves a value by at most 0.005; the small extra covers
                // float error.
                EXPECT_NEAR (back, v, 0.005f + 1e-4f) << row.id;
            }
        }
    }
}

TEST (ParameterText, GermanNumericLocaleChangesNothing)
{
    // The string is copied because a later setlocale call may overwrite the one returned here.
    const std::string saved = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "the set-up must generate de_DE.UTF-8";
    char probe[32];
    // Proves that the C library now prints a decimal comma; without that, the checks below would
    // pass without testing anything.
    std::snprintf (probe, sizeof (probe), "%.2f", 1.5);
    ASSERT_STREQ (probe, "1,50") << "locale not in effect";

    EXPECT_EQ (getParameterText (37, 1.7f), "1.70");
    EXPECT_EQ (getParameterText (128, -0.5f), "-0.50");
    EXPECT_EQ (parameterValueFromText (37, "3.25"), 3.25f);
    EXPECT_EQ (parameterValueFromText (121, "-12.50"), -12.5f);
    // The comma ends the number even here, where the C library's own parser would read 1.5.
    EXPECT_EQ (param_text::parseLeadingNumber ("1,5"), 1.0);
    std::setlocale (LC_ALL, saved.c_str());
}
} // namespace
