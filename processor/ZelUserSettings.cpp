/*
 * Opens the user's settings file on first need and keeps name, trip key and language in members
 * beside their stored form, while the cloud switch is read from the file object. Loading has a
 * fixed order: flush the old object, drop it, check the file on disk, and only then open it,
 * because file() looks at fileUnusable when it builds the object. The setters for name, key and
 * language update the member first and the file second. Two flags link the trip key methods:
 * storedTripKeyUnreadable marks a stored value that would not open, tripKeyInFile decides whether
 * setting the same key again writes.
 */
#include "processor/ZelUserSettings.h"

#include "platform/DataProtection.h"
#include "platform/Folders.h"
#include "platform/KeptAside.h"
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

void logOnly (const juce::String& title, const juce::String& text)
{
    juce::Logger::writeToLog (title + ": " + text);
}
} // namespace

juce::File ZelUserSettings::defaultSettingsFile()
{
    const auto appData = platform::appDataFolder();
    // Without an application data folder the result is an empty File, so no path is built on an
    // empty root.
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

// The class declares location before protection, so it is initialised first and its key path can
// be read here although where has been moved from. An unknown key file travels as an empty File
// and becomes an empty string.
ZelUserSettings::ZelUserSettings (Location where, LocaleQuery query)
    : location (std::move (where)),
      localeQuery (query ? std::move (query) : LocaleQuery (systemLocaleLanguage)), report (logOnly),
      protection (std::make_unique<platform::DataProtection> (
          location.protectionKeyFile == juce::File()
              ? std::string()
              : location.protectionKeyFile.getFullPathName().toStdString()))
{
}

ZelUserSettings::~ZelUserSettings()
{
    // A file that was never opened is left alone: saveUserSettings would open it just to write the
    // still empty userName over the stored one.
    if (userSettings != nullptr)
        saveUserSettings();
}

void ZelUserSettings::setReporter (Reporter reporter)
{
    // report is called without a check and calling an empty std::function throws, so it must hold
    // a target at all times.
    report = reporter ? std::move (reporter) : Reporter (logOnly);
}

platform::SettingsFile& ZelUserSettings::file()
{
    if (userSettings == nullptr)
    {
        // Application name "ZEL", case-sensitive names, saved 3000 ms after the last change, XML.
        platform::SettingsFile::Options options;
        options.millisecondsBeforeSaving = 3000;
        options.ignoreCaseOfKeyNames = false;
        // With fileUnusable set the object gets an empty File in place of the real path. The flag
        // is read only here, so changing it has no effect until userSettings is reset and created
        // again.
        userSettings = std::make_unique<platform::SettingsFile> (
            fileUnusable ? juce::File() : location.settingsFile, options);
        // userSettings is declared after location and report and so destroyed before them; a
        // failure reported during its destruction still finds both.
        userSettings->onSaveFailed = [this] (const juce::String& reason)
        {
            report (TRANS ("Settings not saved"),
                    TRANS ("The user settings could not be saved to %1 (%2). The name, trip key and "
                           "language you set stay in use until ZEL3 closes.")
                        .replace ("%1", location.settingsFile.getFullPathName())
                        .replace ("%2", reason));
        };
    }
    return *userSettings;
}

void ZelUserSettings::keepAsideIfUnreadable()
{
    const auto outcome = platform::keepAsideIfUnreadable (location.settingsFile);
    if (!outcome.damaged)
        return;
    const auto path = location.settingsFile.getFullPathName();
    // Damaged with an empty keptAs means the file still stands at its path, so file() must not be
    // given that path.
    if (outcome.keptAs == juce::File())
    {
        // Left as it is: it is neither read nor overwritten in this session.
        fileUnusable = true;
        report (TRANS ("Damaged settings file"),
                outcome.inTheWay.isNotEmpty()
                    ? TRANS ("The user settings file %1 cannot be used: %2 stands in its place. It is left "
                             "as it is; the default settings are used and are not saved until ZEL3 "
                             "starts again.")
                          .replace ("%1", path)
                          .replace ("%2", outcome.inTheWay)
                    : TRANS ("The user settings file %1 cannot be read and could not be moved aside. It is "
                             "left as it is; the default settings are used and are not saved until ZEL3 "
                             "starts again.")
                          .replace ("%1", path));
        return;
    }
    report (TRANS ("Damaged settings file"),
            TRANS ("The user settings file %1 could not be read. It has been kept as %2, and the "
                   "default settings (user name, trip key, language) are used.")
                .replace ("%1", path)
                .replace ("%2", outcome.keptAs.getFullPathName()));
}

void ZelUserSettings::loadUserSettings()
{
    // Changes still waiting for the delayed save are written first, or the read below would bring
    // back older values.
    if (userSettings != nullptr)
        userSettings->saveIfNeeded();
    userSettings.reset();
    fileUnusable = false;
    // Reports from here and from readTripKey come before setLanguage, so their texts use the
    // translation table installed earlier, not the language stored in this file.
    keepAsideIfUnreadable();

    auto& settings = file();
    userName = settings.getValue (keyUserName);
    readTripKey();
    // Passing false keeps an answer taken from the locale out of the file, so a missing entry
    // stays missing and follows the locale again at the next load.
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
        report (TRANS ("Trip key unreadable"),
                TRANS ("The trip key stored in %1 cannot be read with this user's data-protection key "
                       "(the key file is missing or was replaced). It is kept unchanged in the file; "
                       "until it can be read, or you enter your trip key again in the settings, you "
                       "cannot upload or delete your patches.")
                    .replace ("%1", location.settingsFile.getFullPathName()));
        tripKey = {};
        tripKeyMD5 = {};
        return;
    }

    // Trimmed like the input of setTripKey, so a stored " abc " is held as "abc" and setting "abc"
    // counts as the same key.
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
            // Returning before setValue leaves the previous entry in place, and the cleared flag
            // lets setTripKey try the same key again. Only the first failure is logged; later ones
            // just return false.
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
    // A failed write clears the flag although the file object already holds the new value, so the
    // next setTripKey with this key does not stop early.
    tripKeyInFile = settings.saveIfNeeded();
    return tripKeyInFile;
}

juce::String ZelUserSettings::digestOfTripKey (const juce::String& trimmedKey)
{
    // An empty key gives an empty text, not the MD5 of zero bytes, which would look like the
    // digest of a real key.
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
    // The match is exact, so "EN" or "fr" asks the locale: an answer of "ja" gives "ja", no answer
    // gives "en", and "de" gives an empty language. Saved empty, it makes the next load ask the
    // locale again.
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
    // Stored as words because the getter compares with the exact text "true"; a "1" would read as
    // off.
    settings.setValue (keySaveStatusOnIcloud, on ? "true" : "false");
    settings.saveIfNeeded();
}

bool ZelUserSettings::getSaveStatusOnIcloud() const
{
    // This const method cannot call file(), so before the file is opened it answers with the same
    // default as a missing entry.
    if (userSettings == nullptr)
        return true;
    return userSettings->getValue (keySaveStatusOnIcloud, "true") == "true";
}

void ZelUserSettings::saveUserSettings()
{
    auto& settings = file();
    settings.setValue (keyUserName, userName);
    // Writes the default out when the entry is missing and leaves any other text as it is.
    settings.setValue (keySaveStatusOnIcloud, settings.getValue (keySaveStatusOnIcloud, "true"));
    settings.saveIfNeeded();
}
