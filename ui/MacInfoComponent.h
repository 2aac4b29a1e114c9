#pragma once
// The comment panel of the current program (1752 x 888), opened over the shown view. Every change
// of the text goes straight into the comment of the engine's current program; it reaches a file
// only with the next write of the program. The text is read once, when the panel is built.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelAudioProcessor;

class MacInfoComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 888;

    explicit MacInfoComponent (ZelAudioProcessor& processor);
    ~MacInfoComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The editor's whole text becomes the engine program's comment. */
    void commentChanged();

    juce::TextEditor& getCommentEditor() noexcept { return *commentEditor; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }

private:
    ZelAudioProcessor& processor;
    std::unique_ptr<juce::TextEditor> commentEditor;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> commentLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacInfoComponent)
};
