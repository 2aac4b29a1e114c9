// Keyboard focus under a real X server: how an NxTextEditor edit ends, and the alert taking the
// focus. Keys go through the window's peer, as typed keys do.
#include "GuiTestSupport.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "nxjuce/widgets/NxTextEditor.h"

#include <gtest/gtest.h>

#include <vector>

using juce::KeyPress;
using juce::ModifierKeys;
using nxjuce::NxTextEditor;

namespace
{
// One recorded focus callback. Tests compare whole vectors of these, so the order, the number of
// callbacks and the flag seen in each must all match.
struct FocusEvent
{
    bool gained;
    bool flagSeen; // dismissedWithEscape as the callback saw it
    bool operator== (const FocusEvent& o) const { return gained == o.gained && flagSeen == o.flagSeen; }
};

// Lets a failed comparison print events in readable form, such as "loss(flag 1)", instead of raw
// bytes.
std::ostream& operator<< (std::ostream& os, const FocusEvent& e)
{
    return os << (e.gained ? "gain" : "loss") << "(flag " << e.flagSeen << ")";
}

// Counts what reaches the text editor's ordinary listeners, separately from the focus callback. A
// key that ends the edit should leave returns and escapes at 0 and raise only focusLosses.
struct ListenerLog : juce::TextEditor::Listener
{
    int returns = 0, escapes = 0, focusLosses = 0;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { ++escapes; }
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLosses; }
};

/** A window with one NxTextEditor that records its focus callbacks. */
struct EditorHost : juce::Component
{
    NxTextEditor editor{"field"};
    std::vector<FocusEvent> events;
    ListenerLog log;

    EditorHost()
    {
        setSize (400, 120);
        addAndMakeVisible (editor);
        editor.setBounds (10, 10, 380, 30);
        editor.setText ("abc", false);
        // The flag is copied while the callback runs, because a focus gain clears it straight
        // afterwards and a later read would miss the old value.
        editor.setOnFocusChange (
            [this] (bool gained) {
                events.push_back ({gained, editor.dismissedWithEscape});
            });
        editor.addListener (&log);
    }
    // Members are destroyed in reverse order, so log goes before editor; unregistering here keeps
    // the editor from holding a pointer to a dead listener.
    ~EditorHost() override { editor.removeListener (&log); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    // Needs the host to be inside a window already, since getPeer() is null otherwise. The peer
    // hands the key to whichever component has the focus, so the result also depends on where the
    // focus is.
    bool type (const KeyPress& k) { return getPeer()->handleKeyPress (k); }
};
} // namespace

TEST (NxTextEditorFocus, ReturnEscapeAndModifiedKeysEndTheEditAsTabled)
{
    ZELTEST_REQUIRE_DISPLAY();

    struct Case
    {
        KeyPress key;
        bool endsEdit;
        bool flagAtLoss;
        int escapeListenerCalls; // the text editor's own Escape handling (which ignores modifiers)
    };
    // Plain Escape and Return end the edit and differ only in the flag left behind. Alt+Escape is
    // the one row where the listener hears an Escape, yet the focus stays.
    const Case cases[] = {
        {KeyPress (KeyPress::escapeKey), true, true, 0},
        {KeyPress (KeyPress::returnKey), true, false, 0},
        // With a modifier the keys go to the text editor unchanged: the edit goes on.
        {zeltest::key (KeyPress::returnKey, ModifierKeys::shiftModifier), false, false, 0},
        {zeltest::key (KeyPress::returnKey, ModifierKeys::ctrlModifier), false, false, 0},
        {zeltest::key (KeyPress::escapeKey, ModifierKeys::altModifier), false, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        // A new host for each row keeps the flag, text and counts of one key from leaking into the
        // next.
        EditorHost host;
        zeltest::DesktopWindow window (host);
        ASSERT_TRUE (window.isShowing());
        ASSERT_TRUE (zeltest::grabFocusAndWait (host.editor));
        host.events = {{true, false}}; // the window's own focus arrival may add a loss and a gain
        host.log.focusLosses = 0;

        const bool consumed = host.type (c.key);
        zeltest::pumpFor (30); // the editor's own listeners hear of a focus loss asynchronously

        EXPECT_EQ (host.editor.getText(), "abc") << "Return must never insert a line break";
        EXPECT_EQ (host.log.returns, 0);
        EXPECT_EQ (host.log.escapes, c.escapeListenerCalls);
        if (c.endsEdit)
        {
            EXPECT_TRUE (consumed);
            EXPECT_FALSE (host.editor.hasKeyboardFocus (false));
            // The first event is the seeded gain, so the key itself must cause exactly one loss.
            // For Escape the list ends in {false, true}, for Return in {false, false}.
            EXPECT_EQ (host.events, (std::vector<FocusEvent>{{true, false}, {false, c.flagAtLoss}}));
            EXPECT_EQ (host.editor.dismissedWithEscape, c.flagAtLoss);
            EXPECT_EQ (host.log.focusLosses, 1);
        }
        else
        {
            EXPECT_TRUE (host.editor.hasKeyboardFocus (false));
            // Just the seeded gain remains: the key caused no focus callback at all.
            EXPECT_EQ (host.events.size(), 1u);
            EXPECT_FALSE (host.editor.dismissedWithEscape);
            EXPECT_EQ (host.log.focusLosses, 0);
        }
    }
}

TEST (NxTextEditorFocus, FocusGainClearsTheEscapeFlagAfterTheCallback)
{
    ZELTEST_REQUIRE_DISPLAY();
    EditorHost host;
    zeltest::DesktopWindow window (host);
    ASSERT_TRUE (window.isShowing());

    ASSERT_TRUE (zeltest::grabFocusAndWait (host.editor));
    host.events = {{true, false}}; // the window's own focus arrival may add a loss and a gain
    EXPECT_TRUE (host.type (KeyPress (KeyPress::escapeKey)));
    ASSERT_TRUE (host.editor.dismissedWithEscape);

    // The gain callback still sees how the previous edit ended; the new edit starts clear.
    ASSERT_TRUE (zeltest::grabFocusAndWait (host.editor));
    EXPECT_FALSE (host.editor.dismissedWithEscape);
    // The third argument is the character to insert; the text editor takes its text from there,
    // not from the key code.
    EXPECT_TRUE (host.type (KeyPress ('x', {}, 'x')));
    EXPECT_TRUE (host.type (KeyPress (KeyPress::returnKey)));
    // Traced in order: the seeded gain, the loss by Escape with the flag set, the second gain
    // still seeing that flag, then the loss by Return with the flag clear again.
    EXPECT_EQ (host.events,
               (std::vector<FocusEvent>{{true, false}, {false, true}, {true, true}, {false, false}}));
    EXPECT_EQ (host.editor.getText(), "abcx") << "other keys go to the text editor";
}

TEST (NxTextEditorFocus, ScreenKeyboardSitsOnTheHostsBottomEdgeWhileFocused)
{
    ZELTEST_REQUIRE_DISPLAY();
    EditorHost host;
    host.editor.useScreenKeyboard = true;
    juce::Component keyboardHost;
    host.addAndMakeVisible (keyboardHost);
    keyboardHost.setBounds (0, 0, 400, 200);
    keyboardHost.setInterceptsMouseClicks (false, true);
    bool asked = false;
    host.editor.setKeyboardParentProvider (
        [&]() -> juce::Component*
        {
            asked = true;
            return &keyboardHost;
        });
    host.setSize (400, 200);
    zeltest::DesktopWindow window (host);
    ASSERT_TRUE (zeltest::grabFocusAndWait (host.editor));
    EXPECT_TRUE (asked);
    ASSERT_EQ (keyboardHost.getNumChildComponents(), 1);
    EXPECT_EQ (keyboardHost.getChildComponent (0)->getBounds(),
               juce::Rectangle<int> (0, 200 - 152, 400, 152));
    EXPECT_TRUE (host.type (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (keyboardHost.getNumChildComponents(), 0) << "the keyboard leaves with the focus";
    EXPECT_EQ (host.events.size(), 2u);
}

TEST (AlertFocus, AlertTakesTheFocusAndAnswersTypedKeys)
{
    ZELTEST_REQUIRE_DISPLAY();
    EditorHost host;
    zeltest::DesktopWindow window (host);
    ASSERT_TRUE (zeltest::grabFocusAndWait (host.editor));

    // 0 stands for "not answered yet"; the callback writes here by reference.
    int answer = 0;
    nxjuce::showAlertYesNo (&host, "Upload your program", "You can upload your program only. Do you agree?",
                            [&] (int r) { answer = r; });
    // The alert is looked up as the host's last child. If that child is of another type the cast
    // gives null, and the assertion below stops the test before the pointer is used.
    auto* alert =
        dynamic_cast<nxjuce::NxAlertComponent*> (host.getChildComponent (host.getNumChildComponents() - 1));
    ASSERT_NE (alert, nullptr);
    // The focus may arrive only after messages have been processed, so this polls up to a limit
    // rather than checking once.
    EXPECT_TRUE (zeltest::runUntil ([&] { return alert->hasKeyboardFocus (false); }, 2000));
    EXPECT_FALSE (host.editor.hasKeyboardFocus (false));
    // Only the latest event is compared, because the earlier ones from the window's arrival were
    // not reset here. The flag is false since no Escape ended this edit.
    EXPECT_EQ (host.events.back(), (FocusEvent{false, false}));

    zeltest::saveSnapshot (host.createComponentSnapshot (host.getLocalBounds()), "alert-window-focus");

    // Ctrl+Return is consumed but gives no answer, and neither does the right arrow; answer must
    // still be 0 before the plain Return delivers 2.
    EXPECT_TRUE (host.type (zeltest::key (KeyPress::returnKey, ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (host.type (KeyPress (KeyPress::rightKey)));
    EXPECT_EQ (answer, 0);
    EXPECT_TRUE (host.type (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (answer, 2);
    EXPECT_EQ (host.getNumChildComponents(), 1); // only the editor is left
}

// The cases send their pointer events through the peer; the server's own pointer must not sit
// inside the window, where the crossing event of the window's mapping, handled late on a busy
// machine, arrives as a move with no button held and ends an injected drag (a bank row dragged
// in the browser was dropped below the last row). A fresh server has its pointer at the centre.
TEST (DesktopWindowPointer, TheServersPointerWaitsOutsideTheWindow)
{
    ZELTEST_REQUIRE_DISPLAY();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto centre = display->totalArea.getCentre();
    zeltest::warpPointer (centre.x, centre.y);
    ASSERT_EQ (zeltest::serverPointer(), centre);

    struct Filled : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    } big;
    big.setBounds (
        display->totalArea.reduced (display->totalArea.getWidth() / 8, display->totalArea.getHeight() / 8));
    zeltest::DesktopWindow window (big);
    ASSERT_TRUE (window.isShowing());
    ASSERT_TRUE (big.getScreenBounds().contains (centre));
    EXPECT_FALSE (big.getScreenBounds().contains (zeltest::serverPointer()));
}
