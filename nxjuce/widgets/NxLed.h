#pragma once
// A lamp: shows one frame of a vertical filmstrip, picked by a value from 0 to 1.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nxjuce
{
/** Shows one frame of a filmstrip whose frames are stacked from top to bottom, each
    (image height / frame count) pixels high and the image's full width. The frame shown is
    int (frames x value) clamped to 0 .. frames - 1, drawn stretched over the whole lamp; the lamp
    paints nothing else (no background). Message thread only. */
class NxLed : public juce::Component
{
public:
    /** A frame count below 1 counts as 1. */
    NxLed (juce::Image filmstrip, int numFrames);
    ~NxLed() override;

    /** Stores the value and repaints the lamp, but only when it differs from the stored one;
        an equal value or a NaN changes nothing. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }
    int getNumFrames() const noexcept { return numFrames; }
    const juce::Image& getFilmstrip() const noexcept { return filmstrip; }

    /** The frame a value shows on a strip of numFrames frames: the integer part of
        numFrames x value, clamped to 0 .. numFrames - 1 (NaN shows frame 0). */
    static int frameForValue (float value, int numFrames) noexcept;

    /** Called by mouseDown / mouseUp when set; the lamp does nothing else with the mouse. */
    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::function<void (const juce::MouseEvent&)> onMouseUp;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Image filmstrip; // shared image data; frames stacked vertically
    int numFrames = 1;     // at least 1
    float value = 0.0f;    // never NaN

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxLed)
};
} // namespace nxjuce
