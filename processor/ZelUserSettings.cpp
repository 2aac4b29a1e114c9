#include "processor/ZelUserSettings.h"

#include "platform/DataProtection.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/SettingsFile.h"
#include "processor/ZelTranslations.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
constexpr const char* keyUserName = "UserName";
constexpr const char* keyTripKey = "TripKey";
constexpr const char* keyLanguage = "Language";
constexpr const char* keySaveStatusOnIcloud = "SaveStatusOnIcloud";

juce::String systemLocaleLanguage()
{
    return juce::String (platform::userLocaleLanguage());
}
} // namespace

juce::File ZelUserSettings::defaultSettingsFile()
{
    const auto appData = platform::appDataFolder();
    if (appData.empty())
        return {};
    return juce::File (juce::String (appData)).getChildFile ("KORVANTE").getChildFile ("ZEL_Settings.xml");
}

ZelUserSettings::Location ZelUserSettings::defaultLocation()
{
    const auto keyFile = platform::DataProtection::defaultKeyFile();
    return {defaultSettingsFile(), keyFile.empty() ? juce::File() : juce::File (juce::String (keyFile))};
}

ZelUserSettings::ZelUserSettings() : ZelUserSettings (defaultLocation()) {}

ZelUserSettings::ZelUserSettings (Location where, LocaleQuery query)
    : location (std::move (where)),
      localeQuery (query ? std::move (query) : LocaleQuery (systemLocaleLanguage)),
      protection (std::make_unique<platform::DataProtection> (
          location.protectionKeyFile == juce::File()
              ? std::string()
              : location.protectionKeyFile.getFullPathName().toStdString()))
{
}

ZelUserSettings::~ZelUserSettings()
{
    if (userSettings != nullptr)
        saveUserSettings();
}

platform::SettingsFile& ZelUserSettings::file()
{
    if (userSettings == nullptr)
    {
        // Application name "ZEL", case-sensitive names, saved 3000 ms after the last change, XML.
        platform::SettingsFile::Options options;
        options.millisecondsBeforeSaving = 3000;
        options.ignoreCaseOfKeyNames = false;
        userSettings = std::make_unique<platform::SettingsFile> (location.settingsFile, options);
    }
    return *userSettings;
}

void ZelUserSettings::loadUserSettings()
{
    if (userSettings != nullptr)
        userSettings->saveIfNeeded();
    userSettings.reset();

    auto& settings = file();
    userName = settings.getValue (keyUserName);
    readTripKey();
    setLanguage (settings.getValue (keyLanguage), false);
}

void ZelUserSettings::readTripKey()
{
    const auto stored = file().getValue (keyTripKey).toStdString();
    const auto opened = protection->unprotect (stored);

    storedTripKeyUnreadable = opened.status == platform::DataProtection::Status::unreadable;
    if (storedTripKeyUnreadable)
    {
        // Kept as it is in the file: it may open again once the key file is back.
        juce::Logger::writeToLog ("User settings: the stored trip key cannot be read with this user's key; "
                                  "it is kept unchanged");
        tripKey = {};
        tripKeyMD5 = {};
        return;
    }

    tripKey = juce::String::fromUTF8 (opened.text.data(), static_cast<int> (opened.text.size())).trim();
    tripKeyMD5 = digestOfTripKey (tripKey);

    // A key from an older file, stored in the clear: rewrite it protected.
    if (opened.status == platform::DataProtection::Status::clear && !stored.empty())
        storeTripKey (tripKey);
}

bool ZelUserSettings::storeTripKey (const juce::String& trimmedKey)
{
    juce::String stored;
    if (trimmedKey.isNotEmpty())
    {
        std::string error;
        const auto sealed = protection->protect (trimmedKey.toStdString(), &error);
        if (!sealed)
        {
            tripKeyInFile = false;
            if (!reportedProtectionFailure)
                juce::Logger::writeToLog ("User settings: the trip key could not be stored protected (" +
                                          juce::String (error) + "); the file keeps its previous value");
            reportedProtectionFailure = true;
            return false;
        }
        stored = juce::String (*sealed);
    }
    auto& settings = file();
    settings.setValue (keyTripKey, stored);
    storedTripKeyUnreadable = false;
    tripKeyInFile = settings.saveIfNeeded();
    return tripKeyInFile;
}

juce::String ZelUserSettings::digestOfTripKey (const juce::String& trimmedKey)
{
    if (trimmedKey.isEmpty())
        return {};
    return juce::MD5 (trimmedKey.toUTF8()).toHexString();
}

void ZelUserSettings::setUserName (const juce::String& name)
{
    userName = name;
    auto& settings = file();
    settings.setValue (keyUserName, userName);
    settings.saveIfNeeded();
}

bool ZelUserSettings::setTripKey (const juce::String& key)
{
    const auto trimmed = key.trim();
    // The same key again writes nothing, so an unreadable stored key is not replaced by an empty
    // one when a page hands back the (empty) key it was shown; a key that did not reach the file
    // is tried again.
    if (trimmed == tripKey && tripKeyInFile)
        return true;

    tripKey = trimmed;
    tripKeyMD5 = digestOfTripKey (tripKey);
    return storeTripKey (tripKey);
}

void ZelUserSettings::setLanguage (const juce::String& requested, bool save)
{
    if (requested == "en" || requested == "ja")
        language = requested;
    else
    {
        auto answer = localeQuery();
        if (answer.isEmpty())
            answer = "en";
        language = (answer == "en" || answer == "ja") ? answer : juce::String();
    }

    if (save)
        file().setValue (keyLanguage, language); // reaches the file with the delayed save

    ZelTranslations::install (language == "ja" ? ZelTranslations::Table::japanese
                                               : ZelTranslations::Table::english);
}

void ZelUserSettings::setSaveStatusOnIcloud (bool on)
{
    auto& settings = file();
    settings.setValue (keySaveStatusOnIcloud, on ? "true" : "false");
    settings.saveIfNeeded();
}

bool ZelUserSettings::getSaveStatusOnIcloud() const
{
    if (userSettings == nullptr)
        return true;
    return userSettings->getValue (keySaveStatusOnIcloud, "true") == "true";
}

void ZelUserSettings::saveUserSettings()
{
    auto& settings = file();
    settings.setValue (keyUserName, userName);
    settings.setValue (keySaveStatusOnIcloud, settings.getValue (keySaveStatusOnIcloud, "true"));
    settings.saveIfNeeded();
}
