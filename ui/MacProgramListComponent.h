#pragma once
// The program browser of the desktop view, a panel over the whole view (1752 x 888) with the tabs
// "Preset" (the bank), "Folder" (the user presets) and "Community". In select mode it holds the
// current program from its construction, so the browsers can preview freely; every way of
// closing it that is not a commit brings the held program back (the destructor cancels a hold
// still in force). In write mode it holds nothing, has no "Folder" tab and offers "Overwrite",
// which writes the current sound into the bank slot selected in the "Preset" tab. A community
// patch picked in write mode is loaded as the current sound, so it can be stored into a slot.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelAudioProcessor;
class MacPresetListComponent;

class MacProgramListComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 1752, baseHeight = 888;

    MacProgramListComponent (ZelAudioProcessor& processor, bool writeMode);
    ~MacProgramListComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TabbedComponent& getTabs() noexcept { return *tabs; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    juce::TextButton& getOverwriteButton() noexcept { return *overwriteButton; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    /** The bank table of the first tab. */
    MacPresetListComponent* getPresetList() const;

private:
    ZelAudioProcessor& processor;
    const bool writeMode;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> overwriteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacProgramListComponent)
};
