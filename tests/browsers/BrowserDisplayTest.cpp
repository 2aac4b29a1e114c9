// On a real screen: a program browser opened over a view that has the keyboard focus answers
// Escape at once, without a click into its table first; bank rows dragged with the pointer
// through the window land where they are dropped.
#include "BrowserTestSupport.h"

#include "ui/IphoneProgramList.h"
#include "ui/MacPresetListComponent.h"
#include "ui/MacProgramListComponent.h"

namespace
{
class BrowserDisplay : public browsertest::BrowserFixture
{
};
} // namespace

TEST_F (BrowserDisplay, EscapeRightAfterOpeningCancelsTheBrowser)
{
    ZELTEST_REQUIRE_DISPLAY();
    for (const bool mobile : {false, true})
    {
        SCOPED_TRACE (mobile ? "mobile" : "desktop");
        openEditor (mobile, 12, 2);
        const auto before = browsertest::soundStateOf (*processor);
        {
            zeltest::DesktopWindow window (*editor);
            ASSERT_TRUE (window.isShowing());
            // The view has the focus, as after a click on its LIST button.
            ASSERT_TRUE (zeltest::grabFocusAndWait (*processor->getEditorMainComponent()));

            editor->showProgramListPanel (true, false);
            juce::Component* panel = mobile ? static_cast<juce::Component*> (editor->getMobileProgramList())
                                            : editor->getDesktopProgramList();
            ASSERT_NE (panel, nullptr);
            ASSERT_TRUE (zeltest::runUntil (
                [panel]
                {
                    auto* focused = juce::Component::getCurrentlyFocusedComponent();
                    return focused != nullptr && panel->isParentOf (focused);
                }));
            processor->previewProgram (7, false);

            // The key comes through the window, to whatever holds the focus.
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_TRUE (peer->handleKeyPress (zeltest::key (juce::KeyPress::escapeKey)));
            EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
            EXPECT_EQ (editor->getMobileProgramList(), nullptr);
            EXPECT_FALSE (processor->isHoldingProgram());
            browsertest::expectSameState (browsertest::soundStateOf (*processor), before);
        }
        TearDown();
    }
}

TEST_F (BrowserDisplay, APointerDragThroughTheWindowMovesTheRowWhereItIsDropped)
{
    ZELTEST_REQUIRE_DISPLAY();
    openEditor (false, 12, 0);
    zeltest::DesktopWindow window (*editor);
    ASSERT_TRUE (window.isShowing());
    editor->showProgramListPanel (true, false);
    ASSERT_NE (editor->getDesktopProgramList(), nullptr);
    auto* presets = editor->getDesktopProgramList()->getPresetList();
    ASSERT_NE (presets, nullptr);
    auto& table = presets->getTable();
    zeltest::pumpFor (50);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // The middle of a row of the table, as a point of the window.
    const auto rowPoint = [&] (float row)
    {
        const juce::Point<float> inTable (300.0f, (float)MacPresetListComponent::headerHeight +
                                                      row * (float)MacPresetListComponent::rowHeight + 20.0f);
        return editor->getLocalPoint (&table, inTable);
    };
    auto t = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> at, bool down)
    {
        t += 20;
        zeltest::sendPointer (*peer, at, down, t);
        zeltest::flushWindowEvents (*editor);
    };
    send (rowPoint (2.0f), false);
    send (rowPoint (2.0f), true);
    for (float row = 2.2f; row <= 6.01f; row += 0.4f)
        send (rowPoint (row), true);
    EXPECT_EQ (presets->getDropRow(), 6);
    send (rowPoint (6.0f), false);
    // The drag image fades out in a window of its own; the fade ends while the display is open.
    EXPECT_TRUE (
        zeltest::runUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    EXPECT_EQ (progtest::bankNames (*processor), "P0,P1,P3,P4,P5,P2,P6,P7,P8,P9,P10,P11");
    EXPECT_EQ (bankFileNames(), "P0,P1,P3,P4,P5,P2,P6,P7,P8,P9,P10,P11");
    EXPECT_EQ (table.getNumSelectedRows(), 1);
    EXPECT_EQ (table.getSelectedRow (0), 5);
    EXPECT_EQ (presets->getDropRow(), -1);
    EXPECT_FALSE (presets->isAutoScrolling());
}
