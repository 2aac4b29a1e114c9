/*
 * Builds the three-column desktop settings page and routes its events. The constructor places the
 * controls through the Builder, stores them in the slots of SettingsComponentBase, sets the page's
 * size and scale, and finally lets refreshControls load the current values and decide what is
 * visible. The callbacks first pick out what this page handles itself, namely closing, the switch
 * to the mobile view and the desktop view size, and pass everything else to the base's handlers,
 * which compare the control with the slots.
 */
#include "ui/settings/MacSettingsComponent.h"

#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "ui/settings/SettingsControls.h"

using settingscontrols::Builder;

MacSettingsComponent::MacSettingsComponent (ZelAudioProcessor& p) : SettingsComponentBase (p)
{
    Builder b (*this, controls, settingscontrols::Metric::legacy);
    const juce::Colour labelBackground (0xff202020);

    auto& title = b.label ("SETTINGS", {32, 8, 136, 24}, 24.0f, true);
    title.setColour (juce::Label::textColourId, juce::Colour (0xc0ffffff));
    close = &b.textButton ("X", {8, 8, 24, 24}, this);
    settingscontrols::styleCloseButton (*close);
    audioSetupButton = &b.textButton ("Open Audio and MIDI Setup...", {32, 72, 248, 24}, this);
    saveOnCloudToggle = &b.toggle ("Save programs on iCloud", {312, 192, 248, 24}, this);
    b.label ("Knob Mode", {592, 64, 104, 24});
    knobModeRotaryToggle = &b.toggle ("Rotary", {672, 64, 96, 24}, this);
    knobModeVerticalToggle = &b.toggle ("Vertical", {768, 64, 96, 24}, this);
    programChangeToggle = &b.toggle ("Receive MIDI Program Change", {32, 272, 248, 24}, this);
    breathControlChooser = &b.chooser ({144, 304, 136, 24}, this);
    b.label ("Breath Control", {32, 304, 112, 24});
    restoreFactoryButton = &b.textButton ("Restore Factory Presets", {312, 152, 248, 24}, this);
    loadPresetsButton = &b.textButton ("Load Presets...", {312, 112, 248, 24}, this);
    backupPresetsButton = &b.textButton ("Backup Presets...", {312, 72, 248, 24}, this);
    viewSizeChooser = &b.chooser ({424, 408, 136, 24}, this);
    const char* const sizes[] = {"Tiny", "Small", "Medium", "Large", "Huge"};
    // Item ids run from 1 (Tiny) to 5 (Huge), because JUCE reserves 0 for no selection. The id is
    // the value exchanged with the processor as the desktop editor size.
    for (int i = 0; i < 5; ++i)
        viewSizeChooser->addItem (TRANS (sizes[i]), i + 1);
    viewSizeLabel = &b.label ("View Size", {312, 408, 104, 24});
    switchToMobileButton = &b.textButton ("Switch to Mobile View", {312, 392, 248, 24}, this);
    tuningSlider = &b.tuningSlider ({88, 112, 176, 24}, this);
    b.label ("Hz", {264, 120, 32, 24});
    b.label ("Tuning", {32, 112, 56, 24});
    b.label ("Vibrato Control", {32, 336, 112, 24});
    vibratoControlChooser = &b.chooser ({144, 336, 136, 24}, this);
    b.label ("Glide Control", {32, 368, 112, 24});
    glideControlChooser = &b.chooser ({144, 368, 136, 24}, this);
    // The index is the unit number that handleButtonClicked passes to setFxBypass, so Phaser has
    // to stay 0 and Chorus 1, although Chorus is built first.
    fxBypassToggles[1] = &b.toggle ("Chorus", {120, 176, 80, 24}, this);
    fxBypassToggles[0] = &b.toggle ("Phaser", {32, 176, 80, 24}, this);
    fxBypassToggles[2] = &b.toggle ("Delay 1", {208, 176, 80, 24}, this);
    fxBypassToggles[3] = &b.toggle ("Delay 2", {32, 200, 80, 24}, this);
    fxBypassToggles[4] = &b.toggle ("Reverb", {120, 200, 80, 24}, this);
    b.label ("FX Bypass", {32, 152, 104, 24});
    b.label ("User Name:", {312, 224, 88, 24});
    b.label ("Trip Key:", {312, 256, 72, 24});
    userNameLabel = &b.editableLabel ("XXX", {392, 224, 168, 24}, labelBackground, this);
    tripKeyLabel = &b.editableLabel ("XXX", {376, 256, 160, 24}, labelBackground, this);
    tripHelpButton = &b.textButton ("?", {536, 256, 24, 24}, this);
    languageChooser = &b.chooser ({680, 104, 160, 24}, this);
    b.label ("Language", {592, 104, 88, 24});
    bluetoothMidiButton = &b.textButton ("Bluetooth MIDI Setup...", {}, this);
    fullscreenToggle = &b.toggle ("Fullscreen", {312, 424, 150, 24}, this);
    b.label ("PRESETS", {312, 40, 248, 24}, 20.0f);
    b.label ("MIDI", {32, 240, 248, 24}, 20.0f);
    b.label ("AUDIO", {32, 40, 248, 24}, 20.0f);
    b.label ("UI", {592, 40, 248, 24}, 20.0f);
    wifiButton = &b.textButton ("Wi-Fi Connection", {592, 408, 248, 24}, this);
    b.label ("* Restart is required to apply the setting", {592, 128, 248, 16}, 12.0f);

    // Sent without a notification, so showing the stored size does not come back through
    // comboBoxChanged as a new choice.
    viewSizeChooser->setSelectedId (processor.getDesktopEditorSize(), juce::dontSendNotification);
    // Enablement is separate from visibility: refreshControls below decides whether these two
    // controls are shown, and does not touch this state.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AudioUnitv3)
    {
        switchToMobileButton->setEnabled (false);
        viewSizeChooser->setEnabled (false);
    }
    setSize (baseWidth, baseHeight);
    // The scale applies to the page as a whole: its children keep their 876 x 444 coordinates
    // while the page covers 1752 x 888 in its parent.
    setTransform (juce::AffineTransform::scale (2.0f));
    // Hides the mobile switch, the view-size chooser and the fullscreen toggle among others, so
    // their overlapping bounds do not show.
    refreshControls();
}

MacSettingsComponent::~MacSettingsComponent()
{
    // An edit has to be committed while this class's listener part and the labels still exist; the
    // base destructor would be too late for the first.
    commitOpenEdits();
}

void MacSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == close)
    {
        if (auto* editor = dynamic_cast<ZelAudioProcessorEditor*> (processor.getActiveEditor()))
            editor->showSettingsPanel (false); // deletes this page: nothing may follow
        return;
    }
    // Handled before the base is called, whose chain of buttons has no branch for this slot.
    if (button == switchToMobileButton)
        return processor.setMobileEditor (true);
    handleButtonClicked (button);
}

void MacSettingsComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    // The base handler serves the three controller choosers by item position. Here the item id
    // counts instead: choosing Medium sends 3.
    if (comboBox == viewSizeChooser)
        return processor.setDesktopEditorSize (viewSizeChooser->getSelectedId());
    handleComboBoxChanged (comboBox);
}

void MacSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    handleSliderValueChanged (slider);
}

void MacSettingsComponent::resized()
{
    // At the base width of 876 this gives 438 - 406 = 32, the left edge of the AUDIO and MIDI
    // column.
    if (bluetoothMidiButton != nullptr)
        bluetoothMidiButton->setBounds (getWidth() / 2 - 406, 408, 248, 24);
}

void MacSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colour (0xc0ffffff));
    // The dividers stand in the middle of the gaps between columns: the first column ends at 280
    // and the second starts at 312, giving 296; the second ends at 560 and the third starts at
    // 592, giving 576. Both lines end at y = 424.
    g.fillRect (296, 32, 1, 392);
    g.fillRect (576, 24, 1, 400);
}
