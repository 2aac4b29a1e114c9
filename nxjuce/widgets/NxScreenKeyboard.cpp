/*
 * Turns clicks on a fixed set of buttons into edits of the target editor. Two flags, shift and
 * number mode, pick one of four caption tables; rebuildKeys writes the captions, and buttonClicked
 * types whatever caption the clicked key carries. Special keys are recognised by address before
 * that. The target is a plain pointer, so whoever sets it has to clear or replace it before that
 * editor is deleted.
 */
#include "nxjuce/widgets/NxScreenKeyboard.h"

namespace nxjuce
{
namespace
{
// The character keys of the four layouts, rows 1, 2 and 3 one after the other (10 + 9 + 7).
using KeyRow = std::array<const char*, 26>;
// One index is the same physical key in all four tables: index 10, the first key of row 2, is a,
// A, - or _.
constexpr KeyRow lowerCaseKeys{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "a", "s", "d",
                               "f", "g", "h", "j", "k", "l", "z", "x", "c", "v", "b", "n", "m"};
constexpr KeyRow upperCaseKeys{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D",
                               "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M"};
// The two blanks at the end fill row 3 up to 26 entries; those keys type a space.
constexpr KeyRow digitKeys{"1", "2", "3", "4", "5", "6",  "7", "8", "9", "0", "-", "/", ":",
                           ";", "(", ")", "&", "@", "\"", ".", ",", "?", "!", "'", " ", " "};
constexpr KeyRow symbolKeys{"[", "]", "{", "}", "#", "%", "^", "*", "+", "=", "_", "\\", "|",
                            "~", "<", ">", "$", " ", " ", ".", ",", "?", "!", "'", "\"", "@"};

constexpr int keyHeight = 24;
// A 48 pixel key plus a gap of 8.
constexpr int keyPitch = 56;
} // namespace

NxScreenKeyboard::NxScreenKeyboard()
{
    auto setUpKey = [this] (juce::TextButton& key)
    {
        // A key that took the focus would take it from the target editor and so end the edit in an
        // NxTextEditor.
        key.setWantsKeyboardFocus (false);
        key.setMouseClickGrabsKeyboardFocus (false);
        key.setTriggeredOnMouseDown (true);
        key.setRepeatSpeed (500, 100, -1); // no acceleration
        key.addListener (this);
        addAndMakeVisible (key);
    };
    for (auto& key : characterButtons)
    {
        key = std::make_unique<juce::TextButton>();
        setUpKey (*key);
    }
    for (auto* key :
         {&shiftKey, &backspaceKey, &layoutKey, &spaceKey, &enterKey, &caretLeftKey, &caretRightKey})
        setUpKey (*key);

    backspaceKey.setButtonText ("<X]");
    // This caption is also the text the space bar types, so a visible name here would be typed
    // into the editor.
    spaceKey.setButtonText (" ");
    enterKey.setButtonText ("Enter");
    caretLeftKey.setButtonText ("<-");
    caretRightKey.setButtonText ("->");

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    rebuildKeys();
    // Comes last because the size change runs resized, which dereferences every character button.
    setSize (keyboardWidth, keyboardHeight);
}

NxScreenKeyboard::~NxScreenKeyboard() = default;

void NxScreenKeyboard::rebuildKeys()
{
    const KeyRow& keys =
        numberMode ? (shiftOn ? symbolKeys : digitKeys) : (shiftOn ? upperCaseKeys : lowerCaseKeys);
    for (size_t i = 0; i < characterButtons.size(); ++i)
        characterButtons[i]->setButtonText (keys[i]);
    // In number mode the caption names the table that Shift leads to, not the one on show.
    shiftKey.setButtonText (numberMode ? (shiftOn ? "123" : "#+=") : "Shift");
    layoutKey.setButtonText (numberMode ? "ABC" : "123");
}

void NxScreenKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff424242));
}

void NxScreenKeyboard::resized()
{
    // Offsets are from the middle, so a wider component keeps the keys centred. At width 568 the
    // centre is 284: row 1 starts at 8 and its tenth key ends at 8 + 9 x 56 + 48 = 560, leaving 8
    // on each side.
    const int centre = getWidth() / 2;
    for (int i = 0; i < row1Keys; ++i)
        characterButtons[(size_t)i]->setBounds (centre - 276 + keyPitch * i, 16, 48, keyHeight);
    for (int i = 0; i < row2Keys; ++i)
        characterButtons[(size_t)(row1Keys + i)]->setBounds (centre - 244 + keyPitch * i, 48, 48, keyHeight);
    for (int i = 0; i < row3Keys; ++i)
        characterButtons[(size_t)(row1Keys + row2Keys + i)]->setBounds (centre - 188 + keyPitch * i, 80, 48,
                                                                        keyHeight);
    shiftKey.setBounds (centre - 276, 80, 72, keyHeight);
    enterKey.setBounds (centre + 204, 80, 72, keyHeight);
    layoutKey.setBounds (centre - 276, 112, 72, keyHeight);
    spaceKey.setBounds (centre - 196, 112, 304, keyHeight);
    backspaceKey.setBounds (centre + 116, 112, 48, keyHeight);
    caretLeftKey.setBounds (centre + 172, 112, 48, keyHeight);
    caretRightKey.setBounds (centre + 228, 112, 48, keyHeight);
}

void NxScreenKeyboard::buttonClicked (juce::Button* button)
{
    if (button == &shiftKey)
    {
        // Shift latches: typing a character does not release it.
        shiftOn = !shiftOn;
        rebuildKeys();
        return;
    }
    if (button == &layoutKey)
    {
        // Clearing Shift makes each switch land on digits or on lower-case letters.
        shiftOn = false;
        numberMode = !numberMode;
        rebuildKeys();
        return;
    }
    if (button == &backspaceKey)
    {
        pressBackspace();
        return;
    }
    if (button == &caretLeftKey || button == &caretRightKey)
    {
        if (targetEditor != nullptr)
        {
            // The first false moves by one character rather than a word, the second moves without
            // selecting.
            if (button == &caretLeftKey)
                targetEditor->moveCaretLeft (false, false);
            else
                targetEditor->moveCaretRight (false, false);
        }
        return;
    }
    if (button == &enterKey)
    {
        pressEnter(); // may delete this keyboard
        return;
    }

    // A character key or the space bar.
    const juce::String text = button->getButtonText();
    if (targetEditor != nullptr)
        targetEditor->insertTextAtCaret (text);
    // Runs after the insertion, so listeners find the text already in the editor; they are told
    // even when there is no target.
    listeners.call ([this, &text] (Listener& l) { l.screenKeyTyped (*this, text); });
}

void NxScreenKeyboard::pressBackspace()
{
    auto* editor = targetEditor;
    if (editor == nullptr || editor->isReadOnly() || !editor->isEnabled())
        return;
    // An existing selection is deleted whole. Otherwise the character before the caret is selected
    // first: with the caret at 5 that is the range 4 to 5. At 0 there is nothing to delete.
    if (editor->getHighlightedRegion().isEmpty())
    {
        const int caret = editor->getCaretPosition();
        if (caret <= 0)
            return;
        editor->setHighlightedRegion ({caret - 1, caret});
    }
    editor->insertTextAtCaret ({}); // replaces the selection
}

void NxScreenKeyboard::pressEnter()
{
    // Without a target onEnter is not called either.
    if (targetEditor == nullptr)
        return;
    // The editor's Return handling may delete this keyboard (an NxTextEditor deletes its keyboard
    // on focus loss): take what is needed first and touch no member afterwards.
    juce::Component::SafePointer<juce::TextEditor> editor (targetEditor);
    // A copy, because the member goes away with the keyboard.
    const auto callback = onEnter;
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The safe pointer turns null if the Return handling deleted the editor itself.
    if (editor != nullptr)
        editor->giveAwayKeyboardFocus();
    if (callback)
        callback();
}
} // namespace nxjuce
