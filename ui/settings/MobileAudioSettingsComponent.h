#pragma once
// A panel for the stand-alone application's audio device settings in the mobile layout: the
// framework's device selector and a close button. Closing saves the device set-up and detaches
// the panel from its parent; whoever owns the panel deletes it. Nothing builds it today (the
// mobile AUDIO tab opens the application's own device dialog). Message thread only.
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class MobileAudioSettingsComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;

    /** deviceManager: the device manager whose settings the panel shows; null shows none. */
    explicit MobileAudioSettingsComponent (juce::AudioDeviceManager* deviceManager);
    ~MobileAudioSettingsComponent() override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::TextButton& getCloseButton() noexcept { return *closeButton; }

private:
    std::unique_ptr<juce::LookAndFeel_V4> panelLookAndFeel; // the look of the device area
    std::unique_ptr<juce::Component> deviceArea;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileAudioSettingsComponent)
};
