/*
 * Draws a lamp from a stored level, either as one frame of a picture strip or as a coloured disc
 * over black. The setters store a value and ask for a repaint, and paint works out the rest.
 */
#include "ui/ZelLed.h"

void ZelLed::setLevel (float newLevel)
{
    if (newLevel == level)
        return;
    level = newLevel;
    repaint();
}

void ZelLed::setLampColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void ZelLed::setFilmstrip (const juce::Image& strip, int numFrames)
{
    filmstrip = strip;
    frameCount = numFrames;
    repaint();
}

void ZelLed::paint (juce::Graphics& g)
{
    if (filmstrip.isValid() && frameCount > 0)
    {
        // Integer division: rows left over at the bottom of the strip are never shown.
        const int frameHeight = filmstrip.getHeight() / frameCount;
        // Clamped in float first: converting an infinite or huge value to int is undefined.
        const float pick = (float)frameCount * level;
        // With 10 frames, level 0.55 picks frame 5 and level 1 picks frame 9, the last; NaN fails
        // the first test and picks frame 0.
        const int frame = !(pick > 0.0f) ? 0 : pick >= (float)(frameCount - 1) ? frameCount - 1 : (int)pick;
        g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, filmstrip.getWidth(),
                     frameHeight);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black);
    g.fillEllipse (bounds);
    // NaN counts as dark, like any level at or below 0.
    const juce::uint8 alpha = !(level > 0.0f) ? 0
                              : level >= 1.0f ? 255
                                              : (juce::uint8)juce::roundToInt (level * 255.0f);
    g.setColour (colour.withAlpha (alpha));
    g.fillEllipse (bounds);
}
