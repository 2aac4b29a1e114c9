// The settings actions: backup names and bytes, backup failures without leftovers, bank load
// with its rejections (the bank and the bank file untouched), factory restore Yes/No, the
// trip-key label masked while edited (Return, Escape, blanks), the user name and the language.
#include "processor/BankFile.h"
#include "ui/settings/MacSettingsComponent.h"

#include "SettingsTestSupport.h"

#include <cstdlib>
#include <sys/stat.h>

using settingstest::Session;

namespace
{
juce::File bankFile (ZelAudioProcessor& processor)
{
    return processor.getUserBankUrl().getLocalFile();
}

// The result of the load is dropped, so a file that cannot be read gives an empty block. Two such
// blocks compare equal, so a test that relies on equality must also check the size.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** This process's own temporary folder (other test processes make backups at the same time). */
juce::File privateTemp()
{
    // Set up once, on the first call, and TMPDIR then stays changed for the process. The tests
    // count the backup folders before they make a backup, which also puts the variable in place in
    // time.
    static const juce::File folder = []
    {
        auto f = zeltest::freshFolder ("tmp");
        ::setenv ("TMPDIR", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

/** The temporary folders that backups make. */
int backupFoldersInTemp()
{
    // Looks at the top level only, since each backup makes its folder directly there.
    return privateTemp().findChildFiles (juce::File::findDirectories, false, "*.ZELPresets").size();
}

/** Ends the label's inline edit with Return or Escape, as the user would. */
void endEdit (juce::Label& label, bool escape)
{
    // The label has an editor only while it is being edited, so the caller must have opened it
    // with showEditor.
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    zeltest::sendKey (*editor, zeltest::key (escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
    // Waits until the label has dropped its editor, so that the caller reads the result of a
    // finished edit.
    ASSERT_TRUE (zeltest::runUntil ([&] { return label.getCurrentTextEditor() == nullptr; }, 2000));
}

std::unique_ptr<MacSettingsComponent> openPage (Session& session)
{
    return std::make_unique<MacSettingsComponent> (*session.processor);
}
} // namespace

TEST (SettingsActions, BackupFileNameFromTheLocalTime)
{
    // JUCE counts months from 0, so month 2 is March and month 11 is December. In the name the
    // hour has no leading zero while minutes and seconds have two digits: 9:07:30 becomes
    // "9-07-30" and midnight "0-00-00". The true at the end of each time makes it local time.
    struct Case
    {
        juce::Time time;
        const char* name;
    };
    const Case cases[] = {
        {juce::Time (2026, 0, 1, 14, 5, 9, 0, true), "ZELPresets 1 Jan 2026 14-05-09.zelpresets"},
        {juce::Time (2025, 2, 5, 9, 7, 30, 0, true), "ZELPresets 5 Mar 2025 9-07-30.zelpresets"},
        {juce::Time (2024, 11, 31, 0, 0, 0, 0, true), "ZELPresets 31 Dec 2024 0-00-00.zelpresets"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsComponentBase::defaultBackupFileName (c.time), juce::String (c.name));
}

TEST (SettingsActions, BackupReplacesTheChosenFileWithTheBankText)
{
    Session session;
    auto page = openPage (session);
    const auto target = zeltest::freshFolder ("backup").getChildFile ("mine.zelpresets");
    // The target exists already, so the backup has to replace it; any rest of the old text would
    // show in the comparison below.
    target.replaceWithText ("an older backup");
    const int foldersBefore = backupFoldersInTemp();

    ASSERT_TRUE (page->backupPresetsToFile (target));
    const auto bytes = bytesOf (target);
    // Built from the raw bytes, so that the line ends are compared exactly as they are in the
    // file.
    const juce::String text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (text, session.processor->getUserBank().toString());
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs"));
    // Every line ends in CR LF.
    const auto* data = static_cast<const char*> (bytes.getData());
    // A line feed without a carriage return before it and a carriage return without a line feed
    // after it both count as bare. For "a\r\nb\n" the result is 2 lines and 1 bare end.
    int bareLineEnds = 0, lines = 0;
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] == '\n')
        {
            ++lines;
            bareLineEnds += (i == 0 || data[i - 1] != '\r') ? 1 : 0;
        }
        else if (data[i] == '\r')
            bareLineEnds += (i + 1 == bytes.getSize() || data[i + 1] != '\n') ? 1 : 0;
    }
    EXPECT_EQ (bareLineEnds, 0);
    // Without this, a text with no line breaks at all would also have zero bare ends.
    EXPECT_GT (lines, 128);
    EXPECT_TRUE (text.contains ("<ZELState"));
    EXPECT_EQ (backupFoldersInTemp(), foldersBefore);
    EXPECT_TRUE (settingstest::alertsIn (session.mainView()).empty()); // success says nothing

    // The first step alone: the bank in a file without extension in a new temporary folder.
    juce::File temp;
    // Called alone, this step leaves its folder for the caller to remove, while the whole backup
    // above cleaned up after itself. That is why the count is one higher below and the test
    // deletes the folder.
    ASSERT_TRUE (page->writePresetsToTempFile (temp));
    EXPECT_EQ (temp.getParentDirectory().getParentDirectory(), privateTemp());
    EXPECT_EQ (temp.getParentDirectory().getFileExtension(), ".ZELPresets");
    EXPECT_TRUE (temp.getFileName().startsWith ("ZELPresets "));
    EXPECT_FALSE (temp.hasFileExtension ("zelpresets"));
    EXPECT_EQ (temp.loadFileAsString(), text);
    EXPECT_EQ (backupFoldersInTemp(), foldersBefore + 1);
    temp.getParentDirectory().deleteRecursively();
}

TEST (SettingsActions, BackupThatCannotReachItsTargetAlertsAndLeavesNothingBehind)
{
    Session session;
    auto page = openPage (session);
    // The target lies below a regular file, so no folder or file can be made there.
    const auto blocker = zeltest::freshFolder ("backup-fail").getChildFile ("a-file");
    blocker.replaceWithText ("x");
    const int foldersBefore = backupFoldersInTemp();

    EXPECT_FALSE (page->backupPresetsToFile (blocker.getChildFile ("backup.zelpresets")));
    const auto [title, message] = settingstest::onlyAlertText (session.mainView());
    EXPECT_EQ (title, "Error");
    // The text in brackets names the step that failed: the bank had been written to the temporary
    // file, and moving it to the target did not work.
    EXPECT_EQ (message, "Failed to write data to file. (Failed to move temp file)");
    EXPECT_EQ (backupFoldersInTemp(), foldersBefore);
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

TEST (SettingsActions, BackupToAFifoOrALinkToADeviceIsRefusedAndLeavesThemAlone)
{
    Session session;
    auto page = openPage (session);
    const auto folder = zeltest::freshFolder ("backup-node");
    const auto fifo = folder.getChildFile ("fifo.zelpresets");
    // Opening a fifo for writing normally blocks until something reads from it, so a backup that
    // did not look at the target first could hang here.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.getChildFile ("null.zelpresets");
    // Writing through this link would appear to succeed while the data went nowhere.
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (link, true));
    const int foldersBefore = backupFoldersInTemp();
    for (const auto& target : {fifo, link})
    {
        SCOPED_TRACE (target.getFileName());
        EXPECT_FALSE (page->backupPresetsToFile (target));
        const auto [title, message] = settingstest::onlyAlertText (session.mainView());
        EXPECT_EQ (title, "Error");
        EXPECT_TRUE (message.contains ("not a regular file")) << message;
        // The alert has to be closed and gone before the next target, because onlyAlertText
        // expects a single one.
        EXPECT_TRUE (settingstest::answerAlert (session.mainView(), 1));
        zeltest::runUntil ([&] { return settingstest::alertsIn (session.mainView()).empty(); }, 2000);
    }
    struct stat st
    {
    };
    // lstat looks at the node itself, so a regular file put in the fifo's place would be seen. For
    // the device, stat is enough, as its path is not a link.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode));
    EXPECT_TRUE (link.isSymbolicLink());
    ASSERT_EQ (::stat ("/dev/null", &st), 0);
    EXPECT_TRUE (S_ISCHR (st.st_mode));
    EXPECT_EQ (backupFoldersInTemp(), foldersBefore);
}

TEST (SettingsActions, LoadRejectsWhatIsNotABankAndKeepsBankAndBankFile)
{
    Session session;
    auto& processor = *session.processor;
    auto page = openPage (session);
    const auto dir = zeltest::freshFolder ("load");
    struct Case
    {
        const char* name;
        const char* content; // null: no file at all
    };
    // Each case falls short at another stage: no file, text that is not XML, XML with another
    // root, the right root without children, and the right root with a child that is no program.
    const Case cases[] = {
        {"missing", nullptr},
        {"not xml", "this is not a bank"},
        {"other root",
         "<?xml version=\"1.0\"?><ZELState><CurrentProgram><ZELProgram/></CurrentProgram></ZELState>"},
        {"no programs", "<Programs/>"},
        {"foreign child", "<Programs><Something/></Programs>"},
    };
    const auto bankBefore = processor.getUserBank().toString();
    const auto fileBefore = bytesOf (bankFile (processor));
    // An unreadable bank file would give two empty blocks, and the comparison at the end would
    // prove nothing.
    ASSERT_GT (fileBefore.getSize(), 0u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = dir.getChildFile (juce::String (c.name).replace (" ", "-") + ".zelpresets");
        if (c.content != nullptr)
            file.replaceWithText (c.content);
        EXPECT_FALSE (page->loadPresetsFromFile (file));
        const auto [title, message] = settingstest::onlyAlertText (session.mainView());
        EXPECT_EQ (title, "Failed to load presets");
        EXPECT_EQ (message, "The specified file is unable to load or not an ZEL presets file.");
        // Closes the alert, so that the next case finds only its own.
        settingstest::answerAlert (session.mainView(), 1);
        // Compared after every case, to show which one changed the bank; the file on disk is
        // compared once, after all of them.
        EXPECT_EQ (processor.getUserBank().toString(), bankBefore);
    }
    EXPECT_EQ (bytesOf (bankFile (processor)), fileBefore);
}

TEST (SettingsActions, LoadReplacesTheBankInMemoryOnlyAndPlaysProgramZero)
{
    Session session;
    auto& processor = *session.processor;
    auto page = openPage (session);

    // A bank of two programs: bank programs 5 and 6 of the current bank.
    juce::XmlElement bank ("Programs");
    // addChildElement takes ownership of what it is given, so the program is copied; the original
    // still belongs to the processor's bank.
    bank.addChildElement (new juce::XmlElement (*processor.getUserBank().getChildElement (5)));
    bank.addChildElement (new juce::XmlElement (*processor.getUserBank().getChildElement (6)));
    // Both names are taken before the load, which replaces the bank they come from.
    const auto expectedName = processor.getProgramName (5);
    const auto secondName = processor.getProgramName (6);
    const auto file = zeltest::freshFolder ("load-good").getChildFile ("two.zelpresets");
    file.replaceWithText (bank.toString());

    const auto fileBefore = bytesOf (bankFile (processor));
    // Program 9 does not exist in the new bank of two, so an index kept from before would point
    // past its end. The load has to go back to program 0.
    processor.setCurrentProgram (9);
    ASSERT_TRUE (page->loadPresetsFromFile (file));
    EXPECT_TRUE (settingstest::alertsIn (session.mainView()).empty());
    EXPECT_EQ (processor.getUserBank().getNumChildElements(), 2);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getCurrentProgramName(), expectedName);
    EXPECT_EQ (processor.getProgramName (1), secondName);
    // Not saved: the bank file on disk is what it was.
    EXPECT_EQ (bytesOf (bankFile (processor)), fileBefore);
}

TEST (SettingsActions, FactoryRestoreAsksAndOnlyYesRestores)
{
    Session session;
    auto& processor = *session.processor;
    auto page = openPage (session);
    // A bank of one program makes the outcome plain: 1 child means nothing was restored, 128 means
    // the factory bank is back.
    juce::XmlElement small ("Programs");
    small.addChildElement (new juce::XmlElement (*processor.getUserBank().getChildElement (3)));
    ASSERT_TRUE (processor.replaceUserBank (small));

    page->factoryRestore();
    auto [title, message] = settingstest::onlyAlertText (session.mainView());
    EXPECT_EQ (title, "Restore factory presets");
    EXPECT_EQ (message, "This operation resets all programs. Are you sure to proceed?");
    // Indexing with [0] relies on onlyAlertText having found exactly one alert just before.
    ASSERT_EQ (settingstest::alertsIn (session.mainView())[0]->getNumButtons(), 2);
    ASSERT_TRUE (settingstest::answerAlert (session.mainView(), 2)); // No
    EXPECT_EQ (processor.getUserBank().getNumChildElements(), 1);

    processor.setCurrentProgram (0);
    page->factoryRestore();
    ASSERT_TRUE (settingstest::answerAlert (session.mainView(), 1)); // Yes
    EXPECT_EQ (processor.getUserBank().getNumChildElements(), 128);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The restored bank was saved.
    auto saved = bankfile::read (bankFile (processor));
    // The pointer is null when no bank could be read, so the test has to stop here before using
    // it.
    ASSERT_NE (saved.bank, nullptr);
    EXPECT_EQ (saved.bank->getNumChildElements(), 128);
}

TEST (SettingsActions, TripKeyLabelIsMaskedAndEditedBehindPasswordCharacters)
{
    Session session;
    auto& processor = *session.processor;
    processor.setTripKey ("secret-1");
    auto page = openPage (session);
    auto& label = *page->tripKeyLabel;
    // The mask is eight characters whatever the key is: "k3" below shows the same text, so the
    // label does not give away the length. Only an empty key leaves the label empty.
    EXPECT_EQ (label.getText(), "********");

    struct Step
    {
        const char* name;
        const char* typed; // null: leave the editor's text as it is
        bool escape;
        const char* storedKey;
        const char* labelText;
    };
    // The steps build on one another, each starting from the key that the last one left. After the
    // Escape the key is still "secret-2", the blanks clear it, and " k3 " is stored trimmed.
    const Step steps[] = {
        {"unchanged with Return", nullptr, false, "secret-1", "********"},
        {"new key with Return", "secret-2", false, "secret-2", "********"},
        {"typed then Escape", "other", true, "secret-2", "********"},
        {"blanks", "   ", false, "", ""},
        {"again a key", " k3 ", false, "k3", "********"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The real key is in the editor, drawn with password characters only.
        EXPECT_EQ (editor->getText(), processor.getTripKey());
        // Zero would mean that the editor draws its text readably.
        EXPECT_NE (editor->getPasswordCharacter(), 0);
        // Typed text: without a change message, which the label would take for a focus loss here,
        // where no window gives the editor the keyboard focus.
        if (s.typed != nullptr)
            editor->setText (s.typed, false);
        endEdit (label, s.escape);
        EXPECT_EQ (processor.getTripKey(), juce::String (s.storedKey));
        EXPECT_EQ (label.getText(), juce::String (s.labelText));
    }
}

TEST (SettingsActions, UserNameLanguageAndTripHelp)
{
    Session session;
    auto& processor = *session.processor;
    processor.setUserName ("Ann");
    auto page = openPage (session);
    auto& name = *page->userNameLabel;
    EXPECT_EQ (name.getText(), "Ann");
    name.showEditor();
    name.getCurrentTextEditor()->setText ("Bea");
    EXPECT_EQ (processor.getUserName(), "Ann"); // nothing before the edit is committed
    endEdit (name, false);
    EXPECT_EQ (processor.getUserName(), "Bea");

    struct Case
    {
        const char* text;
        const char* code;
    };
    // A text that is not a known choice gives the empty code, the same as "System Default".
    for (const Case c :
         {Case{"System Default", ""}, Case{"English", "en"}, Case{"Japanese", "ja"}, Case{"Klingon", ""}})
        EXPECT_EQ (SettingsComponentBase::languageCodeForChoice (c.text), juce::String (c.code)) << c.text;

    auto& language = *page->languageChooser;
    EXPECT_EQ (language.getNumItems(), 3);
    // The synchronous notification runs the chooser's handler before the call returns, so the
    // processor can be checked on the next line. Id 3 is Japanese and id 2 is English.
    language.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getLanguage(), "ja");
    language.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getLanguage(), "en");
    // A page built now shows the stored choice.
    auto rebuilt = openPage (session);
    EXPECT_EQ (rebuilt->languageChooser->getSelectedId(), 2);

    // triggerClick only posts the click, so the alert appears later, once messages have been
    // handled; hence the wait.
    page->tripHelpButton->triggerClick();
    ASSERT_TRUE (zeltest::runUntil ([&] { return settingstest::alertsIn (session.mainView()).size() == 1; }));
    const auto [title, message] = settingstest::onlyAlertText (session.mainView());
    EXPECT_EQ (title, "What is Trip?");
    EXPECT_TRUE (message.startsWith ("It is a unique identifier used to identify users."));
}

TEST (SettingsActions, CloudSaveAnswersStoreTheOptionAndTheToggleStaysHiddenHere)
{
    Session session;
    auto& processor = *session.processor;
    auto page = openPage (session);
    processor.setSaveStatusOnIcloud (false);
    struct Case
    {
        int answer;
        bool stored;
    };
    // Only answer 3 leaves the option off; answers 1 and 2 both turn it on.
    for (const Case c : {Case{3, false}, Case{1, true}, Case{2, true}})
    {
        SCOPED_TRACE (c.answer);
        // Reset for each case, so that a true stored by one answer cannot pass for the result of
        // the next.
        processor.setSaveStatusOnIcloud (false);
        page->iCloudPromptAnswered (c.answer);
        EXPECT_EQ (processor.getSaveStatusOnIcloud(), c.stored);
        EXPECT_FALSE (page->saveOnCloudToggle->isVisible()); // no such service on this system
    }
}
