#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The translucent overlay with a message and a spinner that covers a main view while the shared
    wave tables are being loaded or built. Message thread only. */
class LoadingComponent : public juce::Component
{
public:
    LoadingComponent();
    ~LoadingComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    double progress = -1.0; // never changes: the spinner shows its indeterminate animation
    std::unique_ptr<juce::Label> message;
    std::unique_ptr<juce::ProgressBar> spinner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingComponent)
};
