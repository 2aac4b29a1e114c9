/*
 * Shows a fixed-size placeholder panel, drawn by the shared helper with its own colour and name.
 */
#include "ui/MacSettingsComponent.h"

#include "ui/PlaceholderPainting.h"

MacSettingsComponent::MacSettingsComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void MacSettingsComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff3a2a2a), "MacSettingsComponent");
}
