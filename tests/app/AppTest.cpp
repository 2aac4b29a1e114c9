// The application's command-line hand-over and its settings access, headless: the accessors
// outside the application, and inside it with the application object and its plug-in holder
// (which opens no audio device here: the machine has none).
#include "app/CommandLine.h"
#include "app/StandaloneAccess.h"
#include "app/StandaloneWindow.h"
#include "app/ZelStandAloneApp.h"

#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/UserMessages.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"
#include "support/BoundedRun.h"
#include "support/DamagedFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::File makeFile (const juce::String& relativePath)
{
    auto file = zeltest::testHome().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<ZELState/>");
    return file;
}
} // namespace

TEST (CommandLine, NamesAnExistingProgramFileOnly)
{
    const auto program = makeFile ("my programs/a b.zelprog");
    const auto folder = zeltest::freshFolder ("a folder");
    const auto path = program.getFullPathName();

    struct Case
    {
        juce::String commandLine;
        juce::File expected;
    };
    const Case cases[] = {
        {"\"" + path + "\"", program},                // quoted, as a shell or the desktop passes it
        {"  " + path + " \t", program},               // blanks at both ends
        {"\"\"" + path + "\"", program},              // stray quotes become blanks
        {"\"" + folder.getFullPathName() + "\"", {}}, // a folder
        {"\"" + path + ".missing\"", {}},             // a missing file
        {"", {}},                                     // no argument
        {"  \"\"  ", {}},                             // only quotes and blanks
        {"my programs/a b.zelprog", {}},              // relative: no working folder to resolve it
        {"\"" + path + "\" \"" + path + "\"", {}},    // two files are no one file
    };
    for (const auto& c : cases)
        EXPECT_EQ (commandline::programFileFrom (c.commandLine), c.expected) << c.commandLine;
}

TEST (CommandLine, HandOverMakesRelativePathsAbsoluteAndSurvivesTheReceiver)
{
    const auto program = makeFile ("cwd/sub dir/x y.zelprog");
    const auto cwd = zeltest::testHome().getChildFile ("cwd");

    for (const auto& argument :
         juce::StringArray{"sub dir/x y.zelprog", "\"sub dir/x y.zelprog\"", program.getFullPathName()})
    {
        const auto sent = commandline::forHandOver (juce::StringArray (argument), cwd);
        EXPECT_EQ (commandline::programFileFrom (sent), program) << argument << " -> " << sent;
    }
    EXPECT_EQ (commandline::forHandOver ({}, cwd), "");
}

//==================================================================================================
TEST (StandaloneAccess, OutsideTheApplication)
{
    ASSERT_EQ (juce::JUCEApplicationBase::getInstance(), nullptr);
    EXPECT_FALSE (isStandalone());
    EXPECT_EQ (getStandaloneSettings(), nullptr);
    EXPECT_TRUE (getStandaloneBoolSetting ("PluginDownloadWarning"));
    EXPECT_FALSE (setStandaloneSetting ("PluginDownloadWarning", false));
    EXPECT_FALSE (zeltest::configHome().getChildFile ("ZEL3").exists());
}

namespace
{
/** The application object as the framework would make it, with its holder factory reachable. */
struct TestApp : public ZelStandAloneApp
{
    using ZelStandAloneApp::createPluginHolder;
};

juce::String settingsText()
{
    return zeltest::configHome().getChildFile ("ZEL3/ZEL3.settings").loadFileAsString();
}
} // namespace

TEST (StandaloneAccess, InsideTheApplicationWithFirstRunDefaults)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    TestApp app;
    ASSERT_EQ (juce::JUCEApplicationBase::getInstance(), &app);
    auto* settings = getStandaloneSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getFile(), zeltest::configHome().getChildFile ("ZEL3/ZEL3.settings"));

    // A missing switch reads as on; a stored one is saved at once.
    EXPECT_TRUE (getStandaloneBoolSetting ("PluginDownloadWarning"));
    EXPECT_TRUE (setStandaloneSetting ("PluginDownloadWarning", false));
    EXPECT_FALSE (getStandaloneBoolSetting ("PluginDownloadWarning"));
    EXPECT_TRUE (settingsText().contains ("<VALUE name=\"PluginDownloadWarning\" val=\"0\"/>"))
        << settingsText();

    // First run (no audio set-up stored yet): 256-sample buffer, two inputs and two outputs, and
    // the input not muted (stored as an empty value).
    EXPECT_FALSE (isStandalone());
    {
        auto holder = app.createPluginHolder();
        EXPECT_TRUE (isStandalone());
        ASSERT_NE (holder->options, nullptr);
        EXPECT_EQ (holder->options->bufferSize, 256);
        EXPECT_EQ (holder->getNumInputChannels(), 2);
        EXPECT_EQ (holder->getNumOutputChannels(), 2);
        EXPECT_FALSE ((bool)holder->getMuteInputValue().getValue());
        EXPECT_TRUE (settings->containsKey ("shouldMuteInput"));
        EXPECT_EQ (settings->getValue ("shouldMuteInput", "unset"), "");
        EXPECT_NE (dynamic_cast<juce::AudioProcessor*> (holder->processor.get()), nullptr);
    }
    // The holder stored the audio set-up as it went: empty, because no device was chosen (there
    // is none here). Until one is, the first-run buffer size still applies, but the input muting
    // is the user's from now on.
    EXPECT_FALSE (isStandalone());
    ASSERT_TRUE (settings->containsKey ("audioSetup"));
    EXPECT_EQ (settings->getValue ("audioSetup"), "");
    settings->setValue ("shouldMuteInput", true);
    {
        auto holder = app.createPluginHolder();
        ASSERT_NE (holder->options, nullptr);
        EXPECT_EQ (holder->options->bufferSize, 256);
        EXPECT_TRUE ((bool)holder->getMuteInputValue().getValue());
    }
    // A chosen set-up is restored as it was saved, without the first-run preference.
    settings->setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioDeviceBufferSize=\"512\"/>");
    {
        auto holder = app.createPluginHolder();
        EXPECT_EQ (holder->options, nullptr);
    }
}

TEST (StandaloneApp, QuitRequestClosesModalComponentsFirst)
{
    auto app = std::make_unique<TestApp>();
    juce::Component dialog, menu;
    int results[2] = {-1, -1};
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { results[0] = r; }));
    menu.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { results[1] = r; }));
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    app->systemRequestedQuit();
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (menu.isCurrentlyModal (false));
    zeltest::runUntil ([&] { return results[0] >= 0 && results[1] >= 0; }, 1000);
    EXPECT_EQ (results[0], 0);
    EXPECT_EQ (results[1], 0);

    // The quit is asked again 100 ms later; without an application by then, nothing happens.
    app = nullptr;
    zeltest::pumpFor (250);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

//==================================================================================================
// A settings file the framework's parser would spin on is never given to it (it is kept aside), and
// a value that parser would be handed (the audio set-up when the holder opens, every value at a
// save) is dropped when it holds such text. Each case runs in a child process with a time limit, so that a
// regression fails.
TEST (StandaloneSettings, TextThatWouldHangTheFrameworkParserIsNotGivenToIt)
{
    const auto file = zeltest::configHome().getChildFile ("ZEL3/ZEL3.settings");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    struct Case
    {
        const char* what;
        const char* text;
        bool keepsValue;
    };
    const Case cases[] = {
        {"an instruction in the file", "<PROPERTIES><VALUE name=\"k\" val=\"1\"/><?x?>text</PROPERTIES>",
         false},
        {"an instruction in the audio set-up",
         "<PROPERTIES><VALUE name=\"k\" val=\"1\"/><VALUE name=\"audioSetup\" "
         "val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;text&lt;/DEVICESETUP&gt;\"/></PROPERTIES>",
         true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        zeltest::expectChildPasses (
            [&]
            {
                TestApp app;
                auto* settings = app.getSettings();
                if (settings == nullptr || settings->containsKey ("audioSetup"))
                    return 1;
                return settings->getValue ("k") == (c.keepsValue ? "1" : "") ? 0 : 2;
            },
            20000, c.what);
    }
}

namespace
{
const std::string goodAppSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                    "<PROPERTIES>\n"
                                    "  <VALUE name=\"PluginDownloadWarning\" val=\"0\"/>\n"
                                    "  <VALUE name=\"owner\" val=\"Someone\"/>\n"
                                    "</PROPERTIES>\n";

juce::File appSettingsFile()
{
    return zeltest::configHome().getChildFile ("ZEL3/ZEL3.settings");
}

juce::StringArray takeMessages()
{
    juce::StringArray lines;
    for (const auto& m : usermessages::takeAll())
        lines.add (m.title + ": " + m.text);
    return lines;
}
} // namespace

TEST (StandaloneSettingsFile, EveryDamageStartsWithDefaultsKeepsTheBytesAndIsTold)
{
    zeltest::forEachDamage (
        [&] (const zeltest::DamageCase& c)
        {
            zeltest::freshFolder (".config/ZEL3").deleteRecursively();
            zeltest::freshFolder (".config/linked-elsewhere").deleteRecursively();
            const auto file = appSettingsFile();
            const auto planted = zeltest::plantDamage (file, c.damage, goodAppSettings, "PROPERTIES");
            if (zeltest::skipped (c, planted))
                return;
            takeMessages();

            auto app = std::make_unique<TestApp>();
            if (zeltest::isNodeInTheWay (c.damage))
            {
                // Not ours to move or write through: the defaults, no settings file this session.
                EXPECT_EQ (getStandaloneSettings(), nullptr);
                EXPECT_TRUE (getStandaloneBoolSetting ("PluginDownloadWarning")) << "the defaults";
                EXPECT_FALSE (setStandaloneSetting ("PluginDownloadWarning", false)) << "no save through it";
                EXPECT_TRUE (zeltest::leftAloneAndTold (planted, takeMessages(), "Damaged settings file: "));
                app = nullptr;
                EXPECT_TRUE (zeltest::nodeAsPlanted (planted)) << "still there after the quit";
                zeltest::removeNode (planted);
                return;
            }
            ASSERT_NE (getStandaloneSettings(), nullptr);
            EXPECT_TRUE (getStandaloneBoolSetting ("PluginDownloadWarning")) << "the defaults";
            const auto kept = zeltest::keptAside (planted);

            if (c.damage == zeltest::Damage::unreachable)
            {
                EXPECT_TRUE (kept.isEmpty());
                EXPECT_FALSE (setStandaloneSetting ("PluginDownloadWarning", false));
                // The framework's delayed save fails without a word; the application tells it.
                juce::StringArray told;
                zeltest::runUntil (
                    [&]
                    {
                        told.addArray (takeMessages());
                        return !told.isEmpty();
                    },
                    8000);
                ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
                EXPECT_TRUE (told[0].startsWith ("Settings not saved: ")) << told[0];
                EXPECT_TRUE (told[0].contains (file.getFullPathName())) << told[0];
                EXPECT_EQ (zeltest::keptBytes (planted.blocker), planted.bytes) << "what is in the way stays";
                app = nullptr;
                planted.blocker.deleteFile();
                return;
            }

            const auto told = takeMessages();
            ASSERT_TRUE (zeltest::keptAsideOnceAndTold (kept, planted, told, "Damaged settings file: "));

            EXPECT_TRUE (setStandaloneSetting ("PluginDownloadWarning", false));
            EXPECT_TRUE (file.loadFileAsString().contains ("name=\"PluginDownloadWarning\" val=\"0\""));
            if (c.damage == zeltest::Damage::symlinkToDamage)
            {
                EXPECT_TRUE (file.isSymbolicLink()) << "the link stays and leads to the new file";
                EXPECT_TRUE (planted.damagedFile.loadFileAsString().contains ("PluginDownloadWarning"));
            }
            app = nullptr;
        });
    zeltest::freshFolder (".config/ZEL3").deleteRecursively();
    zeltest::freshFolder (".config/linked-elsewhere").deleteRecursively();
}

TEST (StandaloneApp, QuitSaysOnStandardErrorWhatItCouldNotSave)
{
    zeltest::freshFolder (".config/ZEL3").deleteRecursively();
    const auto blocker = zeltest::configHome().getChildFile ("ZEL3");
    ASSERT_TRUE (blocker.replaceWithText ("a regular file where the folder should be"));
    takeMessages();
    TestApp app;
    ASSERT_NE (getStandaloneSettings(), nullptr);
    getStandaloneSettings()->setValue ("windowX", 10);
    usermessages::post ("Bank not saved", "a message no editor was left to show");

    zeltest::StderrCapture capture;
    app.shutdown();
    const auto text = capture.finish();
    EXPECT_NE (text.find ("ZEL3: the settings could not be saved to " +
                          appSettingsFile().getFullPathName().toStdString()),
               std::string::npos)
        << text;
    EXPECT_NE (text.find ("ZEL3: Bank not saved: a message no editor was left to show"), std::string::npos)
        << text;
    EXPECT_TRUE (takeMessages().isEmpty());
    blocker.deleteFile();
}

TEST (StandaloneApp, AnUnwritableSettingsFolderAtStartIsToldInTheFirstEditor)
{
    // ZEL3's folder is a link to a place below a regular file: it can be neither made nor
    // written (as root too). The other two folders can.
    zeltest::freshFolder (".config/ZEL3").deleteRecursively();
    const auto blocker = zeltest::testHome().getChildFile ("a regular file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto folder = zeltest::configHome().getChildFile ("ZEL3");
    ASSERT_TRUE (blocker.getChildFile ("ZEL3").createSymbolicLink (folder, true));
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    takeMessages();

    ZelAudioProcessorEditor::updateCheckStarter = [] (juce::Component*, const juce::String&,
                                                      const juce::String&) {};
    {
        TestApp app;
        app.probeSettingsFolders();
        auto holder = app.createPluginHolder();
        auto* processor = dynamic_cast<ZelAudioProcessor*> (holder->processor.get());
        ASSERT_NE (processor, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::StringArray shown;
        zeltest::runUntil (
            [&]
            {
                shown.clear();
                if (auto* view = processor->getEditorMainComponent())
                    for (auto* child : view->getChildren())
                        if (auto* alert = dynamic_cast<nxjuce::NxAlertComponent*> (child))
                            shown.add (alert->getTitleLabel().getText() + ": " + alert->getMessageLabel().getText());
                return !shown.isEmpty();
            },
            3000);
        ASSERT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
        EXPECT_TRUE (shown[0].startsWith ("Settings folder not writable: ")) << shown[0];
        EXPECT_TRUE (shown[0].contains (folder.getFullPathName())) << shown[0];
        EXPECT_FALSE (shown[0].contains (zeltest::configHome().getChildFile ("KORVANTE").getFullPathName()))
            << "only the folder that cannot be written is named";

        // The probe leaves nothing behind in the folders it could write.
        for (const char* name : {"ZEL", "KORVANTE"})
            for (const auto& f : zeltest::configHome().getChildFile (name).findChildFiles (juce::File::findFiles, false, "*probe*"))
                ADD_FAILURE() << f.getFullPathName();

        processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
    takeMessages();
    folder.deleteFile();
    blocker.deleteFile();
}

TEST (StandaloneApp, WritableSettingsFoldersAreProbedWithoutAWord)
{
    zeltest::freshFolder (".config/ZEL3").deleteRecursively();
    takeMessages();
    TestApp app;
    app.probeSettingsFolders();
    EXPECT_TRUE (takeMessages().isEmpty());
    for (const char* name : {"ZEL3", "ZEL", "KORVANTE"})
    {
        const auto folder = zeltest::configHome().getChildFile (name);
        EXPECT_TRUE (folder.isDirectory()) << name;
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*probe*").isEmpty()) << name;
    }
}

//==================================================================================================
// "Load a saved state..." in the window's menu reads a regular file within a bound only, without
// opening anything else (the framework's own reader would wait for a FIFO on the message thread
// and read a huge file whole); what it refuses is told with the reason, and the state stays.
TEST (StandaloneWindow, LoadASavedStateReadsOnlyABoundedRegularFileAndTellsWhy)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    TestApp app;
    auto holder = app.createPluginHolder();
    auto* processor = holder->processor.get();
    ASSERT_NE (processor, nullptr);
    const auto folder = zeltest::freshFolder ("states");

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto good = folder.getChildFile ("good.state");
    ASSERT_TRUE (good.replaceWithData (state.getData(), state.getSize()));
    takeMessages();
    EXPECT_TRUE (StandaloneWindow::loadStateFrom (*holder, good));
    EXPECT_TRUE (takeMessages().isEmpty());

    zeltest::FifoWithRescue fifo (folder.getChildFile ("fifo.state").getFullPathName().toStdString());
    ASSERT_TRUE (fifo.ok());
    const auto huge = folder.getChildFile ("huge.state");
    ASSERT_TRUE (huge.replaceWithData (state.getData(), state.getSize()));
    ASSERT_EQ (
        ::truncate (huge.getFullPathName().toRawUTF8(), (off_t)StandaloneWindow::maxStateFileBytes + 1), 0);
    const auto zero = folder.getChildFile ("zero.state");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const struct
    {
        juce::File file;
        const char* reason;
    } refused[] = {{folder.getChildFile ("fifo.state"), "it is a FIFO (named pipe)"},
                   {huge, "larger than 256 MB"},
                   {zero, "it is a character device"},
                   {folder.getChildFile ("missing.state"), "No such file"}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.file.getFileName());
        EXPECT_FALSE (StandaloneWindow::loadStateFrom (*holder, r.file));
        const auto told = takeMessages();
        ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
        EXPECT_TRUE (told[0].contains (r.file.getFullPathName())) << told[0];
        EXPECT_TRUE (told[0].contains (r.reason)) << told[0];
    }
    EXPECT_FALSE (fifo.rescued()) << "the load waited for the FIFO";
}
