/*
 * Turns a knob's value into note, frequency or time text for the base class to draw in the centre.
 */
#include "ui/ZelLookAndFeelUnits.h"

#include <cmath>

juce::String ZelLookAndFeelBpm::getSliderValueText (juce::Slider& slider)
{
    const double v = slider.getValue();
    const int last = (int)zelNoteValueTexts.size() - 1;
    // Truncate towards zero first, as the table index is the integer part of the value.
    const int index = std::isnan (v) ? 0 : (int)juce::jlimit (0.0, (double)last, std::trunc (v));
    // A value of 8.9 gives index 8, "1/4"; NaN gives index 0, "4/1".
    return zelNoteValueTexts[(size_t)index];
}

juce::String ZelLookAndFeelHz::getSliderValueText (juce::Slider& slider)
{
    const double v = slider.getValue();
    if (v >= 1000.0)
        return juce::String (v / 1000.0, v >= 10000.0 ? 1 : 2) + "k";
    return ZelLookAndFeel::getSliderValueText (slider);
}

juce::String ZelLookAndFeelSec::getSliderValueText (juce::Slider& slider)
{
    const double v = slider.getValue();
    // The limits are tested in rising order, so each branch relies on the ones before it.
    // Milliseconds are truncated, not rounded: 0.0129 shows "12ms".
    if (v < 1.0)
        return juce::String ((int)(v * 1000.0)) + "ms";
    if (v < 10.0)
        return juce::String (v, 2) + "s";
    if (v < 100.0)
        return juce::String (v, 1) + "s";
    return ZelLookAndFeel::getSliderValueText (slider) + "s";
}
