#pragma once
// A single text field that ends every edit by giving the keyboard focus away.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nxjuce
{
class NxScreenKeyboard;

/** A juce::TextEditor in which Return and Escape (without Shift, Ctrl or Alt) end the edit by
    giving the keyboard focus away, so every edit ends in a focus loss. Escape sets
    dismissedWithEscape, Return clears it, and every focus gain clears it too, so in the focus-loss
    callback the flag tells how the latest edit ended. Message thread only. */
class NxTextEditor : public juce::TextEditor
{
public:
    explicit NxTextEditor (const juce::String& componentName = {});
    ~NxTextEditor() override;

    /** Called with true after the editor's own focus-gain handling and with false after its
        own focus-loss handling. */
    void setOnFocusChange (std::function<void (bool)> callback);

    /** The component that hosts the on-screen keyboard while useScreenKeyboard is set
        (the editor's parent when the provider is empty or returns nothing). */
    void setKeyboardParentProvider (std::function<juce::Component*()> provider);

    std::function<void (bool)> onFocusChange;
    std::function<juce::Component*()> keyboardParentProvider;

    /** The latest edit ended with Escape. */
    bool dismissedWithEscape = false;
    /** Show the on-screen keyboard while the editor has the focus. */
    bool useScreenKeyboard = false;

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::Component* findScreenKeyboardHost();
    void showScreenKeyboard();
    void hideScreenKeyboard();

    // Shown only while the editor has the focus and useScreenKeyboard is set.
    std::unique_ptr<NxScreenKeyboard> screenKeyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NxTextEditor)
};
} // namespace nxjuce
