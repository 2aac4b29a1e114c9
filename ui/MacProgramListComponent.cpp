#include "ui/MacProgramListComponent.h"

#include "ui/PlaceholderPainting.h"

MacProgramListComponent::MacProgramListComponent (ZelAudioProcessor& p, bool) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void MacProgramListComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff2a3a3a), "MacProgramListComponent");
}
