#include "ui/MacCardComponent.h"

#include "ui/PlaceholderPainting.h"

MacCardComponent::MacCardComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void MacCardComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff1e2a3a), "MacCardComponent");
}
