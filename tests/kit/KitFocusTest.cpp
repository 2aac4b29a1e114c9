// The kit under a real X server: the on-screen keyboard keeps the focus in its editor and ends the
// edit with Enter; the in-place label edit ends with Return, Escape or a click elsewhere. Mouse
// presses and keys go through the window's peer, as a user's do.
#include "GuiTestSupport.h"
#include "KitTestSupport.h"
#include "nxjuce/widgets/NxLabel.h"
#include "nxjuce/widgets/NxLookAndFeel.h"
#include "nxjuce/widgets/NxScreenKeyboard.h"
#include "nxjuce/widgets/NxSlider.h"
#include "nxjuce/widgets/NxTextEditor.h"

#include <gtest/gtest.h>

using juce::KeyPress;
using kittest::keyWithCaption;
using nxjuce::NxLabel;
using nxjuce::NxScreenKeyboard;
using nxjuce::NxTextEditor;

namespace
{
/** A window with a text field, a second field to click into, and room for the keyboard. */
struct Host : juce::Component
{
    NxTextEditor field{"field"};
    juce::TextEditor other{"other"};

    Host()
    {
        setSize (568, 320);
        addAndMakeVisible (field);
        addAndMakeVisible (other);
        field.setBounds (10, 10, 300, 30);
        other.setBounds (10, 60, 300, 30);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    NxScreenKeyboard* keyboard() const
    {
        for (auto* child : getChildren())
            if (auto* k = dynamic_cast<NxScreenKeyboard*> (child))
                return k;
        return nullptr;
    }

    /** A left-button press and release at a point of the window, through its peer. */
    void clickAt (juce::Point<int> pos)
    {
        const auto at = pos.toFloat();
        const auto now = juce::Time::currentTimeMillis();
        zeltest::sendPointer (*getPeer(), at, true, now);
        zeltest::sendPointer (*getPeer(), at, false, now + 30);
        zeltest::pumpFor (30);
    }

    void clickKey (const juce::String& caption)
    {
        auto* key = keyWithCaption (*keyboard(), caption);
        ASSERT_NE (key, nullptr) << caption;
        clickAt (getLocalPoint (key, key->getLocalBounds().getCentre()));
    }
};
} // namespace

TEST (ScreenKeyboardFocus, KeysTypeWithoutTakingTheFocusAndEnterEndsTheEdit)
{
    ZELTEST_REQUIRE_DISPLAY();
    Host host;
    host.field.useScreenKeyboard = true;
    zeltest::DesktopWindow window (host);
    ASSERT_TRUE (window.isShowing());
    ASSERT_TRUE (zeltest::grabFocusAndWait (host.field));
    ASSERT_NE (host.keyboard(), nullptr);
    EXPECT_EQ (host.keyboard()->getBounds(), juce::Rectangle<int> (0, 320 - 152, 568, 152));

    host.clickKey ("h");
    host.clickKey ("Shift");
    host.clickKey ("I");
    EXPECT_EQ (host.field.getText(), "hI");
    EXPECT_TRUE (host.field.hasKeyboardFocus (false)) << "a tapped key leaves the focus in the editor";
    zeltest::saveSnapshot (host.createComponentSnapshot (host.getLocalBounds()), "screen-keyboard-in-window");

    // Enter: the editor ends its edit, which removes the keyboard, and only then onEnter runs.
    bool keyboardGoneAtEnter = false, focusGoneAtEnter = false;
    int enters = 0;
    host.keyboard()->onEnter = [&]
    {
        ++enters;
        keyboardGoneAtEnter = host.keyboard() == nullptr;
        focusGoneAtEnter = !host.field.hasKeyboardFocus (false);
    };
    host.clickKey ("Enter");
    EXPECT_EQ (enters, 1);
    EXPECT_TRUE (keyboardGoneAtEnter);
    EXPECT_TRUE (focusGoneAtEnter);
    EXPECT_EQ (host.field.getText(), "hI") << "Return adds no line break";
    EXPECT_FALSE (host.field.dismissedWithEscape);
}

TEST (NxLabelFocus, EditEndsAsTheUserEndsIt)
{
    ZELTEST_REQUIRE_DISPLAY();
    enum class End
    {
        returnKey,
        escapeKey,
        clickElsewhere
    };
    for (End end : {End::returnKey, End::escapeKey, End::clickElsewhere})
    {
        SCOPED_TRACE ((int)end);
        Host host;
        NxLabel label ("value", "old");
        host.addAndMakeVisible (label);
        label.setBounds (10, 110, 200, 24);
        label.editOnSingleClick = true;
        zeltest::DesktopWindow window (host);
        ASSERT_TRUE (window.isShowing());

        host.clickAt ({50, 120});
        ASSERT_TRUE (label.isEditingInline());
        auto* editor = label.getInlineEditor();
        ASSERT_TRUE (zeltest::runUntil ([&] { return editor->hasKeyboardFocus (false); }, 2000));
        EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 3)) << "the text starts selected";
        host.getPeer()->handleKeyPress (KeyPress ('n', {}, 'n'));
        host.getPeer()->handleKeyPress (KeyPress ('w', {}, 'w'));
        EXPECT_EQ (editor->getText(), "nw");

        if (end == End::returnKey)
            host.getPeer()->handleKeyPress (KeyPress (KeyPress::returnKey));
        else if (end == End::escapeKey)
            host.getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey));
        else
            host.clickAt ({50, 75}); // into the other field
        zeltest::pumpFor (30);

        EXPECT_FALSE (label.isEditingInline());
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (label.getText(), end == End::escapeKey ? "old" : "nw");
        EXPECT_EQ (label.getInlineEditor(), nullptr);
    }
}

TEST (NxSliderFocus, PressOnTheSliderWhileItsFocusedValueBoxIsEditedDropsTheTextAndDrags)
{
    // Removing the focused editor takes its focus away, and its focus-loss callback must find the
    // edit already over: a nested end of the edit would keep the typed text, and the outer one
    // would post the deletion of an editor it no longer holds.
    ZELTEST_REQUIRE_DISPLAY();
    Host host;
    nxjuce::NxLookAndFeel lookAndFeel;
    nxjuce::NxSlider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 10.0, 0.0);
    slider.setValue (5.0, juce::dontSendNotification);
    host.addAndMakeVisible (slider);
    slider.setBounds (10, 110, 400, 30);
    zeltest::DesktopWindow window (host);
    ASSERT_TRUE (window.isShowing());

    NxLabel* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<NxLabel*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    const auto boxCentre = host.getLocalPoint (box, box->getLocalBounds().getCentre());
    host.clickAt (boxCentre);
    ASSERT_TRUE (box->isEditingInline());
    auto* editor = box->getInlineEditor();
    ASSERT_TRUE (zeltest::runUntil ([&] { return editor->hasKeyboardFocus (false); }, 2000));
    host.getPeer()->handleKeyPress (KeyPress ('9', {}, '9'));
    EXPECT_EQ (editor->getText(), "9");

    // A press on the slider's track, at a tenth of it, then a drag to its middle.
    const auto track = slider.getLocalBounds().withTrimmedRight (slider.getTextBoxWidth()).reduced (12, 0);
    const auto pressAt = host.getLocalPoint (&slider, juce::Point<int> (track.getX() + track.getWidth() / 10,
                                                                        track.getCentreY()))
                             .toFloat();
    auto& peer = *host.getPeer();
    const auto now = juce::Time::currentTimeMillis();
    zeltest::sendPointer (peer, pressAt, true, now);
    zeltest::pumpFor (30); // the posted deletion of the editor runs here
    EXPECT_FALSE (box->isEditingInline());
    EXPECT_EQ (box->getInlineEditor(), nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_NE (box->getText(), "9") << "the press drops the typed text";
    EXPECT_LT (slider.getValue(), 3.0) << "the press moves the thumb to where it lands";
    const auto dragTo =
        host.getLocalPoint (&slider, juce::Point<int> (track.getCentreX(), track.getCentreY())).toFloat();
    zeltest::sendPointer (peer, dragTo, true, now + 40);
    zeltest::sendPointer (peer, dragTo, false, now + 80);
    zeltest::pumpFor (30);
    EXPECT_NEAR (slider.getValue(), 5.0, 0.5) << "and drags it";
    slider.setLookAndFeel (nullptr);
}
