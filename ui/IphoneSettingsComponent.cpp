/*
 * Takes a fixed size of 568 x 175 and leaves all its drawing to the shared placeholder painter.
 */
#include "ui/IphoneSettingsComponent.h"

#include "ui/PlaceholderPainting.h"

IphoneSettingsComponent::IphoneSettingsComponent (ZelAudioProcessor& p) : processor (p)
{
    setSize (baseWidth, baseHeight);
}

void IphoneSettingsComponent::paint (juce::Graphics& g)
{
    placeholder::paint (g, *this, juce::Colour (0xff302a3a), "IphoneSettingsComponent");
}
