/*
 * Checks the text getControllerName gives for a controller number: 0 to 95 carry their own number,
 * 96 is channel pressure, and the numbers tried outside that range give an empty text.
 */
#include "processor/ControllerNames.h"

#include <gtest/gtest.h>

namespace
{
TEST (SettingsControllerNames, NamesControllersAndChannelPressure)
{
    const std::pair<int, const char*> cases[] = {
        {0, "00:BANK"}, {2, "02:BREATH"},  {3, "03"},         {9, "09"}, {37, "37:PORTA T LSB"},
        {74, "74:FC"},  {95, "95:PHASER"}, {96, "AFT TOUCH"}, {97, ""},  {-1, ""},
    };
    for (const auto& [number, name] : cases)
        EXPECT_EQ (getControllerName (number), name) << number;

    // Every controller entry starts with its own two-digit number; no entry is empty.
    for (int n = 0; n < 96; ++n)
    {
        const auto name = getControllerName (n);
        EXPECT_EQ (name.substring (0, 2), juce::String (n).paddedLeft ('0', 2)) << n;
        // "03" passes by its length of two, "74:FC" by the colon at index 2.
        EXPECT_TRUE (name.length() == 2 || name[2] == ':') << name;
    }
}
} // namespace
