#pragma once
// A touch keyboard that types into one text editor: lower-case and upper-case letters, digits with
// punctuation, and symbols. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace nxjuce
{
/** 568 x 152 pixels of keys that never take the keyboard focus, so the target editor keeps it while
    the user types. Keys fire on mouse down and repeat while held (after 500 ms, then every 100 ms). */
class NxScreenKeyboard : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int keyboardWidth = 568, keyboardHeight = 152;

    /** Told of every character key and the space bar, with the text the key stands for. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void screenKeyTyped (NxScreenKeyboard& keyboard, const juce::String& text) = 0;
    };

    NxScreenKeyboard();
    ~NxScreenKeyboard() override;

    void setTargetEditor (juce::TextEditor* editor) noexcept { targetEditor = editor; }
    juce::TextEditor* getTargetEditor() const noexcept { return targetEditor; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Sets every caption for the current layout (Shift and number mode). */
    void rebuildKeys();

    bool isShiftOn() const noexcept { return shiftOn; }
    bool isNumberMode() const noexcept { return numberMode; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Called after Enter has been sent to the editor and the editor has given its focus away. */
    std::function<void()> onEnter;

private:
    static constexpr int row1Keys = 10, row2Keys = 9, row3Keys = 7;
    static constexpr int characterKeys = row1Keys + row2Keys + row3Keys;

    void pressEnter();
    void pressBackspace();

    juce::ListenerList<Listener> listeners;
    juce::TextEditor* targetEditor = nullptr; // not owned
    bool shiftOn = false;
    bool numberMode = false;

    std::array<std::unique_ptr<juce::TextButton>, characterKeys> characterButtons; // rows 1, 2, 3
    juce::TextButton shiftKey, backspaceKey, layoutKey, spaceKey, enterKey, caretLeftKey, caretRightKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxScreenKeyboard)
};
} // namespace nxjuce
