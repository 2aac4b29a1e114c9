/*
 * Shows JUCE's audio device selector under a caption with a close button. The constructor builds
 * the children and then sets the size, which lays them out. A click on the close button stores the
 * device state and takes the panel out of its parent without deleting it.
 */
#include "ui/settings/MobileAudioSettingsComponent.h"

#include "ui/settings/SettingsControls.h"
#include "ui/settings/StandaloneHolder.h"

MobileAudioSettingsComponent::MobileAudioSettingsComponent (juce::AudioDeviceManager* deviceManager)
{
    panelLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    // Allows up to two inputs and two outputs, shown as stereo pairs, with MIDI inputs but no MIDI
    // output. Without a manager a plain component takes its place, so deviceArea is never null in
    // the code below.
    if (deviceManager != nullptr)
        deviceArea = std::make_unique<juce::AudioDeviceSelectorComponent> (*deviceManager, 0, 2, 0, 2, true,
                                                                           false, true, false);
    else
        deviceArea = std::make_unique<juce::Component>();
    deviceArea->setLookAndFeel (panelLookAndFeel.get());
    addAndMakeVisible (*deviceArea);

    closeButton = std::make_unique<juce::TextButton> (TRANS ("X"));
    settingscontrols::styleCloseButton (*closeButton);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    caption = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio Device Settings"));
    caption->setFont (juce::FontOptions (20.0f));
    caption->setBounds (16, 8, 320, 24);
    addAndMakeVisible (*caption);

    // Comes last because resized() dereferences deviceArea and closeButton.
    setSize (baseWidth, baseHeight);
}

MobileAudioSettingsComponent::~MobileAudioSettingsComponent()
{
    // JUCE requires a look-and-feel to be detached from its components before it is destroyed,
    // which happens on the next line.
    deviceArea->setLookAndFeel (nullptr);
    panelLookAndFeel = nullptr;
    deviceArea = nullptr;
    closeButton = nullptr;
    caption = nullptr;
}

void MobileAudioSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;
    standaloneholder::saveAudioDeviceState();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void MobileAudioSettingsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    deviceArea->setBounds (0, 40, w - 40, h - 40);
    closeButton->setBounds (w / 2 + 252, 8, 24, 24);
}

void MobileAudioSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}
