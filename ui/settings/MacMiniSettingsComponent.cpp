/*
 * Builds the compact settings page and routes its events. The constructor creates the controls
 * through the Builder and stores those with behaviour in slots inherited from
 * SettingsComponentBase; refreshControls then fills them from the processor and its engine. User
 * input arrives in the listener callbacks, which hand it to the base's handlers, where a control
 * is recognised by comparing its pointer with the slots. The close button is kept outside those
 * slots and handled here.
 */
#include "ui/settings/MacMiniSettingsComponent.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/settings/SettingsControls.h"

using settingscontrols::Builder;

MacMiniSettingsComponent::MacMiniSettingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    Builder b (*this, controls, settingscontrols::Metric::portable);
    const juce::Colour labelBackground (0xff202020);

    close = &b.textButton ("X", {}, this);
    settingscontrols::styleCloseButton (*close);
    auto& title = b.label ("SETTINGS", {8, 8, 128, 24}, 24.0f);
    title.setColour (juce::Label::textColourId, juce::Colour (0xc0ffffff));
    audioSetupButton = &b.textButton ("Open Audio and MIDI Setup...", {24, 120, 248, 24}, this);
    saveOnCloudToggle = &b.toggle ("Save presets on iCloud", {296, 216, 248, 24}, this);
    b.label ("Knob Mode", {296, 72, 88, 24});
    knobModeRotaryToggle = &b.toggle ("Rotary", {384, 72, 80, 24}, this);
    knobModeVerticalToggle = &b.toggle ("Vertical", {472, 72, 88, 24}, this);
    programChangeToggle = &b.toggle ("Receive MIDI Program Change", {296, 40, 248, 24}, this);
    breathControlChooser = &b.chooser ({136, 200, 136, 24}, this);
    b.label ("Breath Control", {24, 200, 112, 24});
    restoreFactoryButton = &b.textButton ("Restore Factory Presets", {296, 184, 248, 24}, this);
    loadPresetsButton = &b.textButton ("Load all programs...", {}, this);
    backupPresetsButton = &b.textButton ("Backup all programs...", {296, 104, 248, 24}, this);
    switchToDesktopButton = &b.textButton ("Switch to Desktop View", {24, 40, 248, 24}, this);
    b.label ("View Size", {24, 80, 80, 24});
    viewSizeSmallToggle = &b.textButton ("Small", {112, 80, 72, 24}, this);
    viewSizeLargeToggle = &b.textButton ("Large", {200, 80, 72, 24}, this);
    tuningSlider = &b.tuningSlider ({80, 160, 176, 24}, this);
    b.label ("Hz", {256, 160, 32, 24});
    b.label ("Tuning", {24, 160, 56, 24});
    vibratoControlChooser = &b.chooser ({136, 232, 136, 24}, this);
    b.label ("Vibrato Control", {24, 232, 112, 24});
    b.label ("Glide Control", {24, 264, 112, 24});
    glideControlChooser = &b.chooser ({136, 264, 136, 24}, this);
    b.label ("User Name:", {296, 248, 88, 24});
    b.label ("Trip Key:", {296, 280, 72, 24});
    userNameLabel = &b.editableLabel ("XXX", {376, 248, 168, 24}, labelBackground, this);
    tripKeyLabel = &b.editableLabel ("XXX", {360, 280, 160, 24}, labelBackground, this);
    tripHelpButton = &b.textButton ("?", {520, 280, 24, 24}, this);

    // Runs after the slots are filled, because it skips every slot that is still null.
    refreshControls();
    // Must follow refreshControls, which makes this toggle visible on Apple systems in the
    // stand-alone and AUv3 wrappers.
    saveOnCloudToggle->setVisible (false);
    // Triggers resized(), which uses close and loadPresetsButton without a null check, so both
    // have to exist by now.
    setSize (baseWidth, baseHeight);
}

MacMiniSettingsComponent::~MacMiniSettingsComponent()
{
    // Done here because the base destructor deletes the labels, and by then the listener part of
    // this class is already gone.
    commitOpenEdits();
}

void MacMiniSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == close)
    {
        if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor()))
            editor->showSettingsPanel (false); // deletes this page: nothing may follow
        return;
    }
    handleButtonClicked (button);
}

void MacMiniSettingsComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    handleComboBoxChanged (comboBox);
}

void MacMiniSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    handleSliderValueChanged (slider);
}

void MacMiniSettingsComponent::resized()
{
    // Both offsets count from the centre line: at the base width of 568 the close button lands at
    // 284 + 252 = 536 and the load button at 284 + 12 = 296, the left edge of the right-hand
    // column.
    close->setBounds (getWidth() / 2 + 252, 8, 24, 24);
    loadPresetsButton->setBounds (getWidth() / 2 + 12, 144, 248, 24);
}

void MacMiniSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}
