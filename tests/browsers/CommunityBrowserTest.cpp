// The community browsers against the local community peer: the cells and delete buttons per
// trip key, sorting by column, the search shared between browsers, the audition, commit and
// cancel of a patch, the delete confirmation (No sends nothing; a list fetched again while it is
// open never makes Yes delete another patch) and the row colours.
#include "BrowserTestSupport.h"

#include "community/CommunityPeer.h"
#include "ui/MacCommunityListComponent.h"
#include "ui/MacProgramListComponent.h"

#include "processor/PatchDigest.h"

using browsertest::soundStateOf;
using Peer = zeltest::CommunityPeer;

namespace
{
// A test first fills the peer with patches, then opens the browser on it. The framework runs
// TearDown before it destroys the fixture, so the processor that talks to the peer is gone before
// the peer is.
class CommunityBrowser : public browsertest::BrowserFixture
{
public:
    // Outlives the TearDown calls inside a test, so patches added once serve each pass of a loop
    // and the request count runs on.
    Peer peer;

    /** Opens the desktop editor on the peer and the browser's community tab, waiting for the list. */
    MacCommunityListComponent& openCommunity (int expectedRows)
    {
        openEditor (false, 12, 2);
        // Set before the community tab is shown, so that the list is fetched from the peer.
        processor->setCommunityConfig ({peer.apiBase(), peer.fileBase(), "pqx-demo-bearer"});
        editor->showProgramListPanel (true, false);
        auto& tabs = editor->getDesktopProgramList()->getTabs();
        tabs.setCurrentTabIndex (2);
        auto* list = dynamic_cast<MacCommunityListComponent*> (tabs.getTabContentComponent (2));
        EXPECT_NE (list, nullptr);
        EXPECT_TRUE (zeltest::runUntil ([&] { return list->getNumRows() == expectedRows; }));
        zeltest::pumpFor (30);
        // Usable until the panel is closed or TearDown runs; a loop has to take a new reference in
        // each pass.
        return *list;
    }

    // Comment and file path are derived: name "Mine" with uuid "u-mine" gives "about Mine" and
    // "patches/u-mine". The digest stands for the author's trip key, not for the program.
    // Different semitones give the patches different sounds, which the audition test relies on.
    Peer::Patch patch (const std::string& name, const std::string& author, const std::string& digest,
                       const std::string& uuid, const std::string& date, int semitones)
    {
        // The body is a real program of the scratch processor's sound.
        return {name,
                author,
                digest,
                "about " + name,
                uuid,
                date,
                "",
                "patches/" + uuid,
                programText (name, semitones)};
    }

    std::string programText (const std::string& name, int semitones)
    {
        // Made on first use and then shared, so a test waits for only one extra processor to load.
        // Patches are added before openEditor, when the processor under test does not exist yet,
        // and building their programs here leaves its sound alone.
        if (scratch == nullptr)
        {
            scratch = std::make_unique<ZelAudioProcessor>();
            zeltest::runUntil ([this] { return !scratch->isLoading(); }, 60000);
        }
        return progtest::makeProgram (*scratch, name, semitones)->toString().toStdString();
    }

    /** The delete button of a row (cells without one hold the table's own placeholders). */
    static juce::ImageButton* deleteButtonOf (MacCommunityListComponent& list, int row)
    {
        // The cast gives null both for a cell without a component and for a placeholder, so null
        // means that the row offers no delete button.
        return dynamic_cast<juce::ImageButton*> (
            list.getTable().getCellComponent (CommunityListComponentBase::deleteColumn, row));
    }

    // Null until the first patch is built; TearDown leaves it in place.
    std::unique_ptr<ZelAudioProcessor> scratch;
};

// Patches of this user carry the MD5 of the key in hex, while the processor is given the key
// itself.
const std::string ownKey = "own-trip-key";
} // namespace

TEST_F (CommunityBrowser, CellsAndDeleteButtonsFollowTheTripKey)
{
    const std::string own = Peer::md5Hex (ownKey);
    peer.addPatch (patch ("Mine", "Ann", own, "u-mine", "2024-03-05T10:00:00Z", 1));
    peer.addPatch (
        patch ("Theirs", "Bob", "ffeeddccbbaa99887766554433221100", "u-theirs", "2023-12-31T23:59:59Z", 2));
    peer.addPatch (patch ("Nobody", "Cy", "", "u-none", "yesterday", 3));

    struct Case
    {
        const char* name;
        const char* tripKey;
        // Must have an entry for each of the three rows, as the loop indexes it without a check.
        std::vector<bool> buttons; // per row
    };
    const Case cases[] = {
        {"no trip key", "", {false, false, true}},
        {"the user's trip key", ownKey.c_str(), {true, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& list = openCommunity (3);
        ASSERT_TRUE (processor->setTripKey (c.tripKey));
        // The key changes after the cells were made; the update lets the table refresh their
        // components, so the buttons follow the new key.
        list.getTable().updateContent();
        for (int row = 0; row < 3; ++row)
        {
            auto* button = deleteButtonOf (list, row);
            EXPECT_EQ (button != nullptr, c.buttons[(size_t)row]) << "row " << row;
            if (button != nullptr)
            {
                EXPECT_EQ (button->getName(), "DeleteButton");
            }
        }
        // The author cell shows only the first 12 of the digest's 32 characters.
        EXPECT_EQ (list.getCellText (0, 2), "Ann (" + juce::String (own).substring (0, 12) + ")");
        EXPECT_EQ (list.getCellText (2, 2), "Cy ()");
        EXPECT_EQ (list.getCellText (0, 4), "2024/03/05");
        EXPECT_EQ (list.getCellText (1, 4), "2023/12/31");
        EXPECT_EQ (list.getCellText (2, 4), "1970/01/01"); // not ISO 8601: time zero
        EXPECT_EQ (list.getCellText (1, 3), "about Theirs");
        // Row 3 is one past the end and reads as empty text.
        EXPECT_EQ (list.getCellText (3, 1), "");
        // Saved in one case only, as both would write to the same snapshot name.
        if (c.tripKey[0] != 0)
            zeltest::saveSnapshot (zeltest::paintToImage (list), "community-desktop");
        TearDown();
    }
}

TEST_F (CommunityBrowser, HeaderClicksSortByTheirColumnExceptTheDeleteColumn)
{
    // Name, author and date each put these three in a different order, so sorting by the wrong
    // column shows up: by author Ann, Bob, Cy gives Gamma, Alpha, Beta.
    peer.addPatch (patch ("Beta", "Cy", "", "u1", "2024-01-02T00:00:00Z", 1));
    peer.addPatch (patch ("Alpha", "Bob", "", "u2", "2024-01-03T00:00:00Z", 2));
    peer.addPatch (patch ("Gamma", "Ann", "", "u3", "2024-01-01T00:00:00Z", 3));
    auto& list = openCommunity (3);
    const auto names = [&]
    {
        juce::StringArray n;
        for (int row = 0; row < list.getNumRows(); ++row)
            n.add (list.getCellText (row, 1));
        return n.joinIntoString (",");
    };
    struct Step
    {
        int column;
        bool forwards;
        const char* order;
    };
    // The steps build on each other: the last one expects the order that the ascending date sort
    // before it left behind.
    const Step steps[] = {
        {1, true, "Alpha,Beta,Gamma"}, {2, true, "Gamma,Alpha,Beta"}, {4, false, "Alpha,Beta,Gamma"},
        {4, true, "Gamma,Beta,Alpha"}, {5, true, "Gamma,Beta,Alpha"}, // the delete column: no change
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.column);
        list.getTable().getHeader().setSortColumnId (s.column, s.forwards);
        // The header reports a new sort column asynchronously, so the rows are in their new order
        // only after the message loop has run.
        zeltest::pumpFor (50);
        EXPECT_EQ (names(), s.order);
    }
}

TEST_F (CommunityBrowser, SearchIsTrimmedAndAnEarlierSearchStillFiltersTheNextBrowser)
{
    peer.addPatch (patch ("Deep Bass", "Ann", "", "u1", "", 1));
    peer.addPatch (patch ("Lead", "Bob", "", "u2", "", 2));
    peer.addPatch (patch ("Bass Pluck", "Cy", "", "u3", "", 3));
    auto& list = openCommunity (3);
    // The search ignores case as well as outer spaces: "  bass " finds "Deep Bass" and "Bass
    // Pluck" and hides "Lead". Passing true makes the box report the change as typing would.
    list.getSearchEditor().setText ("  bass ", true);
    ASSERT_TRUE (zeltest::runUntil ([&] { return list.getNumRows() == 2; }));
    EXPECT_EQ (processor->getPatchSearchText(), "bass");

    // Escape in the search box belongs to the box: the browser stays open and holding.
    zeltest::sendKey (list.getSearchEditor(), zeltest::key (juce::KeyPress::escapeKey));
    EXPECT_NE (editor->getDesktopProgramList(), nullptr);
    EXPECT_TRUE (processor->isHoldingProgram());

    editor->showProgramListPanel (false, false);
    editor->showProgramListPanel (true, false);
    auto* second = dynamic_cast<MacCommunityListComponent*> (
        editor->getDesktopProgramList()->getTabs().getTabContentComponent (2));
    ASSERT_NE (second, nullptr);
    // The box belongs to the browser and starts empty, while the filter lives in the processor and
    // still hides "Lead". The clear button therefore has to reset the filter even though its box
    // shows no text.
    EXPECT_EQ (second->getSearchEditor().getText(), "");
    EXPECT_EQ (second->getNumRows(), 2);
    ASSERT_TRUE (zeltest::clickButton (second->getClearSearchButton()));
    EXPECT_EQ (second->getNumRows(), 3);
    EXPECT_EQ (peer.requestCount(), 1u); // the list was fresh: one fetch only
}

TEST_F (CommunityBrowser, SelectingAuditionsReturnKeepsEscapeRestores)
{
    peer.addPatch (patch ("First", "Ann", "", "u1", "", 5));
    peer.addPatch (patch ("Second", "Bob", "", "u2", "", 9));
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE (keep ? "Return" : "Escape");
        auto& list = openCommunity (2);
        // The held program as it was before the browser opened.
        processor->releaseHeldProgram (false);
        const auto before = soundStateOf (*processor);
        // The hold was released only to take the snapshot in the normal state; without a new one
        // Return and Escape would have no held program to keep or restore.
        processor->holdCurrentProgram();

        list.getTable().selectRow (1);
        // The patch is fetched after the selection, so the sound changes some time later. The wait
        // ends at the first difference, and the pump after it lets the rest of the load settle
        // before the values are read.
        ASSERT_TRUE (zeltest::runUntil ([&] { return progtest::soundValues (*processor) != before.sound; }));
        zeltest::pumpFor (30);
        const auto auditioned = progtest::soundValues (*processor);
        EXPECT_NE (auditioned, before.sound);

        zeltest::sendKey (list.getTable(),
                          zeltest::key (keep ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
        EXPECT_FALSE (processor->isHoldingProgram());
        if (keep)
        {
            browsertest::expectSameSound (progtest::soundValues (*processor), auditioned);
            EXPECT_EQ (processor->getCurrentProgramName(), "Second");
            browsertest::expectSameSound (progtest::hostValues (*processor), auditioned); // the host follows
        }
        else
        {
            // Escape must also bring back the modified flags, the program number and the host's
            // values, not just the sound.
            browsertest::expectSameState (soundStateOf (*processor), before);
        }
        TearDown();
    }
}

TEST_F (CommunityBrowser, DeleteAsksFirstAndDeletesThePatchItWasAskedFor)
{
    const std::string own = Peer::md5Hex (ownKey);
    peer.addPatch (patch ("Keep me", "Ann", own, "u-keep", "", 1));
    peer.addPatch (patch ("Delete me", "Ann", own, "u-delete", "", 2));
    auto& list = openCommunity (2);
    ASSERT_TRUE (processor->setTripKey (ownKey));
    list.getTable().updateContent();
    // Taken after the list has arrived, so later differences count only what the delete dialogs
    // cause.
    const size_t requestsBefore = peer.requestCount();

    // No: nothing is sent.
    juce::Button* button = deleteButtonOf (list, 1);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (zeltest::clickButton (*button));
    EXPECT_EQ (alertMessage(), "Do you want to delete this item?");
    // Buttons count from one: 2 is No, 1 is Yes. The pump afterwards gives a request sent by
    // mistake time to reach the peer before the count is compared.
    answerAlert (2);
    zeltest::pumpFor (50);
    EXPECT_EQ (peer.requestCount(), requestsBefore);

    // Yes after the list was fetched again with another patch in front: the asked-for patch goes.
    button = deleteButtonOf (list, 1);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (zeltest::clickButton (*button));
    // Only supplies the text of a newer list; the processor stays connected to the first peer,
    // where the delete request has to arrive.
    Peer other;
    other.addPatch (patch ("New", "Ann", own, "u-new", "", 3));
    other.addPatch (patch ("Keep me", "Ann", own, "u-keep", "", 1));
    other.addPatch (patch ("Delete me", "Ann", own, "u-delete", "", 2));
    processor->parsePatchList (other.listJson());
    zeltest::pumpFor (30);
    // Row 1 held "u-delete" when the question was asked and now holds "u-keep", so deleting by row
    // number would remove the wrong patch.
    ASSERT_EQ (processor->getShownPatches()[1].uuid, "u-keep");
    answerAlert (1);
    zeltest::pumpFor (50);

    // Exactly one more request: the patch leaves the shown list without the list being fetched
    // again.
    ASSERT_EQ (peer.requestCount(), requestsBefore + 1);
    const auto request = peer.requests().back();
    EXPECT_EQ (request.method, "DELETE");
    EXPECT_NE (request.path().find ("u-delete"), std::string::npos) << request.path();
    juce::StringArray left;
    for (const auto& p : processor->getShownPatches())
        left.add (p.uuid);
    EXPECT_EQ (left.joinIntoString (","), "u-new,u-keep");
    // The text is found only if the question has closed, as alertMessage returns "" while two
    // alerts are open.
    EXPECT_EQ (alertMessage(), "The patch has been successfully deleted.");
}

TEST_F (CommunityBrowser, EvenRowsAreTintedOddRowsPlainTheSelectedRowBright)
{
    for (int i = 0; i < 4; ++i)
        peer.addPatch (patch ("N" + std::to_string (i), "A", "", "u" + std::to_string (i), "", i));
    auto& list = openCommunity (4);
    // Row 3 is odd and would be plain, so its bright colour can only come from the selection.
    list.getTable().selectRow (3);
    zeltest::pumpFor (50);
    // Header and rows are each 40 pixels high here, so the middle of row 1 is at y = 40 + 40 + 20
    // = 100.
    const auto image = zeltest::paintToImage (list.getTable());
    // A point of the name column right of its short text, in the middle of each row.
    const auto at = [&] (int row) { return zeltest::pixelAt (image, 380, 40 + row * 40 + 20); };
    EXPECT_EQ (at (1), juce::Colour (0xff323e44));
    EXPECT_NE (at (0), at (1));
    EXPECT_EQ (at (0), at (2));
    EXPECT_EQ (at (3), juce::Colour (0xff00ffbf));
    // The grid line along the bottom of an unselected row.
    const auto line = zeltest::pixelAt (image, 200, 40 + 40 - 1);
    // y = 79 is the last pixel line of row 0, an even row, so the tint and then the grid line lie
    // over the plain colour: green goes from 62 to about 74 and then to about 119. The tolerance
    // of 2 absorbs rounding in the blending.
    const auto expected = juce::Colour (0xff323e44)
                              .overlaidWith (juce::Colour (0x1000ffbf))
                              .overlaidWith (juce::Colour (0x4000ffbf));
    EXPECT_NEAR (line.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (line.getBlue(), expected.getBlue(), 2);
    EXPECT_NE (line, at (0));
}
