#pragma once
// The kit's look-and-feel: value boxes of sliders are NxLabels edited in place, text editors draw a
// plain background and an outline that thickens with the focus. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nxjuce
{
class NxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NxLookAndFeel() = default;
    ~NxLookAndFeel() override;

    /** Passed to every value box made from now on. */
    std::function<juce::Component*()> keyboardParentProvider;

    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxLookAndFeel)
};
} // namespace nxjuce
