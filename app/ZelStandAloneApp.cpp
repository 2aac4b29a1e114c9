#include "app/ZelStandAloneApp.h"

#include "app/CommandLine.h"
#include "app/StandaloneWindow.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/KeptAside.h"
#include "platform/SafeXml.h"
#include "platform/UserFolders.h"
#include "processor/UserMessages.h"
#include "processor/ZelAudioProcessor.h"
#include "ui/ZelAudioProcessorEditor.h"

#include <cstdio>
#include <unistd.h>

namespace
{
/** The framework hands values of the settings to its XML parser unchecked: every value at every
    save (to store one that is XML as an element), and the audio set-up when the holder opens.
    The file passed the safe reader, but a value read from an attribute is text of any kind: one
    holding markup that the safe reader refuses (a processing instruction followed by text spins
    that parser for ever) is dropped, and the framework's default applies. */
void dropValuesTheFrameworkParserCannotTake (juce::PropertySet& settings)
{
    const juce::ScopedLock lock (settings.getLock());
    const auto keys = settings.getAllProperties().getAllKeys();
    for (const auto& key : keys)
    {
        const auto value = settings.getValue (key);
        if (value.containsChar ('<') && !isParseableXmlText (value, settingsXmlLimits))
        {
            juce::Logger::writeToLog ("ZEL3: the stored setting \"" + key +
                                      "\" cannot be read; its default is used");
            settings.removeValue (key);
        }
    }
}
} // namespace

/** Saves the settings file again a little after the framework's own delayed save, and tells the
    user once when it fails (again only after a save has succeeded in between): the framework's
    timer drops the result. Message thread. */
class ZelStandAloneApp::SaveWatch final : private juce::ChangeListener, private juce::Timer
{
public:
    SaveWatch (juce::PropertiesFile& f, int delayMs) : file (f), delay (delayMs + 500)
    {
        file.addChangeListener (this);
    }
    ~SaveWatch() override
    {
        stopTimer();
        file.removeChangeListener (this);
    }

    /** Saves when needed; false (and the user told) when the save failed. */
    bool save()
    {
        stopTimer();
        if (!file.needsToBeSaved() || file.save())
        {
            reported = false;
            return true;
        }
        if (!reported)
            usermessages::post (TRANS ("Settings not saved"),
                                TRANS ("The application settings could not be saved to %1. The sound, the "
                                       "audio set-up and the window position of this session will be lost "
                                       "when ZEL3 closes, unless a later save succeeds.")
                                    .replace ("%1", file.getFile().getFullPathName()));
        reported = true;
        return false;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { startTimer (delay); }
    void timerCallback() override { save(); }

    juce::PropertiesFile& file;
    const int delay;
    bool reported = false;
};

ZelStandAloneApp::ZelStandAloneApp()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    const auto appData = platform::appDataFolder();
    hasSettingsFile = !appData.empty();
    if (!hasSettingsFile)
        return;
    const auto options = settingsOptions (juce::File (juce::String::fromUTF8 (appData.c_str())));

    // The framework's reader trusts the file and its next save would replace whatever it could not
    // read: a damaged file goes aside first, and the framework starts from the defaults.
    const auto file = options.getDefaultFile();
    const auto damaged = platform::keepAsideIfUnreadable (file);
    if (damaged.damaged && damaged.keptAs == juce::File())
    {
        hasSettingsFile = false;
        usermessages::post (
            TRANS ("Damaged settings file"),
            damaged.inTheWay.isNotEmpty()
                ? TRANS ("The application settings file %1 cannot be used: %2 stands in its "
                         "place. It is left as it is; ZEL3 starts with its default sound, audio "
                         "set-up and window position and saves none of them in this session.")
                      .replace ("%1", file.getFullPathName())
                      .replace ("%2", damaged.inTheWay)
                : TRANS ("The application settings file %1 cannot be read and could not be moved "
                         "aside. It is left as it is; ZEL3 starts with its default sound, audio "
                         "set-up and window position and saves none of them in this session.")
                      .replace ("%1", file.getFullPathName()));
        return;
    }
    if (damaged.damaged)
        usermessages::post (
            TRANS ("Damaged settings file"),
            TRANS ("The application settings file %1 could not be read. It has been kept as "
                   "%2; ZEL3 starts with its default sound, audio set-up and window position.")
                .replace ("%1", file.getFullPathName())
                .replace ("%2", damaged.keptAs.getFullPathName()));

    // The framework's writer renames its temporary file over the path it was given, which would
    // put a file in place of a link: it is given the file a link points to (when that has a file
    // name extension, which its options can express).
    auto opened = options;
    const juce::File real (juce::String::fromUTF8 (
        platform::resolveSymbolicLinks (file.getFullPathName().toStdString()).c_str()));
    if (real != juce::File() && real != file && real.getFileExtension().isNotEmpty())
    {
        opened.folderName = real.getParentDirectory().getFullPathName();
        opened.applicationName = real.getFileNameWithoutExtension();
        opened.filenameSuffix = real.getFileExtension();
    }
    appProperties.setStorageParameters (opened);
    if (auto* settings = appProperties.getUserSettings())
    {
        dropValuesTheFrameworkParserCannotTake (*settings);
        saveWatch = std::make_unique<SaveWatch> (*settings, options.millisecondsBeforeSaving);
    }
}

ZelStandAloneApp::~ZelStandAloneApp()
{
    windowKeeper = nullptr;
    mainWindow = nullptr;
    windowlessHolder = nullptr;
    saveWatch = nullptr;
}

juce::PropertiesFile::Options ZelStandAloneApp::settingsOptions (const juce::File& appDataFolder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZEL3";
    options.filenameSuffix = ".settings";
    // The framework's Linux default would be ~/.ZEL3; the file belongs beside the application's
    // other files, in the folder "ZEL3" of the application data folder.
    options.folderName = appDataFolder.getChildFile ("ZEL3").getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile* ZelStandAloneApp::getSettings()
{
    return hasSettingsFile ? appProperties.getUserSettings() : nullptr;
}

juce::StandalonePluginHolder* ZelStandAloneApp::getPluginHolder() const
{
    if (mainWindow != nullptr)
        return mainWindow->getPluginHolder();
    return windowlessHolder.get();
}

//==================================================================================================
void ZelStandAloneApp::initialise (const juce::String&)
{
    // One copy per user: a later launch hands its command line to the running copy and ends.
    instanceChannel = std::make_unique<InstanceChannel> (InstanceChannel::defaultFolder(), "ZEL3");
    switch (instanceChannel->claim())
    {
    case InstanceChannel::Role::second:
    {
        const auto commandLine = commandline::forHandOver (getCommandLineParameterArray(),
                                                           juce::File::getCurrentWorkingDirectory());
        const bool handedOver = instanceChannel->send (commandLine);
        if (!handedOver)
            std::fprintf (stderr, "ZEL3: another copy is running but did not take the command line\n");
        instanceChannel = nullptr;
        setApplicationReturnValue (handedOver ? 0 : 1);
        quit();
        return;
    }
    case InstanceChannel::Role::first:
        if (!instanceChannel->startListening ([this] (const juce::String& line)
                                              { anotherInstanceStarted (line); }))
        {
            std::fprintf (
                stderr,
                "ZEL3: cannot listen for later launches; running without a single-instance channel\n");
            instanceChannel = nullptr;
        }
        break;
    case InstanceChannel::Role::failed:
        std::fprintf (stderr,
                      "ZEL3: no private folder for the single-instance channel; running without it\n");
        instanceChannel = nullptr;
        break;
    }

    mainWindow.reset (createWindow());
    if (mainWindow != nullptr)
    {
        placeMainWindow (false);
        windowKeeper = std::make_unique<WindowKeeper> (*this, *mainWindow);
        mainWindow->setVisible (true);
    }
    else
        windowlessHolder = createPluginHolder();

    probeSettingsFolders();

    // A program file named on the command line is opened as a later launch's would be, now that
    // the processor has loaded its bank and restored its state.
    anotherInstanceStarted (
        commandline::forHandOver (getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory()));
}

/** Keeps the main window wholly on its display when its size changes later (a view switch, or the
    sizes of a restored state, which come after the window is placed). Message thread. */
class ZelStandAloneApp::WindowKeeper final : private juce::ComponentListener
{
public:
    WindowKeeper (ZelStandAloneApp& a, juce::Component& w) : app (a), window (w) { window.addComponentListener (this); }
    ~WindowKeeper() override { window.removeComponentListener (this); }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            app.placeMainWindow (true);
    }

    ZelStandAloneApp& app;
    juce::Component& window;
};

void ZelStandAloneApp::placeMainWindow (bool onlyWhenOffTheDisplay)
{
    auto& window = *mainWindow;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (window.getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return;
    const auto area = display->userArea;

    // What the window adds around the editor: the title bar and, under a window manager that
    // draws one, the frame (which lies outside the window's bounds).
    juce::BorderSize<int> frame;
    if (auto* peer = window.getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto outer = [&] { return frame.addedTo (window.getBounds()); };
    if (onlyWhenOffTheDisplay && area.contains (outer()))
        return;

    if (!onlyWhenOffTheDisplay)
    {
        auto* holder = window.getPluginHolder();
        auto* editor = holder != nullptr && holder->processor != nullptr
                           ? dynamic_cast<ZelAudioProcessorEditor*> (holder->processor->getActiveEditor())
                           : nullptr;
        if (editor != nullptr)
            editor->setFitLimit (area.getWidth() - (window.getWidth() - editor->getWidth()) - frame.getLeftAndRight(),
                                 area.getHeight() - (window.getHeight() - editor->getHeight()) -
                                     frame.getTopAndBottom());
    }

    // Centred in the display's usable area, whatever position was saved; the top left corner
    // stays on it when even the smallest size is too large.
    const auto size = outer();
    const int x = area.getX() + juce::jmax (0, (area.getWidth() - size.getWidth()) / 2) + frame.getLeft();
    const int y = area.getY() + juce::jmax (0, (area.getHeight() - size.getHeight()) / 2) + frame.getTop();
    window.setTopLeftPosition (x, y);
}

void ZelStandAloneApp::probeSettingsFolders()
{
    const auto base = getAppDataFolder();
    if (base == juce::File())
        return;
    juce::StringArray unwritable;
    for (const char* name : {"ZEL3", "ZEL", "KORVANTE"})
    {
        const auto folder = base.getChildFile (name);
        if (!folder.createDirectory())
        {
            unwritable.add (folder.getFullPathName());
            continue;
        }
        // Through the writer every file of ours goes through, removed at once.
        const auto probe = folder.getChildFile (".write-probe-" + juce::String ((int) ::getpid()));
        if (!platform::writeFileAtomically (probe.getFullPathName().toStdString(), "probe"))
            unwritable.add (folder.getFullPathName());
        probe.deleteFile();
    }
    if (!unwritable.isEmpty())
        usermessages::post (TRANS ("Settings folder not writable"),
                            TRANS ("ZEL3 cannot write to %1. The settings, the programs and the sound "
                                   "tables of this session cannot be saved there; check that the folder "
                                   "can be made and written by your user.")
                                .replace ("%1", unwritable.joinIntoString (", ")));
}

std::unique_ptr<juce::StandalonePluginHolder> ZelStandAloneApp::createPluginHolder()
{
    auto* settings = getSettings();
    bool firstRun = settings == nullptr, noSavedSetup = firstRun;
    if (settings != nullptr)
    {
        const juce::ScopedLock lock (settings->getLock());
        firstRun = !settings->containsKey ("audioSetup");
        // The framework stores an empty set-up until the user has chosen a device; the first-run
        // buffer size applies until then too.
        noSavedSetup = firstRun || settings->getValue ("audioSetup").isEmpty();
    }

    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.bufferSize = 256;
    preferred.useDefaultInputChannels = true;
    preferred.useDefaultOutputChannels = true;
    // On the very first run the input starts unmuted (an empty value reads as false): the
    // oscillators can play the audio input.
    if (firstRun && settings != nullptr)
        settings->setValue ("shouldMuteInput", juce::String());

    juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
    channels.add ({2, 2});
    return std::make_unique<juce::StandalonePluginHolder> (
        settings, false, juce::String(), noSavedSetup ? &preferred : nullptr, channels, true);
}

juce::StandaloneFilterWindow* ZelStandAloneApp::createWindow()
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return nullptr; // no display: the holder plays without a window

    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    return new StandaloneWindow (getApplicationName(), background, createPluginHolder());
}

//==================================================================================================
void ZelStandAloneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    const auto file = commandline::programFileFrom (commandLine);
    if (file == juce::File())
        return;
    if (auto* holder = getPluginHolder())
        if (auto* processor = dynamic_cast<ZelAudioProcessor*> (holder->processor.get()))
            processor->loadProgramFile (file);
}

void ZelStandAloneApp::systemRequestedQuit()
{
    // Modal components (dialogs, menus) are told to leave first; the quit is asked again once
    // they have gone. The processor state is saved by shutdown.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }
    quit();
}

void ZelStandAloneApp::suspended()
{
    if (auto* holder = getPluginHolder())
        holder->savePluginState();
}

void ZelStandAloneApp::shutdown()
{
    // No later launch is taken while the window goes.
    instanceChannel = nullptr;

    if (auto* holder = getPluginHolder())
        holder->savePluginState();
    // The window stores its position; the holder it owns stores the device set-up and the input
    // muting, stops the audio and deletes the processor and the editor.
    windowKeeper = nullptr;
    mainWindow = nullptr;
    windowlessHolder = nullptr;

    saveWatch = nullptr;
    if (auto* settings = getSettings(); settings != nullptr && !settings->saveIfNeeded())
        std::fprintf (stderr,
                      "ZEL3: the settings could not be saved to %s; the sound, the audio set-up and the "
                      "window position of this session are lost\n",
                      settings->getFile().getFullPathName().toRawUTF8());

    // No window is left to show what could not be said in one (a failed save of the settings, of
    // the user settings or of the bank, or a damaged file found after the last editor closed).
    for (const auto& message : usermessages::takeAll())
        std::fprintf (stderr, "ZEL3: %s: %s\n", message.title.toRawUTF8(), message.text.toRawUTF8());
}
