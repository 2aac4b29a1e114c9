#pragma once
// How the settings pages reach the stand-alone application's settings file. Message thread.
#include <juce_data_structures/juce_data_structures.h>

/** True while the framework's stand-alone plug-in holder exists (the system runs as the
    application, not inside a plug-in host). */
bool isStandalone();

/** The application's settings file "ZEL3.settings" (opened on first use); null when the system
    does not run as the application or has no settings file. */
juce::PropertiesFile* getStandaloneSettings();

/** The switch stored under key, true when it is missing; true when not running as the application. */
bool getStandaloneBoolSetting (const juce::String& key);

/** Stores value under key and saves the file if needed, returning whether that save succeeded;
    false when not running as the application. */
bool setStandaloneSetting (const juce::String& key, const juce::var& value);
