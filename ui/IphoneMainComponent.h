#pragma once
// The mobile view: the page frames turned by flicks.
// Until its own implementation arrives it paints its background and its name at its fixed size.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class IphoneMainComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;

    explicit IphoneMainComponent (ZelAudioProcessor& processor);
    ~IphoneMainComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMainComponent)
};
