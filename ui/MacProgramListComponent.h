#pragma once
// The program browser of the desktop view (preset, folder and community tabs); writeMode opens it to store
// the current program. Until its own implementation arrives it paints its background and its name at its
// fixed size. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class ZelAudioProcessor;

class MacProgramListComponent : public juce::Component
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 888;

    MacProgramListComponent (ZelAudioProcessor& processor, bool writeMode);
    ~MacProgramListComponent() override = default;

    void paint (juce::Graphics& g) override;

private:
    ZelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacProgramListComponent)
};
