#include "app/ZelStandAloneApp.h"

#include "app/CommandLine.h"
#include "platform/Folders.h"
#include "platform/SafeXml.h"
#include "processor/ZelAudioProcessor.h"

#include <cstdio>

ZelStandAloneApp::ZelStandAloneApp()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    const auto appData = platform::appDataFolder();
    if (!appData.empty())
        settingsFile = openSettings (juce::File (juce::String::fromUTF8 (appData.c_str())));
}

ZelStandAloneApp::~ZelStandAloneApp()
{
    mainWindow = nullptr;
    windowlessHolder = nullptr;
}

std::unique_ptr<platform::SettingsFile> ZelStandAloneApp::openSettings (const juce::File& appDataFolder)
{
    // The framework's Linux default would be ~/.ZEL3; the file belongs beside the application's
    // other files, in the folder "ZEL3" of the application data folder. It is the framework's
    // property-file format, read through the safe reader and written atomically by our own
    // settings file: the framework's class would hand the file, and at every save each value, to
    // its XML parser unchecked.
    platform::SettingsFile::Options options;
    options.millisecondsBeforeSaving = 3000;
    options.ignoreCaseOfKeyNames = false;
    auto settings =
        std::make_unique<platform::SettingsFile> (appDataFolder.getChildFile ("ZEL3/ZEL3.settings"), options);

    // The holder gives the stored audio set-up to the framework's XML parser: a value it could
    // not take safely is dropped, and the first-run set-up applies.
    const auto audioSetup = settings->getValue ("audioSetup");
    if (audioSetup.isNotEmpty() && parseOutsideXml (audioSetup, settingsXmlLimits) == nullptr)
    {
        juce::Logger::writeToLog ("ZEL3: the stored audio set-up cannot be read; the default set-up is used");
        settings->removeValue ("audioSetup");
    }
    return settings;
}

platform::SettingsFile* ZelStandAloneApp::getSettings()
{
    return settingsFile.get();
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

    // The command line of the first launch is not interpreted.
    mainWindow.reset (createWindow());
    if (mainWindow != nullptr)
    {
        // Always centred, whatever position the window restored.
        mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
        mainWindow->setVisible (true);
    }
    else
        windowlessHolder = createPluginHolder();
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
    return new juce::StandaloneFilterWindow (getApplicationName(), background, createPluginHolder());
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
    mainWindow = nullptr;
    windowlessHolder = nullptr;

    if (settingsFile != nullptr)
        settingsFile->saveIfNeeded();
}
