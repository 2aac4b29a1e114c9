#pragma once
// The mobile settings panel, opened by the mobile view's settings button.
// Until its own implementation arrives it paints its background and its name at its fixed size.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class IphoneSettingsComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 568, baseHeight = 175;

    explicit IphoneSettingsComponent (ZelAudioProcessor& processor);
    ~IphoneSettingsComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneSettingsComponent)
};
