/*
 * Turns a controller number into its display label by plain indexing into a constant table, where
 * a label's position is its number and a static_assert ties the table's length to the bound that
 * the lookup checks.
 */
#include "processor/ControllerNames.h"

#include <iterator>

namespace
{
// clang-format off
constexpr const char* names[] = {
    "00:BANK", "01:MODULATION", "02:BREATH", "03", "04:FOOT CTRL", "05:PORTA TIME", "06:DATA ENTRY",
    "07:VOLUME", "08:BAL CTRL", "09", "10:PAN", "11:EXPRESSION", "12", "13", "14", "15",
    "16:GENERAL 1", "17:GENERAL 2", "18:GENERAL 3", "19:GENERAL 4",
    "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31",
    "32:BANK LSB", "33:MOD LSB", "34:BREATH LSB", "35", "36:FOOT LSB", "37:PORTA T LSB", "38:DATA LSB",
    "39:VOLUME LSB", "40:BAL LSB", "41", "42:PAN LSB", "43:EXP LSB", "44", "45", "46", "47",
    "48:GEN 1 LSB", "49:GEN 2 LSB", "50:GEN 3 LSB", "51:GEN 4 LSB",
    "52", "53", "54", "55", "56", "57", "58", "59", "60", "61", "62", "63",
    "64:HOLD 1", "65:PORTA SW", "66:SOSTENUTO", "67:SOFT", "68", "69:HOLD 2", "70:PATCH SEL",
    "71:RESONANCE", "72:REL TIME", "73:ATK TIME", "74:FC", "75:DECAY TIME", "76:VIB RATE",
    "77:VIB DEPTH", "78:VIB DELAY", "79", "80:GEN 5", "81:GEN 6", "82:GEN 7", "83:GEN 8",
    "84", "85", "86", "87", "88", "89", "90",
    "91:REVERB", "92:TREMOLO", "93:CHORUS", "94:CELESTE", "95:PHASER",
    "AFT TOUCH",
};
// clang-format on
static_assert (std::size (names) == controllerNameCount);
} // namespace

juce::String getControllerName (int number)
{
    // Both ends are checked because number is signed: -1 and 97 give an empty string, while 96,
    // the last slot, gives "AFT TOUCH". Without this the index below could run outside the array.
    if (number < 0 || number >= controllerNameCount)
        return {};
    return names[number];
}
