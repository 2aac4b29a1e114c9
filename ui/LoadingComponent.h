#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The translucent overlay with a message and a spinner that covers a main view while the shared
    wave tables are being loaded or built. The message says what the wait is: the one-time set-up
    while the tables are computed, a short "Loading sounds..." while the cache is read. Message
    and spinner sit on a panel of their own, in an area the view can choose (by default the
    middle of the overlay), so that no text of the view shows through under the message. Message
    thread only. */
class LoadingComponent : public juce::Component
{
public:
    LoadingComponent();
    ~LoadingComponent() override;

    /** Shows the one-time set-up message (true) or the short loading message (false). */
    void setBuilding (bool building);

    /** Where the panel with the message and the spinner lies, in the overlay's coordinates; an
        empty area puts it in the middle. */
    void setMessageArea (juce::Rectangle<int> area);

    static juce::String buildingText();
    static juce::String readingText();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    double progress = -1.0; // never changes: the spinner shows its indeterminate animation
    std::unique_ptr<juce::Label> message;
    std::unique_ptr<juce::ProgressBar> spinner;
    juce::Rectangle<int> messageArea, panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingComponent)
};
