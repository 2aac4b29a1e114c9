#include "ui/IphoneProgramList.h"

#include "ui/PlaceholderPainting.h"

IphoneProgramList::IphoneProgramList (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void IphoneProgramList::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff2a3b2a), "IphoneProgramList");
}
