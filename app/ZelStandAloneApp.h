#pragma once
// ZelStandAloneApp: the desktop application that hosts the processor and its editor in the
// framework's stand-alone window. It owns the settings file "ZEL3.settings" (in the folder "ZEL3"
// of the application data folder), keeps one running copy per user (a second launch hands its
// command line over and ends), opens a program file named on its command line, chooses the
// first-run audio defaults, fits its window to the screen, and saves the processor state, the
// device set-up and the window position when it quits.
//
// A settings file that cannot be read is kept aside before the framework opens it (the defaults
// are used and the editor tells the user where it went); a save of it that fails is told in the
// editor too, and at quit, when no window is left to show it, on standard error.
//
// Message thread only.
#include "app/InstanceChannel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

class ZelStandAloneApp : public juce::JUCEApplication
{
public:
    ZelStandAloneApp();
    ~ZelStandAloneApp() override;

    const juce::String getApplicationName() override { return "ZEL3"; }
    const juce::String getApplicationVersion() override { return "1.50.91"; }
    /** One copy per user runs; our own channel (not the framework's machine-wide lock, which
        also cannot hand a command line over on Linux) enforces it in initialise. */
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override {}

    /** The main window with its plug-in holder. Null when no display exists: the holder then
        plays without a window (see getPluginHolder). */
    virtual juce::StandaloneFilterWindow* createWindow();

    /** The settings file; null when no application data folder can be determined. */
    juce::PropertiesFile* getSettings();

    /** The running holder (the window's, or the window-less one), or null. */
    juce::StandalonePluginHolder* getPluginHolder() const;
    juce::StandaloneFilterWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** Checks that the application data folders (ZEL3, ZEL and KORVANTE) can be made and written,
        with a probe file written like every file of ours and removed at once; one that cannot is
        named in a message that the first editor shows. */
    void probeSettingsFolders();

    /** The settings file options of the application (the file lives in <appData>/ZEL3). */
    static juce::PropertiesFile::Options settingsOptions (const juce::File& appDataFolder);

protected:
    /** The holder with the first-run defaults when the settings hold no audio set-up yet. */
    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

private:
    class SaveWatch;
    class WindowKeeper;

    /** Gives the main window the largest size of its view that fits the usable area of its
        display, for good (the size setting stays for a screen that fits it), and centres it
        there; with onlyWhenOffTheDisplay, only centres it when it no longer lies wholly on it. */
    void placeMainWindow (bool onlyWhenOffTheDisplay);

    bool hasSettingsFile = false;
    std::unique_ptr<SaveWatch> saveWatch; // tells the user when a save of the settings file fails
    std::unique_ptr<WindowKeeper> windowKeeper; // keeps the main window on its display
    std::unique_ptr<juce::StandalonePluginHolder> windowlessHolder; // only without a display
    std::unique_ptr<InstanceChannel> instanceChannel;

    JUCE_DECLARE_NON_COPYABLE (ZelStandAloneApp)
};
