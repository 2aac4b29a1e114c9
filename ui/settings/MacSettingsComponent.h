#pragma once
// The desktop settings page: AUDIO above MIDI, PRESETS and UI in three columns on an 876 x 444
// surface drawn at twice its size over the desktop view. All behaviour is the settings base's,
// except the close button, the switch to the mobile view and the view-size chooser.
// Message thread only.
#include "ui/settings/SettingsComponentBase.h"

class MacSettingsComponent : public SettingsComponentBase,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::Slider::Listener,
                             public juce::Label::Listener
{
public:
    static constexpr int baseWidth = 876, baseHeight = 444;

    explicit MacSettingsComponent (ZelAudioProcessor& processor);
    /** A field being edited keeps its typed text. */
    ~MacSettingsComponent() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label*) override {}
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::TextButton& getCloseButton() noexcept { return *close; }

private:
    juce::TextButton* close = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacSettingsComponent)
};
