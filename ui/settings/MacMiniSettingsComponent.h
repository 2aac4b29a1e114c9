#pragma once
// The compact settings page, built by the editor in place of the desktop page while the mobile
// view is shown: one 568 x 320 surface at its natural size, with the switch back to the desktop
// view and the two mobile view sizes. All behaviour is the settings base's, except the close
// button, which closes the page through the editor. Message thread only.
#include "ui/settings/SettingsComponentBase.h"

class MacMiniSettingsComponent : public SettingsComponentBase,
                                 public juce::Button::Listener,
                                 public juce::ComboBox::Listener,
                                 public juce::Slider::Listener,
                                 public juce::Label::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;

    explicit MacMiniSettingsComponent (ZelAudioProcessor& processor);
    /** A field being edited keeps its typed text. */
    ~MacMiniSettingsComponent() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label*) override {}
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::TextButton& getCloseButton() noexcept { return *close; }

private:
    juce::TextButton* close = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacMiniSettingsComponent)
};
