#pragma once
// The program browser of the mobile view (568 x 320), opened over the whole view: the tabs
// "Presets" (the bank) and "Community", and an on-screen keyboard that slides in from the bottom
// so that a previewed program can be played. It holds the current program from its construction;
// the browsers in its tabs commit or cancel, and the destructor cancels a hold still in force, so
// every way of closing it that is not a commit brings the held program back.
// Message thread only (its keyboard state calls it there).
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class ZelAudioProcessor;

class IphoneProgramList : public juce::Component,
                          public juce::MidiKeyboardState::Listener,
                          public juce::Button::Listener
{
public:
    static constexpr int baseWidth = 568, baseHeight = 320;
    static constexpr int slideMs = 150;
    static constexpr int breathOnValue = 100;

    /** The tab set: a tab change takes the keyboard focus out of the tab it leaves. */
    class MyTab : public juce::TabbedComponent
    {
    public:
        MyTab() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}
        void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    };

    explicit IphoneProgramList (ZelAudioProcessor& processor);
    ~IphoneProgramList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleNoteOn (juce::MidiKeyboardState* state, int midiChannel, int midiNoteNumber,
                       float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* state, int midiChannel, int midiNoteNumber,
                        float velocity) override;

    void buttonClicked (juce::Button* button) override;

    MyTab& getTabs() noexcept { return *tabs; }
    juce::ImageButton& getKeyboardButton() noexcept { return *keyboardButton; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return *keyboard; }
    juce::TextButton& getOctaveUpButton() noexcept { return *octaveUpButton; }
    juce::TextButton& getOctaveDownButton() noexcept { return *octaveDownButton; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return *keyboardState; }
    bool isKeyboardShown() const noexcept { return keyboardShown; }

private:
    /** Moves the tab set (and each tab's content) to leave room for the keyboard when it shows. */
    void layOutTabsForKeyboard();
    void slideKeyboard();

    ZelAudioProcessor& processor;
    std::unique_ptr<juce::MidiKeyboardState> keyboardState; // its own, not the main view's
    bool keyboardShown = false;
    std::unique_ptr<MyTab> tabs;
    std::unique_ptr<juce::ImageButton> keyboardButton;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<juce::TextButton> octaveUpButton, octaveDownButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneProgramList)
};
