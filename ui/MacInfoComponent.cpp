#include "ui/MacInfoComponent.h"

#include "ui/PlaceholderPainting.h"

MacInfoComponent::MacInfoComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void MacInfoComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff2b2b33), "MacInfoComponent");
}
