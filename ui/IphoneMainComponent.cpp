#include "ui/IphoneMainComponent.h"

#include "ui/PlaceholderPainting.h"

IphoneMainComponent::IphoneMainComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void IphoneMainComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff23313f), "IphoneMainComponent");
}
