#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** A small round lamp whose brightness follows a level from 0 to 1: a black disc with the lamp
    colour over it at the level's opacity, or, when given a filmstrip, the frame the level picks.
    Message thread only; repaints only when the level or the colour changes. */
class ZelLed : public juce::Component
{
public:
    ZelLed() = default;
    ~ZelLed() override = default;

    /** Stores the level and repaints; an equal level does nothing. */
    void setLevel (float newLevel);
    float getLevel() const noexcept { return level; }

    /** Stores the colour and repaints. */
    void setLampColour (juce::Colour newColour);

    /** Shows frames of a vertical strip of equally high frames instead of the disc. */
    void setFilmstrip (const juce::Image& strip, int numFrames);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Image filmstrip;
    int frameCount = 0;
    float level = 0.0f;
    juce::Colour colour; // transparent black until the owner sets one

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelLed)
};
