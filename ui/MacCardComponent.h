#pragma once
// The desktop card view: every section of the instrument on one screen.
// Until its own implementation arrives it paints its background and its name at its fixed size.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class MacCardComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 960;

    explicit MacCardComponent (ZelAudioProcessor& processor);
    ~MacCardComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacCardComponent)
};
