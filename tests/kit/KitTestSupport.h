#pragma once
// Small helpers shared by the kit's tests.
#include "nxjuce/widgets/NxScreenKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kittest
{
/** The keyboard's key with this caption (the first one in child order), or null. */
inline juce::TextButton* keyWithCaption (nxjuce::NxScreenKeyboard& keyboard, const juce::String& caption)
{
    for (auto* child : keyboard.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == caption)
            return button;
    return nullptr;
}

/** The captions of the 26 character keys, rows one after the other. */
inline juce::StringArray characterCaptions (nxjuce::NxScreenKeyboard& keyboard)
{
    juce::StringArray captions;
    for (int i = 0; i < 26; ++i)
        captions.add (dynamic_cast<juce::TextButton*> (keyboard.getChildComponent (i))->getButtonText());
    return captions;
}

/** Presses a key as its mouse-down trigger would. */
inline void press (nxjuce::NxScreenKeyboard& keyboard, juce::Button* key)
{
    keyboard.buttonClicked (key);
}
} // namespace kittest
