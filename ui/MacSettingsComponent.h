#pragma once
// The desktop settings page, opened by the editor over the desktop view.
// Until its own implementation arrives it paints its background and its name at its fixed size.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class MacSettingsComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 876, baseHeight = 444;

    explicit MacSettingsComponent (ZelAudioProcessor& processor);
    ~MacSettingsComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacSettingsComponent)
};
