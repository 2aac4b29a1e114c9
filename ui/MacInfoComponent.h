#pragma once
// The comment panel of the current program, opened over the shown view.
// Until its own implementation arrives it paints its background and its name at its fixed size.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class MacInfoComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 888;

    explicit MacInfoComponent (ZelAudioProcessor& processor);
    ~MacInfoComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacInfoComponent)
};
