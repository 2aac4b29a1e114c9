#pragma once
// The user's own settings that belong to no program and no host state: name, trip key (the identity
// on the community service), user-interface language and the cloud-saving switch. They live in
// ZEL_Settings.xml in the maker's folder KORVANTE below the per-user application data folder, so
// every instance on the machine shares them. The processor owns one instance and forwards to it.
//
// Everything here runs on the message thread.
//
// The trip key is stored only in protected form (platform::DataProtection). A stored value that
// cannot be unprotected reads as an empty trip key, is reported and is left in the file untouched:
// TripKey is written only when the user sets a different key, or when a legacy plain value is
// migrated.
//
// A settings file that cannot be read is kept aside under a name of its own before anything else
// happens (platform/KeptAside.h), the defaults are used, and the reporter is told where the
// file went; so is a save that fails.
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace platform
{
class SettingsFile;
class DataProtection;
} // namespace platform

class ZelUserSettings
{
public:
    /** Answers the ISO 639 language code of the user's locale ("ja", "en", "de", ...), or an empty
        text when the system has none. The default asks the platform layer. */
    using LocaleQuery = std::function<juce::String()>;

    /** Tells the user something went wrong with the settings file (texts already translated).
        The processor hands these to the alert overlay; the default only writes to the log. */
    using Reporter = std::function<void (const juce::String& title, const juce::String& text)>;

    struct Location
    {
        juce::File settingsFile;      // default: <appdata>/KORVANTE/ZEL_Settings.xml
        juce::File protectionKeyFile; // default: platform::DataProtection's per-user key file
    };

    static Location defaultLocation();
    static juce::File defaultSettingsFile();

    ZelUserSettings();
    explicit ZelUserSettings (Location location, LocaleQuery localeQuery = {});

    /** Writes the settings back as saveUserSettings() does. */
    ~ZelUserSettings();

    /** Replaces the reporter; an empty one restores the default. */
    void setReporter (Reporter reporter);

    /** Opens the settings file (replacing an earlier one) and reads user name, trip key and
        language; installs the translation table of the language. A legacy plain trip key is
        rewritten in protected form here. A missing or unreadable file gives the defaults. */
    void loadUserSettings();

    /** Stores the name unchanged and saves the file at once if it changed. */
    void setUserName (const juce::String& name);

    /** Stores the key trimmed of white space at both ends and its MD5 digest (empty for an empty
        key); writes it protected and saves at once. Setting the key it already holds writes
        nothing once it is in the file. Returns false when the key could not be stored protected or
        the file not written (it is then kept for this session only, the file keeps its previous
        value, and setting it again tries again). */
    bool setTripKey (const juce::String& key);

    /** requested "en" or "ja" is taken as it is; anything else asks the locale ("en" when it
        has no answer) and keeps "en" or "ja", else empty. Installs the English table for "en" and
        empty, the Japanese one for "ja", process-wide. With save, Language is written and reaches
        the file with the delayed save (3000 ms). */
    void setLanguage (const juce::String& requested, bool save);

    /** Writes SaveStatusOnIcloud "true" or "false" and saves at once. */
    void setSaveStatusOnIcloud (bool on);

    /** True when the stored SaveStatusOnIcloud text is exactly "true", or the entry is missing. */
    bool getSaveStatusOnIcloud() const;

    /** Writes UserName and the present SaveStatusOnIcloud text and saves if anything changed. The
        stored TripKey is always current already (see setTripKey). */
    void saveUserSettings();

    const juce::String& getUserName() const noexcept { return userName; }
    const juce::String& getTripKey() const noexcept { return tripKey; }
    const juce::String& getTripKeyMD5() const noexcept { return tripKeyMD5; }
    const juce::String& getLanguage() const noexcept { return language; }

    /** True when the file holds a protected trip key that could not be read back (another user's
        or machine's file, or a missing key file). The settings pages may tell the user. */
    bool isStoredTripKeyUnreadable() const noexcept { return storedTripKeyUnreadable; }

    const juce::File& getSettingsFile() const noexcept { return location.settingsFile; }

    /** 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes; empty for an empty text. */
    static juce::String digestOfTripKey (const juce::String& trimmedKey);

    ZelUserSettings (const ZelUserSettings&) = delete;
    ZelUserSettings& operator= (const ZelUserSettings&) = delete;

private:
    platform::SettingsFile& file();
    void keepAsideIfUnreadable();
    void readTripKey();
    bool storeTripKey (const juce::String& trimmedKey);

    Location location;
    LocaleQuery localeQuery;
    Reporter report;
    std::unique_ptr<platform::DataProtection> protection;
    std::unique_ptr<platform::SettingsFile> userSettings; // message thread

    juce::String userName, tripKey, tripKeyMD5, language; // message thread
    bool storedTripKeyUnreadable = false;
    bool tripKeyInFile = true; // the file holds tripKey (or the unreadable value it was read from)
    bool reportedProtectionFailure = false;
    bool fileUnusable = false; // damaged and not movable: neither read nor written this session
};
