#pragma once
// Knob look-and-feels that show the value in musical or physical units.
#include "ui/ZelLookAndFeel.h"

#include <array>

/** The 23 note values of tempo-synced rates, indexed by the knob value. */
inline constexpr std::array<const char*, 23> zelNoteValueTexts{
    "4/1",   "3/1",  "2/1",  "1/1",   "1/2.",  "1/2",  "1/4.",  "1/2T",  "1/4",  "1/8.",  "1/4T", "1/8",
    "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64.", "1/32T", "1/64", "1/64T", "1/128"};

/** Note values: the table entry at the knob value truncated to an integer; values outside the
    table show its nearest end. */
class ZelLookAndFeelBpm : public ZelLookAndFeel
{
public:
    juce::String getSliderValueText (juce::Slider&) override;
};

/** Frequencies: from 1000 up in kilohertz ("1.50k", "12.0k"), below that the slider's own text. */
class ZelLookAndFeelHz : public ZelLookAndFeel
{
public:
    juce::String getSliderValueText (juce::Slider&) override;
};

/** Times: "250ms" below one second, "2.50s" and "12.5s" up to 100 s, then the slider's own text
    followed by "s". */
class ZelLookAndFeelSec : public ZelLookAndFeel
{
public:
    juce::String getSliderValueText (juce::Slider&) override;
};
