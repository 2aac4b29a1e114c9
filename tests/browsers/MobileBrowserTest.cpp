// The browsers of the mobile view: the tabbed browser with its sliding keyboard and octave
// buttons, the preset table (preview, OK, Cancel, moves), the write grid with its confirmation,
// the mini list of the LIST tab, and the mobile community tab's own buttons and focus.
#include "BrowserTestSupport.h"

#include "community/CommunityPeer.h"
#include "engine/ZelCore.h"
#include "ui/IphoneCommunityListComponent.h"
#include "ui/IphoneMiniProgramList.h"
#include "ui/IphonePresetListComponent.h"
#include "ui/IphoneProgramList.h"
#include "ui/IphoneProgramListForWrite.h"
#include "ui/MainComponentBase.h"

using browsertest::bankSound;
using browsertest::soundStateOf;

namespace
{
// The helpers read the panel from the editor on each call, so open() has to come before presets(),
// and references they return end with the panel.
class MobileBrowser : public browsertest::BrowserFixture
{
public:
    IphoneProgramList& open()
    {
        editor->showProgramListPanel (true, false);
        auto* panel = editor->getMobileProgramList();
        EXPECT_NE (panel, nullptr);
        zeltest::pumpFor (30);
        return *panel;
    }
    IphonePresetListComponent& presets()
    {
        return *dynamic_cast<IphonePresetListComponent*> (
            editor->getMobileProgramList()->getTabs().getTabContentComponent (0));
    }
    // Gives the bounds a component is moving to, or its present bounds when it is not being
    // animated. A slide's target can thus be checked right after the click, without waiting for it
    // to finish.
    static juce::Rectangle<int> destination (juce::Component& c)
    {
        return juce::Desktop::getInstance().getAnimator().getComponentDestination (&c);
    }
    /** The list box's own component of a painted row, when the row is on screen. */
    static juce::Component* rowComponentOf (juce::ListBox& list, int row)
    {
        // Finds the row by its top edge in the scrolled content, row * row height. List boxes keep
        // components only for rows near the visible part, so scroll to the row first; otherwise
        // the result is null.
        if (auto* content = list.getViewport()->getViewedComponent())
            for (auto* child : content->getChildren())
                if (child->isVisible() && child->getY() == row * list.getRowHeight())
                    return child;
        return nullptr;
    }
    /** Clicks a three-slot row at x of the row's own width, as the list box reports it. */
    template <typename Model> static void clickSlot (Model& model, juce::ListBox& list, int row, int x)
    {
        // The event is built on the row's own component, because the model reads x relative to the
        // row. A failed assertion here leaves only this helper, not the calling test.
        auto* rowComponent = rowComponentOf (list, row);
        ASSERT_NE (rowComponent, nullptr);
        model.listBoxItemClicked (row, zeltest::makeMouseEvent (*rowComponent, {(float)x, 10.0f}));
    }
};
} // namespace

TEST_F (MobileBrowser, KeyboardSlidesOutAndInAndTheTabsFollow)
{
    openEditor (true);
    auto& panel = open();
    EXPECT_TRUE (processor->isHoldingProgram());
    // The 30 ms in open() are too short for the keyboard's slide, so the final bounds are read
    // only after this longer wait.
    zeltest::pumpFor (250);
    // The parts fill the 568 x 320 view: 256 for the tabs plus 64 for the keyboard in height, and
    // 29 + 510 + 29 for the keyboard between its octave buttons in width.
    EXPECT_EQ (panel.getTabs().getBounds(), juce::Rectangle<int> (0, 0, 568, 256));
    EXPECT_EQ (panel.getKeyboard().getBounds(), juce::Rectangle<int> (29, 256, 510, 64));
    EXPECT_EQ (panel.getTabs().getTabContentComponent (0)->getBounds(),
               juce::Rectangle<int> (0, 24, 568, 232));
    zeltest::saveSnapshot (zeltest::paintToImage (panel), "mobile-presets");

    panel.buttonClicked (&panel.getKeyboardButton());
    // The tabs grow to the full 320 while the keyboard drops just below the edge. The octave
    // buttons also leave sideways, to x = 568 and x = -29.
    EXPECT_EQ (destination (panel.getTabs()), juce::Rectangle<int> (0, 0, 568, 320));
    EXPECT_EQ (destination (panel.getKeyboard()), juce::Rectangle<int> (29, 320, 510, 64));
    EXPECT_EQ (destination (panel.getOctaveUpButton()), juce::Rectangle<int> (568, 320, 29, 64));
    EXPECT_EQ (destination (panel.getOctaveDownButton()), juce::Rectangle<int> (-29, 320, 29, 64));
    zeltest::pumpFor (250);
    EXPECT_EQ (panel.getTabs().getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
    // The second tab's content is checked this time: it must follow the new height too, 320 less
    // the 24 of the tab bar.
    EXPECT_EQ (panel.getTabs().getTabContentComponent (1)->getBounds(),
               juce::Rectangle<int> (0, 24, 568, 296));

    panel.buttonClicked (&panel.getKeyboardButton());
    zeltest::pumpFor (250);
    EXPECT_EQ (panel.getTabs().getBounds(), juce::Rectangle<int> (0, 0, 568, 256));
    EXPECT_EQ (panel.getOctaveUpButton().getBounds(), juce::Rectangle<int> (539, 256, 29, 64));
    EXPECT_EQ (panel.getOctaveDownButton().getBounds(), juce::Rectangle<int> (0, 256, 29, 64));
}

TEST_F (MobileBrowser, TheCurrentProgramsRowStaysInViewAboveTheKeyboard)
{
    // Rows of 24 pixels below a 24-pixel header: a table of the browser's full height shows rows
    // 0..9; with the keyboard out it shows 0..6.
    for (int current : {0, 8, 9, 30, 127})
    {
        // Rows 8 and 9 are the telling cases: they would fit in the full-height table but lie
        // beyond row 6, the last one seen with the keyboard out. 0 and 127 test both ends of the
        // bank.
        SCOPED_TRACE (current);
        openEditor (true, 128, current);
        open();
        zeltest::pumpFor (IphoneProgramList::slideMs + 150); // the slide and the deferred scroll
        auto& table = presets().getTable();
        // The view area is in the coordinates of the scrolled content, so it compares directly
        // with row * height. At 24 pixels, row 30 spans 720 to 744 and must lie wholly inside.
        const auto shown = table.getViewport()->getViewArea();
        const auto rowTop = current * table.getRowHeight();
        EXPECT_GE (rowTop, shown.getY());
        EXPECT_LE (rowTop + table.getRowHeight(), shown.getBottom()) << "the row is under the keyboard";
        // The table ends above the keyboard, where the row can be seen.
        auto* panel = editor->getMobileProgramList();
        // Converts the table's bounds to the panel's coordinates; the bottom 64 pixels belong to
        // the keyboard.
        EXPECT_LE (panel->getLocalArea (&table, table.getLocalBounds()).getBottom(), panel->getHeight() - 64);
        closeEditor();
    }
}

TEST_F (MobileBrowser, OctaveButtonsStepTwoOctaveRangesWithinTheMidiNotes)
{
    openEditor (true);
    auto& panel = open();
    auto& keyboard = panel.getKeyboard();
    const auto range = [&] { return std::make_pair (keyboard.getRangeStart(), keyboard.getRangeEnd()); };
    EXPECT_EQ (range(), std::make_pair (48, 72));
    // Notes 48 to 72 take in 15 white keys, and 15 * 34 fills the keyboard's 510 pixels exactly.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 34.0f);
    // The expected start after each click. The repeated 96 is the stop: another octave up would
    // end at 132, above the highest MIDI note, 127.
    for (int start : {60, 72, 84, 96, 96})
    {
        panel.buttonClicked (&panel.getOctaveUpButton());
        EXPECT_EQ (range(), std::make_pair (start, start + 24));
    }
    // Goes down an octave per click, and the second 0 shows that a click at the lowest note
    // changes nothing.
    for (int start : {84, 72, 60, 48, 36, 24, 12, 0, 0})
    {
        panel.buttonClicked (&panel.getOctaveDownButton());
        EXPECT_EQ (range(), std::make_pair (start, start + 24));
    }
}

TEST_F (MobileBrowser, AKeySendsBreathBeforeTheNoteAndTakesItAwayAfterEvenWhenTheBrowserCloses)
{
    openEditor (true);
    auto& panel = open();
    // The processor has to be prepared before blocks are rendered; sample rate and block size
    // match the buffer used below.
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Renders eight blocks of 512 samples, about 85 ms at 48 kHz, and averages the level of the
    // first channel. The buffer is cleared before each block so that no earlier output is fed back
    // in.
    const auto rms = [&]
    {
        float sum = 0;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            sum += buffer.getRMSLevel (0, 0, 512);
        }
        return sum / 8;
    };
    // Silence before the key is the baseline that gives the level check after it a meaning.
    EXPECT_LT (rms(), 1.0e-6f);

    panel.getKeyboardState().noteOn (1, 60, 0.8f);
    // Breath is checked straight after the key, before any block is rendered. Releasing the key
    // must bring it back to 0.
    EXPECT_EQ (processor->getEngine().getBreathMsb(), IphoneProgramList::breathOnValue);
    EXPECT_GT (rms(), 1.0e-3f); // the previewed program sounds at once

    panel.getKeyboardState().noteOff (1, 60, 0.0f);
    EXPECT_EQ (processor->getEngine().getBreathMsb(), 0);

    // A key still down when the browser closes is released with it.
    panel.getKeyboardState().noteOn (1, 64, 0.8f);
    EXPECT_EQ (processor->getEngine().getBreathMsb(), IphoneProgramList::breathOnValue);
    // No noteOff is sent for note 64, so the zero breath afterwards must come from closing the
    // panel. The panel and keyboard references are not to be used past this point.
    editor->showProgramListPanel (false, false);
    EXPECT_EQ (processor->getEngine().getBreathMsb(), 0);
}

TEST_F (MobileBrowser, PresetTableCancelOkAndMoves)
{
    // Cancel after a preview, with the panel's Cancel button and with Escape.
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE (escape ? "Escape" : "Cancel");
        openEditor (true, 12, 2);
        // Noted before the browser opens, so the comparison covers sound, host values and flags as
        // they were ahead of the preview.
        const auto before = soundStateOf (*processor);
        open();
        presets().getTable().selectRow (7);
        browsertest::expectSameSound (progtest::soundValues (*processor), bankSound (*processor, 7));
        if (escape)
            zeltest::sendKey (presets().getTable(), zeltest::key (juce::KeyPress::escapeKey));
        else
            ASSERT_TRUE (zeltest::clickButton (presets().getCancelButton()));
        EXPECT_EQ (editor->getMobileProgramList(), nullptr);
        EXPECT_FALSE (processor->isHoldingProgram());
        browsertest::expectSameState (soundStateOf (*processor), before);
        TearDown();
    }

    openEditor (true, 12, 2);
    open();
    presets().getTable().selectRow (7);
    ASSERT_TRUE (zeltest::clickButton (presets().getOkButton()));
    EXPECT_EQ (editor->getMobileProgramList(), nullptr);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_FALSE (processor->isModified());
    TearDown();

    // Moves shift the row of the last single selection, keep it selected and previewed.
    openEditor (true, 12, 0);
    open();
    auto& list = presets();
    // Row 0 is selected at opening and has nothing above it, so moving up must leave the order
    // alone.
    list.buttonClicked (&list.getMoveUpButton());
    EXPECT_EQ (progtest::bankNames (*processor), "P0,P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11");
    list.buttonClicked (&list.getMoveDownButton());
    EXPECT_EQ (progtest::bankNames (*processor), "P1,P0,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11");
    EXPECT_EQ (bankFileNames(), "P1,P0,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11");
    // The selection travels with the program: P0 went from row 0 to row 1, and slot 1 is what
    // plays now.
    EXPECT_EQ (list.getTable().getSelectedRow (0), 1);
    browsertest::expectSameSound (progtest::soundValues (*processor), bankSound (*processor, 1));
    // The last row is the mirror case: down does nothing, up swaps P11 with P10 and takes the
    // selection to row 10.
    list.getTable().selectRow (11);
    list.buttonClicked (&list.getMoveDownButton());
    EXPECT_EQ (progtest::bankNames (*processor), "P1,P0,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11");
    list.buttonClicked (&list.getMoveUpButton());
    EXPECT_EQ (progtest::bankNames (*processor), "P1,P0,P2,P3,P4,P5,P6,P7,P8,P9,P11,P10");
    EXPECT_EQ (list.getSelectedIndex(), 10);
}

TEST_F (MobileBrowser, WriteGridChoosesOnlyExistingSlotsAndWritesAfterYes)
{
    openEditor (true, 128, 2);
    auto* main = dynamic_cast<MainComponentBase*> (processor->getEditorMainComponent());
    ASSERT_NE (main, nullptr);
    processor->setCurrentProgramName ("Mine");
    main->showWriteList (true);
    auto* grid = dynamic_cast<IphoneProgramListForWrite*> (main->getWriteListOverlay());
    ASSERT_NE (grid, nullptr);
    // Three slots to a row: 128 programs need 43 rows, and a slot's number is row * 3 + column.
    // Row 42 holds 126, 127 and one empty cell.
    EXPECT_EQ (grid->getNumRows(), 43);
    EXPECT_EQ (grid->getSelectedIndex(), 2);

    auto& list = grid->getList();
    zeltest::pumpFor (30); // the deferred scroll to the current slot comes first
    // Clicks need the row's component on screen, so each scroll is followed by a short run of the
    // message loop before the click.
    list.scrollToEnsureRowIsOnscreen (42);
    zeltest::pumpFor (30);
    const int width = list.getVisibleRowWidth();
    // Just past a third of the width is the second column: 42 * 3 + 1 = 127.
    clickSlot (*grid, list, 42, width / 3 + 2); // slot 127
    EXPECT_EQ (grid->getSelectedIndex(), 127);
    // The third cell would be slot 128, which does not exist, so the choice must stay at 127.
    clickSlot (*grid, list, 42, width - 2); // the empty third cell: no change
    EXPECT_EQ (grid->getSelectedIndex(), 127);
    zeltest::saveSnapshot (zeltest::paintToImage (*grid), "mobile-write");

    list.scrollToEnsureRowIsOnscreen (4);
    zeltest::pumpFor (30);
    // An x of 5 falls in the first column: 4 * 3 + 0 = 12.
    clickSlot (*grid, list, 4, 5); // slot 12
    EXPECT_EQ (grid->getSelectedIndex(), 12);
    ASSERT_TRUE (zeltest::clickButton (grid->getOverwriteButton()));
    EXPECT_EQ (alertMessage(), "Are you sure to overwrite?\n\nMine >> 012:P12");
    answerAlert (2);
    EXPECT_EQ (main->getWriteListOverlay(), grid);
    EXPECT_EQ (processor->getProgramName (12), "P12");

    // Noted just before the accepted write and compared with slot 12 afterwards, which shows that
    // the playing sound was stored and not P12's.
    const auto sound = progtest::soundValues (*processor);
    ASSERT_TRUE (zeltest::clickButton (grid->getOverwriteButton()));
    answerAlert (1);
    EXPECT_EQ (main->getWriteListOverlay(), nullptr);
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (processor->getProgramName (12), "Mine");
    browsertest::expectSameSound (bankSound (*processor, 12), sound);
}

TEST_F (MobileBrowser, MiniListHitsCellsByWidthAndOutlinesTheCurrentProgram)
{
    openEditor (true, 128, 50);
    // The list is built directly on the processor, without the main view around it. Program 50 is
    // 16 * 3 + 2, hence row 16, third cell.
    IphoneMiniProgramList mini (*processor);
    EXPECT_EQ (mini.getNumRows(), 43);
    auto& list = mini.getList();
    EXPECT_TRUE (zeltest::runUntil ([&] { return rowComponentOf (list, 16) != nullptr; }));
    // Row 16 (programs 48, 49, 50) is on screen with program 50 outlined in its third cell.
    const auto image = zeltest::paintToImage (mini);
    const auto rowArea = mini.getLocalArea (&list, list.getRowPosition (16, true));
    // The left edge of the third cell, where the outline runs. The pixel there must be opaque and
    // bright, while the one 10 pixels to the left, inside the second cell, stays dark.
    const int third = rowArea.getX() + 2 * (rowArea.getWidth() / 3);
    EXPECT_EQ (zeltest::pixelAt (image, third, rowArea.getCentreY()).getAlpha(), 255);
    EXPECT_GT (zeltest::pixelAt (image, third, rowArea.getCentreY()).getBrightness(), 0.6f);
    EXPECT_LT (zeltest::pixelAt (image, third - 10, rowArea.getCentreY()).getBrightness(), 0.35f);
    zeltest::saveSnapshot (image, "mobile-mini-list");

    // Two widths show that the cell borders follow the row's actual width and are not fixed
    // positions.
    for (const int width : {520, 700})
    {
        SCOPED_TRACE (width);
        mini.setSize (width + 48, 143);
        list.setSize (width, 128);
        list.scrollToEnsureRowIsOnscreen (42);
        zeltest::pumpFor (20);
        const int w = list.getVisibleRowWidth();
        const int cell = w / 3;
        struct Click
        {
            int row, x, program;
        };
        // One pixel on either side of the second border separates programs 49 and 50. The last
        // click hits the empty cell of row 42, so the program must remain 127 from the click
        // before.
        const Click clicks[] = {
            {16, 2 * cell - 1, 49}, {16, 2 * cell + 1, 50}, {42, cell + 1, 127}, {42, w - 1, 127}};
        for (const auto& c : clicks)
        {
            // Rows 16 and 42 are far apart, so the list is scrolled anew before each click to give
            // the row a component.
            list.scrollToEnsureRowIsOnscreen (c.row);
            zeltest::pumpFor (10);
            clickSlot (mini, list, c.row, c.x);
            // A click switches the current program at once; this list has no OK step.
            EXPECT_EQ (processor->getCurrentProgram(), c.program) << "row " << c.row << " x " << c.x;
        }
    }
}

TEST_F (MobileBrowser, CommunityTabOkCancelAndEscapeInTheSearchBox)
{
    // The peer and its patch live outside the loop and serve both rounds.
    zeltest::CommunityPeer peer;
    zeltest::CommunityPeer::Patch patch{"Shared", "Ann", "", "", "u1", "", "", "patches/u1", ""};
    for (const bool ok : {true, false})
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        openEditor (true, 12, 2);
        // Building the patch needs a processor, so it waits until the first editor is open. The
        // filled body then keeps the second round from adding the patch again.
        if (patch.body.empty())
        {
            patch.body = progtest::makeProgram (*processor, "Shared", 9)->toString().toStdString();
            peer.addPatch (patch);
        }
        // Set before the browser opens, so that the community tab fetches its list from the local
        // peer.
        processor->setCommunityConfig ({peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
        const auto before = soundStateOf (*processor);
        auto& panel = open();
        panel.getTabs().setCurrentTabIndex (1);
        auto* list = dynamic_cast<IphoneCommunityListComponent*> (panel.getTabs().getTabContentComponent (1));
        ASSERT_NE (list, nullptr);
        // The list arrives asynchronously, so the test polls for the single patch instead of
        // assuming a fixed delay.
        ASSERT_TRUE (zeltest::runUntil ([&] { return list->getNumRows() == 1; }));
        EXPECT_TRUE (list->getWantsKeyboardFocus());

        // Escape in the search box ends the edit there and leaves the browser open.
        zeltest::sendKey (list->getSearchEditor(), zeltest::key (juce::KeyPress::escapeKey));
        EXPECT_NE (editor->getMobileProgramList(), nullptr);

        list->getTable().selectRow (0);
        // The audition also arrives later. The wait ends when the sound changes, which works
        // because the patch, transposed by 9, differs from program 2.
        ASSERT_TRUE (zeltest::runUntil ([&] { return progtest::soundValues (*processor) != before.sound; }));
        const auto auditioned = progtest::soundValues (*processor);
        if (ok)
            zeltest::saveSnapshot (zeltest::paintToImage (panel), "community-mobile");
        ASSERT_TRUE (zeltest::clickButton (ok ? *list->getOkButton() : *list->getCancelButton()));
        EXPECT_EQ (editor->getMobileProgramList(), nullptr);
        EXPECT_FALSE (processor->isHoldingProgram());
        if (ok)
        {
            browsertest::expectSameSound (progtest::soundValues (*processor), auditioned);
        }
        else
        {
            browsertest::expectSameState (soundStateOf (*processor), before);
        }
        TearDown();
    }
}

TEST_F (MobileBrowser, CommunityOkWithoutALoadablePatchKeepsTheHeardSoundInStepWithTheHost)
{
    // A bank row previewed in the Presets tab plays without telling the host; OK in the
    // Community tab with no patch to load keeps that sound, and the host must then show it too.
    openEditor (true, 12, 2);
    const auto before = soundStateOf (*processor);
    // Host and engine start in agreement, so a difference at the end could only come from what the
    // test does in between.
    browsertest::expectSameSound (before.host, before.sound);
    auto& panel = open();
    presets().getTable().selectRow (7);
    panel.getTabs().setCurrentTabIndex (1);
    auto* list = dynamic_cast<IphoneCommunityListComponent*> (panel.getTabs().getTabContentComponent (1));
    ASSERT_NE (list, nullptr);
    // With no row selected, OK has no patch to load and must settle on the sound already playing.
    ASSERT_EQ (list->getTable().getNumSelectedRows(), 0);
    ASSERT_TRUE (zeltest::clickButton (*list->getOkButton()));

    EXPECT_EQ (editor->getMobileProgramList(), nullptr);
    EXPECT_FALSE (processor->isHoldingProgram());
    const auto after = soundStateOf (*processor);
    browsertest::expectSameSound (after.sound, bankSound (*processor, 7));
    browsertest::expectSameSound (after.host, after.sound);
    // The commit does not take over row 7's number. The program stays 2, and as the sound is now
    // that of program 7, it counts as modified.
    EXPECT_EQ (after.program, 2);
    EXPECT_TRUE (after.modified);
}
