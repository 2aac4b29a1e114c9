#pragma once
// A slider that closes an open value-box edit (dropping the typed text) before it reacts to the
// mouse. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nxjuce
{
class NxSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;
    ~NxSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** The first NxLabel child with an open inline editor drops its edit. */
    void closeTextBoxEditor();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxSlider)
};
} // namespace nxjuce
