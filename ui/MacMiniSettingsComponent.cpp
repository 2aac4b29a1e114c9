/*
 * Shows a fixed-size placeholder panel: the constructor sets the size and paint leaves the drawing
 * to a helper.
 */
#include "ui/MacMiniSettingsComponent.h"

#include "ui/PlaceholderPainting.h"

MacMiniSettingsComponent::MacMiniSettingsComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void MacMiniSettingsComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff3a302a), "MacMiniSettingsComponent");
}
