#pragma once
// Drawing of the panels and views that stand in until their own implementation arrives: the
// background colour and the class name, centred.
#include <juce_gui_basics/juce_gui_basics.h>

namespace placeholder
{
inline void paint (juce::Graphics& g, const juce::Component& component, juce::Colour background,
                   const juce::String& name)
{
    g.fillAll (background);
    g.setColour (background.contrasting (0.8f));
    g.setFont (juce::FontOptions (juce::jmax (14.0f, (float)component.getHeight() / 16.0f)));
    g.drawText (name, component.getLocalBounds(), juce::Justification::centred);
}
} // namespace placeholder
