#pragma once
// The mobile settings panel: a 568 x 175 strip that the mobile view lays over its top edge, with
// the title, the close button, a hidden "Quit App" button and a tab set of the four mobile
// settings pages (AUDIO first). Built anew at every opening, so every page shows the current
// values. Message thread only.
#include "ui/settings/SettingsComponentBase.h"

#include <memory>

class IphoneSettingsComponent : public SettingsComponentBase, public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 175;

    explicit IphoneSettingsComponent (ZelAudioProcessor& processor);
    ~IphoneSettingsComponent() override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The answer to the quit prompt: 1 ("Yes") asks the application to quit (only when the
        system runs as the application); anything else does nothing. */
    void quitAnswered (int result);

    juce::TabbedComponent& getTabs() noexcept { return *tabs; }
    juce::TextButton& getCloseButton() noexcept { return *close; }
    juce::TextButton& getQuitButton() noexcept { return *quit; }

private:
    std::unique_ptr<juce::TextButton> close;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::TextButton> quit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneSettingsComponent)
};
