// The in-place edited label, the slider that closes it and the kit's look-and-feel, without a
// display (the focus-dependent paths are in KitFocusTest.cpp).
#include "GuiTestSupport.h"
#include "nxjuce/widgets/NxLabel.h"
#include "nxjuce/widgets/NxLookAndFeel.h"
#include "nxjuce/widgets/NxSlider.h"
#include "nxjuce/widgets/NxTextEditor.h"

#include <gtest/gtest.h>

using nxjuce::NxLabel;
using nxjuce::NxLookAndFeel;
using nxjuce::NxSlider;

namespace
{
// Drives the label, the slider and the look-and-feel by calling their mouse and text handlers
// directly, so no window or keyboard focus is needed. A label's edit puts an editor in its parent
// and hides the label; ending the edit reverses this at once but leaves the editor's deletion to a
// posted call. Tests that open an edit therefore end it and then pump the message loop. KitSlider
// supplies a slider whose value box is such a label, and ChangeCounter shows whether an edit
// reached the label's listeners.
struct ChangeCounter : juce::Label::Listener
{
    int changes = 0;
    void labelTextChanged (juce::Label*) override { ++changes; }
};

/** A slider whose value box comes from the kit's look-and-feel. */
struct KitSlider
{
    // Members are destroyed in reverse order, so the slider goes before the parent and the
    // look-and-feel it refers to.
    NxLookAndFeel lookAndFeel;
    juce::Component parent;
    NxSlider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};

    KitSlider()
    {
        // The four colours all differ, so a colour that ends up in the wrong role shows in the
        // tests.
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff112233));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff445566));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff778899));
        slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffaabbcc));
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 10.0, 0.0);
        parent.setSize (300, 40);
        parent.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 300, 40);
    }
    // JUCE requires that a look-and-feel is no longer in use when it is deleted, so the slider
    // lets go of it first.
    ~KitSlider() { slider.setLookAndFeel (nullptr); }

    // Finds the box by its type among the slider's children. The slider owns it, and the result is
    // null if the look-and-feel made some other kind of label.
    NxLabel* valueBox()
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<NxLabel*> (child))
                return label;
        return nullptr;
    }
};
} // namespace

TEST (NxLabel, OpensOnlyForPlainClicksOfAnEditableLabel)
{
    // single and dbl set the label's two edit flags, dragged and doubleClick choose the event that
    // is sent, and opens is the expected outcome.
    struct Case
    {
        const char* name;
        bool single, dbl;
        juce::ModifierKeys mods;
        bool dragged;
        bool doubleClick;
        bool opens;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    // The plain right click has both flags on, so only the button can keep the editor shut. Each
    // other refused case likewise differs from an accepted one in a single respect or flag
    // setting.
    const Case cases[] = {
        {"click", true, false, left, false, false, true},
        {"click, not editable on click", false, true, left, false, false, false},
        {"right click", true, true, right, false, false, false},
        {"click after a drag", true, false, left, true, false, false},
        {"double click", false, true, left, false, true, true},
        {"right double click", false, true, right, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        parent.setSize (200, 50);
        NxLabel label ("value", "1.00");
        parent.addAndMakeVisible (label);
        label.setBounds (10, 10, 80, 20);
        label.editOnSingleClick = c.single;
        label.editOnDoubleClick = c.dbl;

        auto e = zeltest::makeMouseEvent (label, {5.0f, 5.0f}, c.mods, c.doubleClick ? 2 : 1);
        // The press went down at x 40 and is released at x 5 with the dragged flag set, so mouseUp
        // must not take it for a click although the label is editable on one.
        if (c.dragged)
        {
            // The release of a press that was dragged since it went down.
            juce::MouseEvent up (e.source, e.position, c.mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &label, &label,
                                 juce::Time::getCurrentTime(), {40.0f, 5.0f}, juce::Time::getCurrentTime(), 1,
                                 true);
            label.mouseUp (up);
        }
        else if (c.doubleClick)
            label.mouseDoubleClick (e);
        else
            label.mouseUp (e);

        EXPECT_EQ (label.isEditingInline(), c.opens);
        EXPECT_EQ (label.isVisible(), !c.opens);
        if (c.opens)
        {
            ASSERT_NE (label.getInlineEditor(), nullptr);
            // The editor is a sibling of the label, not its child: a child would vanish along with
            // the hidden label. That is also why its bounds must equal the label's, both being in
            // the parent's coordinates.
            EXPECT_EQ (label.getInlineEditor()->getParentComponent(), &parent);
            EXPECT_EQ (label.getInlineEditor()->getBounds(), label.getBounds());
            EXPECT_EQ (label.getInlineEditor()->getText(), "1.00");
            label.hideInlineEditor (false);
        }
        // Lets posted calls run before the next case builds its own label and parent.
        zeltest::pumpFor (10);
    }
}

TEST (NxLabel, WithoutAParentMakesAnEditorButStaysIdle)
{
    NxLabel label ("value", "5");
    label.setSize (50, 20);
    label.setVisible (true);
    label.showInlineEditor();
    // An editor that exists does not mean an edit is under way: without a parent to hold it,
    // getInlineEditor is set while isEditingInline stays false and the label stays visible.
    EXPECT_FALSE (label.isEditingInline());
    EXPECT_TRUE (label.isVisible());
    ASSERT_NE (label.getInlineEditor(), nullptr);
    EXPECT_EQ (label.getInlineEditor()->getParentComponent(), nullptr);
}

TEST (NxLabel, ReturnKeepsAndEscapeDropsTheTypedText)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE (keep ? "Return" : "Escape");
        juce::Component parent;
        parent.setSize (200, 50);
        NxLabel label ("value", "old");
        parent.addAndMakeVisible (label);
        label.setBounds (0, 0, 100, 20);
        ChangeCounter counter;
        label.addListener (&counter);

        label.showInlineEditor();
        ASSERT_TRUE (label.isEditingInline());
        // A SafePointer turns null when its component is deleted, so it can tell an editor that
        // was only detached from one that is gone.
        juce::Component::SafePointer<juce::Component> editor (label.getInlineEditor());
        label.getInlineEditor()->setText ("new", false);
        // The handlers are called as the editor would call its listener, with the editor itself as
        // argument. It must outlive the call that ends the edit, hence the delayed deletion
        // checked below.
        if (keep)
            label.textEditorReturnKeyPressed (*label.getInlineEditor());
        else
            label.textEditorEscapeKeyPressed (*label.getInlineEditor());

        EXPECT_EQ (label.getText(), keep ? "new" : "old");
        // Return reports one change to listeners and Escape reports none.
        EXPECT_EQ (counter.changes, keep ? 1 : 0);
        EXPECT_FALSE (label.isEditingInline());
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (parent.getNumChildComponents(), 1) << "the editor is taken off its parent at once";
        EXPECT_NE (editor, nullptr) << "and deleted only by a posted call";
        zeltest::pumpFor (20);
        EXPECT_EQ (editor, nullptr);
        // The counter is declared after the label and so destroyed before it; removing it here
        // keeps the label from holding a dead listener.
        label.removeListener (&counter);
    }
}

TEST (NxLookAndFeel, ValueBoxAndItsEditorTakeTheSlidersTextBoxColours)
{
    KitSlider s;
    auto* box = s.valueBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->editOnSingleClick);
    EXPECT_TRUE (box->editOnDoubleClick);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0xff445566));
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0xff778899));

    box->showInlineEditor();
    ASSERT_TRUE (box->isEditingInline());
    auto* editor = box->getInlineEditor();
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff445566));
    // The highlight colour is checked only on the editor, since it colours selected text and the
    // label shows none.
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0xffaabbcc));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff778899));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff778899));

    // The editor draws its background and a 1-pixel outline through the kit's look-and-feel.
    editor->setLookAndFeel (&s.lookAndFeel);
    const auto image = zeltest::paintToImage (*editor);
    // Column 0 has the outline colour and column 1 already the background, so the outline is
    // exactly one pixel wide. Sampling at half height keeps clear of the top and bottom edges.
    EXPECT_EQ (zeltest::pixelAt (image, 0, image.getHeight() / 2), juce::Colour (0xff778899));
    EXPECT_EQ (zeltest::pixelAt (image, 1, image.getHeight() / 2), juce::Colour (0xff445566));
    // The editor's deletion is posted, so its pointer to the look-and-feel is cleared before the
    // edit ends.
    editor->setLookAndFeel (nullptr);
    box->hideInlineEditor (false);
    zeltest::pumpFor (10);
}

TEST (NxSlider, PressingTheSliderDropsAnOpenValueBoxEditThenDrags)
{
    KitSlider s;
    // Starting at 2 puts the value well below the 6 checked later, so only a real move of the
    // thumb can pass.
    s.slider.setValue (2.0, juce::dontSendNotification);
    auto* box = s.valueBox();
    ASSERT_NE (box, nullptr);
    box->showInlineEditor();
    ASSERT_TRUE (box->isEditingInline());
    box->getInlineEditor()->setText ("9", false);

    // A press on the track at 80 %: the edit closes without taking "9", and the drag starts.
    const auto track =
        s.slider.getLocalBounds().removeFromLeft (s.slider.getWidth() - s.slider.getTextBoxWidth());
    // For a track 220 pixels wide this is x 176, which maps to about 8 in the range 0 to 10. The
    // thumb's inset can shift that a little, so the check asks only for more than 6.
    const juce::Point<float> at ((float)track.getX() + (float)track.getWidth() * 0.8f,
                                 (float)track.getCentreY());
    s.slider.mouseDown (zeltest::makeMouseEvent (s.slider, at));
    EXPECT_FALSE (box->isEditingInline());
    // The press lands near 8, so a value of 9 could only come from the typed text being taken.
    EXPECT_NE (s.slider.getValue(), 9.0);
    EXPECT_GT (s.slider.getValue(), 6.0) << "the press itself moved the slider";
    EXPECT_NE (box->getText(), "9");
    zeltest::pumpFor (10);
}
