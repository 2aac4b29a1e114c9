// The on-screen keyboard without a display: layouts and their captions, key bounds, and what each
// key does to a target editor.
#include "GuiTestSupport.h"
#include "KitTestSupport.h"
#include "nxjuce/widgets/NxScreenKeyboard.h"

#include <gtest/gtest.h>

using kittest::characterCaptions;
using kittest::keyWithCaption;
using kittest::press;
using nxjuce::NxScreenKeyboard;

namespace
{
juce::String joined (const juce::StringArray& a)
{
    return a.joinIntoString ("");
}

struct TypedLog : NxScreenKeyboard::Listener
{
    juce::StringArray texts;
    void screenKeyTyped (NxScreenKeyboard&, const juce::String& text) override { texts.add (text); }
};
} // namespace

TEST (ScreenKeyboard, LayoutStateMachineAndCaptions)
{
    NxScreenKeyboard keyboard;
    EXPECT_EQ (keyboard.getWidth(), 568);
    EXPECT_EQ (keyboard.getHeight(), 152);
    EXPECT_EQ (keyboard.getNumChildComponents(), 33);
    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());

    // Each step: the key pressed (by its caption before the press), then the layout it leads to.
    struct Step
    {
        const char* press;
        const char* characters;
        const char* shiftCaption;
        const char* layoutCaption;
    };
    const char* lower = "qwertyuiopasdfghjklzxcvbnm";
    const char* upper = "QWERTYUIOPASDFGHJKLZXCVBNM";
    const char* digits = "1234567890-/:;()&@\".,?!'  ";
    const char* symbols = "[]{}#%^*+=_\\|~<>$  .,?!'\"@";
    const Step steps[] = {
        {nullptr, lower, "Shift", "123"},
        {"Shift", upper, "Shift", "123"},
        {"123", digits, "#+=", "ABC"}, // from upper case the layout key goes to digits, not symbols
        {"#+=", symbols, "123", "ABC"},
        {"123", digits, "#+=", "ABC"}, // Shift in symbols leads back to digits
        {"#+=", symbols, "123", "ABC"},
        {"ABC", lower, "Shift", "123"},
        {"123", digits, "#+=", "ABC"},
        {"ABC", lower, "Shift", "123"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.press == nullptr ? "start" : step.press);
        if (step.press != nullptr)
        {
            // Every non-character caption is unique in its layout ("123" is the layout key among
            // letters and the Shift key among symbols).
            auto* key = keyWithCaption (keyboard, step.press);
            ASSERT_NE (key, nullptr);
            press (keyboard, key);
        }
        EXPECT_EQ (joined (characterCaptions (keyboard)), step.characters);
        EXPECT_NE (keyWithCaption (keyboard, step.shiftCaption), nullptr);
        EXPECT_NE (keyWithCaption (keyboard, step.layoutCaption), nullptr);
    }
}

TEST (ScreenKeyboard, KeyBoundsFollowTheCentre)
{
    for (int width : {568, 800})
    {
        SCOPED_TRACE (width);
        NxScreenKeyboard keyboard;
        keyboard.setSize (width, 152);
        const int c = width / 2;
        auto boundsOf = [&] (int child) { return keyboard.getChildComponent (child)->getBounds(); };
        EXPECT_EQ (boundsOf (0), juce::Rectangle<int> (c - 276, 16, 48, 24));        // "q"
        EXPECT_EQ (boundsOf (9), juce::Rectangle<int> (c - 276 + 504, 16, 48, 24));  // "p"
        EXPECT_EQ (boundsOf (10), juce::Rectangle<int> (c - 244, 48, 48, 24));       // "a"
        EXPECT_EQ (boundsOf (25), juce::Rectangle<int> (c - 188 + 336, 80, 48, 24)); // "m"
        EXPECT_EQ (keyWithCaption (keyboard, "Shift")->getBounds(),
                   juce::Rectangle<int> (c - 276, 80, 72, 24));
        EXPECT_EQ (keyWithCaption (keyboard, "Enter")->getBounds(),
                   juce::Rectangle<int> (c + 204, 80, 72, 24));
        EXPECT_EQ (keyWithCaption (keyboard, "123")->getBounds(),
                   juce::Rectangle<int> (c - 276, 112, 72, 24));
        EXPECT_EQ (keyWithCaption (keyboard, "<X]")->getBounds(),
                   juce::Rectangle<int> (c + 116, 112, 48, 24));
        EXPECT_EQ (keyWithCaption (keyboard, "<-")->getBounds(), juce::Rectangle<int> (c + 172, 112, 48, 24));
        EXPECT_EQ (keyWithCaption (keyboard, "->")->getBounds(), juce::Rectangle<int> (c + 228, 112, 48, 24));
        // The space bar (caption " ") is the only key 304 wide.
        int spaceBars = 0;
        for (auto* child : keyboard.getChildren())
            if (child->getBounds() == juce::Rectangle<int> (c - 196, 112, 304, 24))
                ++spaceBars;
        EXPECT_EQ (spaceBars, 1);

        const auto image = zeltest::paintToImage (keyboard);
        EXPECT_EQ (zeltest::pixelAt (image, 2, 2), juce::Colour (0xff424242));
        zeltest::saveSnapshot (image, "screen-keyboard-" + juce::String (width));
    }
}

TEST (ScreenKeyboard, KeysEditTheTarget)
{
    NxScreenKeyboard keyboard;
    juce::TextEditor editor;
    TypedLog log;
    keyboard.addListener (&log);

    // Without a target the character keys only tell the listeners and the editing keys do nothing.
    press (keyboard, keyWithCaption (keyboard, "q"));
    press (keyboard, keyWithCaption (keyboard, "<X]"));
    press (keyboard, keyWithCaption (keyboard, "Enter"));
    EXPECT_EQ (log.texts, juce::StringArray ("q"));

    keyboard.setTargetEditor (&editor);
    editor.setText ("ac", false);
    editor.setCaretPosition (1);
    press (keyboard, keyWithCaption (keyboard, "Shift"));
    press (keyboard, keyWithCaption (keyboard, "B"));
    EXPECT_EQ (editor.getText(), "aBc");
    EXPECT_EQ (log.texts, juce::StringArray ("q", "B"));

    // Backspace deletes the character before the caret, a selection only, and nothing at the start.
    press (keyboard, keyWithCaption (keyboard, "<X]"));
    EXPECT_EQ (editor.getText(), "ac");
    editor.setText ("hello world", false);
    editor.setHighlightedRegion ({0, 6});
    press (keyboard, keyWithCaption (keyboard, "<X]"));
    EXPECT_EQ (editor.getText(), "world");
    editor.setCaretPosition (0);
    press (keyboard, keyWithCaption (keyboard, "<X]"));
    EXPECT_EQ (editor.getText(), "world");

    // A typed key replaces a selection; the caret keys move without selecting.
    editor.setHighlightedRegion ({0, 5});
    press (keyboard, keyWithCaption (keyboard, "W"));
    EXPECT_EQ (editor.getText(), "W");
    press (keyboard, keyWithCaption (keyboard, "<-"));
    EXPECT_EQ (editor.getCaretPosition(), 0);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    press (keyboard, keyWithCaption (keyboard, "->"));
    EXPECT_EQ (editor.getCaretPosition(), 1);

    // The space bar types a blank; so do the two blank keys of the digit layout.
    press (keyboard, keyWithCaption (keyboard, "123"));
    for (auto* child : keyboard.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == " ")
            press (keyboard, b);
    EXPECT_EQ (editor.getText(), "W   ");

    // A read-only editor loses nothing to backspace.
    editor.setReadOnly (true);
    press (keyboard, keyWithCaption (keyboard, "<X]"));
    EXPECT_EQ (editor.getText(), "W   ");
    keyboard.removeListener (&log);
}
