#pragma once
// The four pages of the mobile settings panel's tab set: AUDIO, MIDI, PRESETS and UI. Each page
// is a settings base of its own: it builds its controls (568 x 111, laid into the tab set's
// 568 x 114 content area), points the base's slots at them and forwards its callbacks to the
// base's dispatchers. The PRESETS page handles its user-name and trip-key fields itself.
// Message thread only.
#include "nxjuce/widgets/NxTextEditor.h"
#include "ui/settings/SettingsComponentBase.h"

/** Addresses of the pages behind the UI page's links (the paths are fixed, the hosts are
    settings; the defaults name no real host). */
struct MobileSettingsLinks
{
    static juce::String licenceAgreementHost;
    static juce::String privacyPolicyHost;
    static juce::URL licenceAgreementUrl();
    static juce::URL privacyPolicyUrl();
};

class IphoneAudioSettingsComponent : public SettingsComponentBase,
                                     public juce::Button::Listener,
                                     public juce::Slider::Listener
{
public:
    explicit IphoneAudioSettingsComponent (ZelAudioProcessor& processor);
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Shown and clickable, connected to nothing. */
    juce::ToggleButton& getBackgroundToggle() noexcept { return *backgroundToggle; }

private:
    juce::ToggleButton* backgroundToggle = nullptr;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneAudioSettingsComponent)
};

class IphoneMidiSettingsComponent : public SettingsComponentBase,
                                    public juce::Button::Listener,
                                    public juce::ComboBox::Listener
{
public:
    explicit IphoneMidiSettingsComponent (ZelAudioProcessor& processor);
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMidiSettingsComponent)
};

class IphonePresetsSettingsComponent : public SettingsComponentBase, public juce::Button::Listener
{
public:
    explicit IphonePresetsSettingsComponent (ZelAudioProcessor& processor);
    ~IphonePresetsSettingsComponent() override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::Component* getKeyboardParent();
    void userNameFocusChanged (bool focused);
    void tripKeyFocusChanged (bool focused);

    nxjuce::NxTextEditor& getUserNameField() noexcept { return *userNameField; }
    nxjuce::NxTextEditor& getTripKeyField() noexcept { return *tripKeyField; }

private:
    nxjuce::NxTextEditor* userNameField = nullptr;
    nxjuce::NxTextEditor* tripKeyField = nullptr;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphonePresetsSettingsComponent)
};

class IphoneUISerttingsComponent : public SettingsComponentBase,
                                   public juce::Button::Listener,
                                   public juce::ComboBox::Listener
{
public:
    explicit IphoneUISerttingsComponent (ZelAudioProcessor& processor);
    void buttonClicked (juce::Button* button) override;
    /** The language chooser acts through the handler the base installs on it. */
    void comboBoxChanged (juce::ComboBox*) override {}
    void resized() override {}
    void paint (juce::Graphics& g) override;

    juce::HyperlinkButton& getLicenceLink() noexcept { return *licenceLink; }
    juce::HyperlinkButton& getPrivacyLink() noexcept { return *privacyLink; }

private:
    juce::HyperlinkButton* licenceLink = nullptr;
    juce::HyperlinkButton* privacyLink = nullptr;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneUISerttingsComponent)
};
