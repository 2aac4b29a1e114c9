/*
 * Turns Return, Escape and focus changes into one edit cycle. keyPressed records how the edit
 * ended and gives the focus away, which makes JUCE call focusLost; that reports to onFocusChange
 * and takes the on-screen keyboard down again. The keyboard is built on focus gain and belongs to
 * the editor, while the host component only displays it.
 */
#include "nxjuce/widgets/NxTextEditor.h"

#include "nxjuce/widgets/NxScreenKeyboard.h"

namespace nxjuce
{
namespace
{
bool hasShiftCtrlOrAlt (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}
} // namespace

NxTextEditor::NxTextEditor (const juce::String& componentName) : juce::TextEditor (componentName, 0) {}

// The keyboard has this editor as its target, so it goes first, while the editor is still whole.
NxTextEditor::~NxTextEditor()
{
    hideScreenKeyboard();
    onFocusChange = nullptr;
    keyboardParentProvider = nullptr;
}

void NxTextEditor::setOnFocusChange (std::function<void (bool)> callback)
{
    onFocusChange = std::move (callback);
}

void NxTextEditor::setKeyboardParentProvider (std::function<juce::Component*()> provider)
{
    keyboardParentProvider = provider;
}

bool NxTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (!hasShiftCtrlOrAlt (key))
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            // Set before the focus goes, because focusLost and its callback run inside
            // giveAwayKeyboardFocus and read the flag there.
            dismissedWithEscape = true;
            giveAwayKeyboardFocus();
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            dismissedWithEscape = false;
            giveAwayKeyboardFocus();
            return true;
        }
    }
    return juce::TextEditor::keyPressed (key);
}

void NxTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    // The callback may delete the editor (a page closing on focus change).
    juce::Component::SafePointer<NxTextEditor> self (this);
    if (onFocusChange)
        onFocusChange (true);
    if (self == nullptr)
        return;

    // Cleared after the callback, so onFocusChange (true) still sees how the previous edit ended.
    dismissedWithEscape = false;

    if (useScreenKeyboard)
        showScreenKeyboard();
}

void NxTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    juce::Component::SafePointer<NxTextEditor> self (this);
    if (onFocusChange)
        onFocusChange (false);
    if (self == nullptr)
        return;

    if (useScreenKeyboard)
        hideScreenKeyboard();
}

juce::Component* NxTextEditor::findScreenKeyboardHost()
{
    if (keyboardParentProvider)
        if (auto* host = keyboardParentProvider())
            return host;
    return getParentComponent();
}

void NxTextEditor::showScreenKeyboard()
{
    // Drops a keyboard left from an earlier focus gain, so there is one at most.
    hideScreenKeyboard();
    auto* host = findScreenKeyboardHost();
    if (host == nullptr)
        return;

    // The host's front-most child across its bottom edge, keeping the keyboard's own height.
    screenKeyboard = std::make_unique<NxScreenKeyboard>();
    screenKeyboard->setTargetEditor (this);
    const int height = screenKeyboard->getHeight();
    host->addAndMakeVisible (screenKeyboard.get());
    // False leaves the focus in the editor; taking it would trigger focusLost.
    screenKeyboard->toFront (false);
    // With a host 480 high and a keyboard 200 high, the top edge lands at y = 280.
    screenKeyboard->setBounds (0, host->getHeight() - height, host->getWidth(), height);
}

void NxTextEditor::hideScreenKeyboard()
{
    if (screenKeyboard == nullptr)
        return;
    if (auto* parent = screenKeyboard->getParentComponent())
        parent->removeChildComponent (screenKeyboard.get());
    screenKeyboard.reset();
}
} // namespace nxjuce
