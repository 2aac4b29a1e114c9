// The desktop program browser: the hold on opening and every way of cancelling it, previews and
// commits of the bank and user preset tables, the confirmed overwrite of write mode, reordering
// by drag and drop (bank order and bank file) and the auto-scroll near the table's edges.
#include "BrowserTestSupport.h"

#include "platform/UserFolders.h"
#include "ui/IphonePresetListComponent.h"
#include "ui/IphoneProgramList.h"
#include "ui/MacCommunityListComponent.h"
#include "ui/MacPresetListComponent.h"
#include "ui/MacProgramListComponent.h"
#include "ui/MacUserPresetListComponent.h"
#include "ui/ProgramBrowserSupport.h"

using browsertest::bankSound;
using browsertest::soundStateOf;

namespace
{
// Each test opens its own editor through the base fixture, and the helpers look the panel up again
// on every call. They therefore work only between open() and the moment the panel closes; after a
// commit or cancel, presets() and tab() have no panel to go through.
class DesktopBrowser : public browsertest::BrowserFixture
{
public:
    // The mode is handed straight to the editor: false opens the browser for selecting, true for
    // writing. The returned pointer is good until the panel closes.
    MacProgramListComponent* open (bool writeMode)
    {
        editor->showProgramListPanel (true, writeMode);
        auto* panel = editor->getDesktopProgramList();
        EXPECT_NE (panel, nullptr);
        zeltest::pumpFor (30); // the deferred scroll of the bank table
        return panel;
    }

    MacPresetListComponent& presets() { return *editor->getDesktopProgramList()->getPresetList(); }

    // The index is the position among the tabs of the current mode, so it shifts with the mode:
    // Community is 2 when selecting but 1 when writing, where there is no Folder tab. The result
    // is null when the tab is missing or holds another type.
    template <typename T> T* tab (int index)
    {
        return dynamic_cast<T*> (editor->getDesktopProgramList()->getTabs().getTabContentComponent (index));
    }

    /** The first synthesizer parameter in which bank programs 0 and 1 differ. */
    int differingParameter()
    {
        // Compares the two stored sounds value by value and returns the first index that differs.
        // The tests use that index to make an edit that really changes the sound. If all values
        // match, the failure is recorded and 0 is returned so that the test can still run on.
        const auto a = bankSound (*processor, 0), b = bankSound (*processor, 1);
        for (int i = 0; i < ZelAudioProcessor::numSynthParameters; ++i)
            if (a[(size_t)i] != b[(size_t)i])
                return i;
        ADD_FAILURE() << "the bank programs do not differ";
        return 0;
    }

    /** A point of the preset list over the middle of row (no scrolling). */
    juce::Point<int> pointOnRow (int row)
    {
        // Rows start below the header, so row 0 gives headerHeight + 20 and row 6 gives
        // headerHeight + 6 * rowHeight + 20. The result is meant for an unscrolled table.
        return {300, MacPresetListComponent::headerHeight + row * MacPresetListComponent::rowHeight + 20};
    }
};
} // namespace

// Runs the same scenario once per way of cancelling: edit the sound, note the whole state, open
// the browser, preview two rows, cancel, and compare with the noted state.
TEST_F (DesktopBrowser, EveryCancelRestoresTheSoundTheHostValuesAndTheFlags)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument because each round builds a new editor; the lambda has
        // to reach the one that is open when it runs.
        std::function<void (DesktopBrowser&)> cancel;
    };
    // The tab indices 1 and 2 below rely on select mode, where Folder and Community stand in those
    // places.
    const Case cases[] = {
        {"Escape on the bank table",
         [] (DesktopBrowser& t) { zeltest::sendKey (t.presets().getTable(), zeltest::key (27)); }},
        {"Escape on the folder table", [] (DesktopBrowser& t)
         { zeltest::sendKey (*t.tab<MacUserPresetListComponent> (1), zeltest::key (27)); }},
        {"Escape on the community table", [] (DesktopBrowser& t)
         { zeltest::sendKey (t.tab<MacCommunityListComponent> (2)->getTable(), zeltest::key (27)); }},
        {"the X button", [] (DesktopBrowser& t)
         { ASSERT_TRUE (zeltest::clickButton (t.editor->getDesktopProgramList()->getCloseButton())); }},
        {"the panel removed by the editor",
         [] (DesktopBrowser& t) { t.editor->showProgramListPanel (false, false); }},
        {"the editor closed", [] (DesktopBrowser& t) { t.closeEditor(); }},
    };
    // Each round ends with an explicit TearDown and opens a new editor. GoogleTest calls TearDown
    // once more after the body, so the fixture's version has to bear being run again.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor (false, 12, 2);
        // An edited sound, so that the flags have something to keep.
        const int parameter = differingParameter();
        // Borrows the value from program 9, which must differ from that of current program 2 for
        // the edit to count; the assertion on the next line stops the test if it does not.
        processor->setParameterValue (parameter, bankSound (*processor, 9)[(size_t)parameter]);
        ASSERT_TRUE (processor->isModified());
        // Taken after the edit and before the browser opens, so a cancel that merely reloaded
        // program 2 from the bank would fail the comparison.
        const auto before = soundStateOf (*processor);

        open (false);
        ASSERT_TRUE (processor->isHoldingProgram());
        // Two previews in a row: cancelling must go back to the state from before the first one,
        // not to row 7, which was heard just before row 4.
        presets().getTable().selectRow (7);
        presets().getTable().selectRow (4);
        // A preview plays the row without telling the host.
        browsertest::expectSameSound (progtest::soundValues (*processor), bankSound (*processor, 4));
        EXPECT_EQ (progtest::hostValues (*processor), before.host);

        c.cancel (*this);
        // Closing the editor leaves no editor to ask, so the panel is checked only in the other
        // cases. The processor outlives the editor and is checked in every case.
        if (editor != nullptr)
        {
            EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
        }
        EXPECT_FALSE (processor->isHoldingProgram());
        browsertest::expectSameState (soundStateOf (*processor), before);
        TearDown();
    }
}

TEST_F (DesktopBrowser, ReturnOrDoubleClickKeepsTheRowAsTheCurrentUnmodifiedProgram)
{
    // Return travels through the table's key handling, while the double click is handed directly
    // to the model method with row 7 and column 2. Both have to end in the same commit.
    for (const bool doubleClick : {false, true})
    {
        SCOPED_TRACE (doubleClick ? "double click" : "Return");
        openEditor (false, 12, 2);
        const int parameter = differingParameter();
        open (false);
        auto& table = presets().getTable();
        table.selectRow (7);
        if (doubleClick)
            presets().cellDoubleClicked (7, 2, zeltest::makeMouseEvent (table, {200.0f, 300.0f}));
        else
            EXPECT_TRUE (zeltest::sendKey (table, zeltest::key (juce::KeyPress::returnKey)));

        EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
        EXPECT_FALSE (processor->isHoldingProgram());
        EXPECT_EQ (processor->getCurrentProgram(), 7);
        EXPECT_FALSE (processor->isModified());
        // Read from the bank after the commit, then compared with both the playing sound and the
        // host's value. During a preview only the former changes, so the host check shows that the
        // commit published the sound.
        const auto program7 = bankSound (*processor, 7);
        browsertest::expectSameSound (progtest::soundValues (*processor), program7);
        EXPECT_EQ (processor->getParameterValue (parameter), program7[(size_t)parameter]); // the host follows
        TearDown();
    }
}

// Goes from the one row selected at opening to three rows and back to one, and checks the playing
// sound after each change.
TEST_F (DesktopBrowser, OnlyASingleSelectedRowIsPreviewed)
{
    openEditor (false, 12, 2);
    const auto start = progtest::soundValues (*processor);
    open (false);
    auto& table = presets().getTable();
    EXPECT_EQ (table.getSelectedRows().size(), 1);
    EXPECT_TRUE (table.isRowSelected (2));

    juce::SparseSet<int> three;
    // The end of a range is exclusive, so {3, 6} selects rows 3, 4 and 5. With more than one row
    // selected the sound must stay what it was at the start.
    three.addRange ({3, 6});
    table.setSelectedRows (three);
    browsertest::expectSameSound (progtest::soundValues (*processor), start);

    // Row 5 already belongs to the selection; selecting it alone drops rows 3 and 4, and that
    // narrowing has to start the preview.
    table.selectRow (5);
    browsertest::expectSameSound (progtest::soundValues (*processor), bankSound (*processor, 5));
    zeltest::saveSnapshot (zeltest::paintToImage (*editor->getDesktopProgramList()),
                           "desktop-browser-select");
}

TEST_F (DesktopBrowser, TabsTitleAndHoldPerMode)
{
    for (const bool writeMode : {false, true})
    {
        SCOPED_TRACE (writeMode ? "write" : "select");
        openEditor (false);
        auto* panel = open (writeMode);
        EXPECT_EQ (panel->getTabs().getTabNames(), writeMode
                                                       ? juce::StringArray ("Preset", "Community")
                                                       : juce::StringArray ("Preset", "Folder", "Community"));
        EXPECT_EQ (panel->getTitleLabel().getText(), writeMode ? "Write a program" : "Select a program");
        EXPECT_EQ (panel->getOverwriteButton().isVisible(), writeMode);
        // Only select mode holds the program, since only there do previews replace the playing
        // sound. In write mode the playing sound is the very thing to be stored.
        EXPECT_EQ (processor->isHoldingProgram(), !writeMode);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));
        if (writeMode)
            zeltest::saveSnapshot (zeltest::paintToImage (*panel), "desktop-browser-write");
        TearDown();
    }
}

TEST_F (DesktopBrowser, WriteModeAsksWithTheNamesAndWritesOnlyOnYes)
{
    openEditor (false, 12, 2);
    // This name is the left side of the question and, after Yes, the name of the written slot.
    processor->setCurrentProgramName ("Mine");
    const int parameter = differingParameter();
    processor->setParameterValue (parameter, bankSound (*processor, 9)[(size_t)parameter]);
    const auto edited = progtest::soundValues (*processor);
    // The file's text from before the browser opens. It is compared again after No, which shows
    // that refusing writes nothing to disk.
    const auto fileBefore = processor->getUserBankUrl().getLocalFile().loadFileAsString();

    auto* panel = open (true);
    auto& table = presets().getTable();
    table.selectRow (5);
    browsertest::expectSameSound (progtest::soundValues (*processor), edited); // write mode previews nothing

    // Return asks with one line break; No changes nothing and keeps the panel.
    EXPECT_TRUE (zeltest::sendKey (table, zeltest::key (juce::KeyPress::returnKey)));
    // The question names the current program, then the target as a three-digit slot number counted
    // from 0 and the name now stored there: row 5 reads "005:P5".
    EXPECT_EQ (alertMessage(), "Are you sure to overwrite?\nMine >> 005:P5");
    EXPECT_EQ (alerts()[0]->getTitleLabel().getText(), "Write a program");
    // Answer 2 is No and answer 1 is Yes. After No the same panel object must still be there, not
    // a rebuilt one.
    answerAlert (2);
    EXPECT_EQ (editor->getDesktopProgramList(), panel);
    EXPECT_EQ (processor->getUserBankUrl().getLocalFile().loadFileAsString(), fileBefore);
    EXPECT_EQ (processor->getProgramName (5), "P5");

    // The Overwrite button asks with two; Yes writes slot 5, makes it current and closes.
    ASSERT_TRUE (zeltest::clickButton (panel->getOverwriteButton()));
    EXPECT_EQ (alertMessage(), "Are you sure to overwrite?\n\nMine >> 005:P5");
    answerAlert (1);
    EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    // Only the name at index 5 changes. Together with the sound checks below, this shows that the
    // edited sound reached both the bank slot and its file, and that the playing sound was not
    // reloaded as something else.
    EXPECT_EQ (bankFileNames(), "P0,P1,P2,P3,P4,Mine,P6,P7,P8,P9,P10,P11");
    browsertest::expectSameSound (bankSound (*processor, 5), edited);
    browsertest::expectSameSound (progtest::soundValues (*processor), edited);
    EXPECT_FALSE (processor->isModified());
}

TEST_F (DesktopBrowser, DroppingDraggedRowsReordersTheBankAndWritesIt)
{
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        // Serves as the row to drop on and also as the value expected from getDropRow() while the
        // drag hovers.
        int dropY;    // in the preset list; -1: below the last row
        bool foreign; // the drag comes from another component
        const char* order;
        std::vector<int> selected;
    };
    // The target row counts in the order before the move, and the dragged rows land in front of
    // it. Dragging 2 and 3 onto 6 puts them before P6; as two rows above it have left, they end up
    // at 4 and 5. The foreign drag leaves the order and the opening selection, row 0, as they
    // were.
    const Case cases[] = {
        {"rows 2 and 3 onto row 6", {2, 3}, 6, false, "P0,P1,P4,P5,P2,P3,P6,P7,P8,P9,P10,P11", {4, 5}},
        {"rows 0 and 1 below the last row",
         {0, 1},
         -1,
         false,
         "P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P0,P1",
         {10, 11}},
        {"row 5 onto row 0", {5}, 0, false, "P5,P0,P1,P2,P3,P4,P6,P7,P8,P9,P10,P11", {0}},
        {"a drag from elsewhere", {2, 3}, 6, true, "P0,P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11", {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor (false, 12, 0);
        auto* panel = open (false);
        auto& list = presets();
        auto& table = list.getTable();

        juce::SparseSet<int> rows;
        for (int r : c.rows)
            rows.addRange ({r, r + 1});
        // The description is the same text whatever the rows are. The test never selects the
        // dragged rows, so this call is the only way the list learns which ones to move; it has to
        // come before the drop.
        EXPECT_EQ (list.getDragSourceDescription (rows), juce::var ("InternalDragging"));

        const auto at = c.dropY >= 0 ? pointOnRow (c.dropY) : juce::Point<int> (300, table.getHeight() - 10);
        // A foreign drag carries the same description and position and differs only in its source
        // component, so the list must decide by the source.
        juce::Component* source = c.foreign ? static_cast<juce::Component*> (panel) : &table;
        const juce::DragAndDropTarget::SourceDetails details (juce::var ("InternalDragging"), source, at);
        list.itemDragEnter (details);
        // The drop row is also set for the foreign drag, so the mark appears there too; the source
        // matters only at the drop.
        EXPECT_EQ (list.getDropRow(), c.dropY);
        if (c.dropY == 6)
        {
            // The drop mark: a bright line along the top of row 6.
            const auto image = zeltest::paintToImage (table);
            // The colour must be found 2 pixels into row 6 and be gone at 8 pixels, so the mark is
            // a thin line and not a filled row.
            const int top = MacPresetListComponent::headerHeight + 6 * MacPresetListComponent::rowHeight;
            EXPECT_EQ (zeltest::pixelAt (image, 200, top + 2), juce::Colour (0xff00ffbf));
            EXPECT_NE (zeltest::pixelAt (image, 200, top + 8), juce::Colour (0xff00ffbf));
            if (!c.foreign)
                zeltest::saveSnapshot (image, "desktop-browser-drop-mark");
        }
        list.itemDropped (details);

        EXPECT_EQ (progtest::bankNames (*processor), c.order);
        // The drop clears the hover row, which also takes the mark away. The selection then
        // follows the moved rows to their new places.
        EXPECT_EQ (list.getDropRow(), -1);
        std::vector<int> selected;
        for (int i = 0; i < table.getNumSelectedRows(); ++i)
            selected.push_back (table.getSelectedRow (i));
        EXPECT_EQ (selected, c.selected);
        EXPECT_EQ (bankFileNames(), c.order);
        // Moving leaves the program number and the hold alone.
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_TRUE (processor->isHoldingProgram());
        TearDown();
    }
}

TEST_F (DesktopBrowser, DragNearAnEdgeScrollsOneRowShareOfTheRangePerTick)
{
    openEditor (false, 128, 0);
    open (false);
    auto& list = presets();
    auto& table = list.getTable();
    auto* viewport = table.getViewport();
    // The farthest scroll position: the height of all rows less the visible part. It must be above
    // 0, or nothing could scroll and the checks below would be empty.
    const int range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 0);
    viewport->setViewPosition (0, range);

    // A height of 60 lies in the top band. The view starts at its lowest position so that there is
    // room to scroll up.
    const juce::DragAndDropTarget::SourceDetails top (juce::var ("InternalDragging"), &table, {300, 60});
    list.itemDragMove (top);
    EXPECT_TRUE (list.isAutoScrolling());
    // The timer callback is called by hand, which makes the number of ticks exact. One tick moves
    // 1/128 of the range for 128 rows: a range of 1280 would go from 1280 to 1270.
    list.timerCallback();
    EXPECT_EQ (viewport->getViewPositionY(), juce::roundToInt (range * (1.0 - 1.0 / 128.0)));
    // About 128 ticks cover the whole range, so 200 run well past the top and show that the
    // position stops at 0.
    for (int i = 0; i < 200; ++i)
        list.timerCallback();
    EXPECT_EQ (viewport->getViewPositionY(), 0);

    // The middle stops it; the bottom band scrolls down.
    list.itemDragMove ({juce::var ("InternalDragging"), &table, {300, table.getHeight() / 2}});
    EXPECT_FALSE (list.isAutoScrolling());
    list.itemDragMove ({juce::var ("InternalDragging"), &table, {300, table.getHeight() - 5}});
    EXPECT_TRUE (list.isAutoScrolling());
    list.timerCallback();
    EXPECT_EQ (viewport->getViewPositionY(), juce::roundToInt (range / 128.0));

    // The point is inside the top band, yet leaving the list must end the scrolling and clear the
    // drop row.
    list.itemDragExit ({juce::var ("InternalDragging"), &table, {300, 10}});
    EXPECT_FALSE (list.isAutoScrolling());
    EXPECT_EQ (list.getDropRow(), -1);
}

TEST_F (DesktopBrowser, FolderCommitKeepsTheProgramNumberAndMarksOnlyADifferentSound)
{
    struct Case
    {
        const char* name;
        int semitones; // program k of the bank is transposed by k - 3
        const char* presetName;
        bool modified;
    };
    // Current program 2 is transposed by 2 - 3 = -1, so the first preset carries its sound and
    // must leave the flag off. The second, at 7, differs and must set it.
    const Case cases[] = {
        {"the sound of bank program 2", -1, "P2", false},
        {"another sound", 7, "Far", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor (false, 12, 2);
        const auto folder = getUserSoundsFolder();
        // The folder is emptied and filled before the browser opens, so the list holds exactly the
        // two presets written here.
        folder.deleteRecursively();
        folder.createDirectory();
        auto preset = progtest::makeProgram (*processor, c.presetName, c.semitones, 1.2f);
        ASSERT_TRUE (preset->writeTo (folder.getChildFile ("one.xml")));
        ASSERT_TRUE (
            progtest::makeProgram (*processor, "Other", 4)->writeTo (folder.getChildFile ("two.xml")));

        open (false);
        auto* list = tab<MacUserPresetListComponent> (1);
        ASSERT_EQ (list->getNumRows(), 2);
        // The order in which the folder's files are listed is not assumed; the row is found by its
        // name.
        int row = processor->getUserPresetName (0) == c.presetName ? 0 : 1;
        ASSERT_EQ (processor->getUserPresetName (row), c.presetName);
        list->getTable().selectRow (row);
        const auto previewed = progtest::soundValues (*processor);
        EXPECT_TRUE (zeltest::sendKey (list->getTable(), zeltest::key (juce::KeyPress::returnKey)));

        EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
        // A folder preset has no bank slot, so the commit keeps number 2 and only the sound
        // changes. The modified flag then tells whether that sound differs from the stored program
        // 2.
        EXPECT_EQ (processor->getCurrentProgram(), 2);
        browsertest::expectSameSound (progtest::soundValues (*processor), previewed);
        EXPECT_EQ (processor->isModified(), c.modified);
        TearDown();
    }
}

TEST_F (DesktopBrowser, ABankChangedOnDiskShowsAllItsRowsWhenTheBrowserOpens)
{
    openEditor (false, 12, 0);
    // Another instance writes a longer bank.
    progtest::fillBank (*processor, 20);
    const auto file = processor->getUserBankUrl().getLocalFile();
    ASSERT_TRUE (file.replaceWithText (processor->getUserBank().toString()));
    // Sets the file's time ten seconds ahead, so that it counts as newer than the last read even
    // where file times are coarse.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    // Puts the bank in memory back to 12 programs. The 20 found after opening can then only come
    // from the file.
    progtest::fillBank (*processor, 12);

    open (false);
    auto& table = presets().getTable();
    EXPECT_EQ (processor->getNumPrograms(), 20);
    EXPECT_EQ (table.getViewport()->getViewedComponent()->getHeight(),
               20 * MacPresetListComponent::rowHeight);
}

TEST_F (DesktopBrowser, BankCellsShowNumberNameAuthorAndCommentAndNothingOutsideTheBank)
{
    openEditor (false, 12, 0);
    auto program = progtest::makeProgram (*processor, "Glass Pad", 0, 1.0f, "Ann");
    // The comment lies inside the nested ZELProgram element, so it is set there before the program
    // goes into the bank.
    auto* part = program->getChildByName ("CurrentProgram")->getChildByName ("ZELProgram");
    ASSERT_NE (part->getChildByName ("Comment"), nullptr);
    progtest::setElementText (part->getChildByName ("Comment"), "slow attack");
    auto& bank = processor->getUserBank();
    // The bank takes ownership of the new element, hence release(). Child 7 of the bank is program
    // 7.
    ASSERT_TRUE (bank.replaceChildElement (bank.getChildElement (7), program.release()));

    struct Case
    {
        int row, column;
        const char* text;
    };
    // Columns 1 to 4 are number, name, author and comment; 5 is unknown and gives an empty text.
    // With 12 programs, row 11 is the last valid one and row 12 the first outside.
    const Case cases[] = {
        {7, 1, "007"}, {7, 2, "Glass Pad"}, {7, 3, "Ann"},  {7, 4, "slow attack"},
        {7, 5, ""},    {0, 1, "000"},       {11, 1, "011"}, // the last row of the bank
        {-1, 2, ""},   {12, 1, ""},         {12, 3, ""},    // rows outside: no text at all
    };
    for (const auto& c : cases)
        EXPECT_EQ (programbrowser::bankCellText (*processor, c.row, c.column), juce::String (c.text))
            << "row " << c.row << ", column " << c.column;
}

TEST_F (DesktopBrowser, HeadersOfTheBankAndPresetTablesOfferNoSortThatSortsNothing)
{
    // The models keep the bank's and the folder's order: a click on a header shows no sort arrow.
    const auto clickEveryHeader = [] (juce::TableListBox& table)
    {
        auto& header = table.getHeader();
        // Walks the visible columns by position and turns each position into its id, since clicks
        // and the sort state go by id. A sort column id of 0 means that no column is sorted.
        for (int i = 0; i < header.getNumColumns (true); ++i)
        {
            const int id = header.getColumnIdOfIndex (i, true);
            header.columnClicked (id, {}); // what a click on the column's header does
            EXPECT_EQ (header.getSortColumnId(), 0) << header.getColumnName (id);
        }
    };
    openEditor (false);
    open (false);
    clickEveryHeader (presets().getTable());
    clickEveryHeader (tab<MacUserPresetListComponent> (1)->getTable());
    closeEditor();

    openEditor (true);
    editor->showProgramListPanel (true, false);
    auto* panel = editor->getMobileProgramList();
    ASSERT_NE (panel, nullptr);
    clickEveryHeader (
        dynamic_cast<IphonePresetListComponent&> (*panel->getTabs().getTabContentComponent (0)).getTable());
}
