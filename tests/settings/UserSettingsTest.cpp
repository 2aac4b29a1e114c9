/*
 * Runs the user settings against real files in a folder made for each test, and checks trip key
 * protection, language choice, the cloud switch and behaviour when saving fails. Most tests follow
 * one path: plant a file with Place::writeFile, load it through ZelUserSettings, change something,
 * then look at the raw file or load it again with a second object. Location, locale query and
 * reporter are passed in, so the outcome does not hang on the machine's own settings. The language
 * tests also read TRANS, whose table is shared by the process.
 */
#include "processor/ZelTranslations.h"
#include "processor/ZelUserSettings.h"

#include "platform/DataProtection.h"
#include "platform/Locale.h"
#include "platform/SettingsFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A settings folder of its own per test, with its own key file.
struct Place
{
    explicit Place (const char* name) { dir = zeltest::freshFolder (juce::String ("settings/") + name); }
    ZelUserSettings::Location location() const
    {
        return {dir.getChildFile ("KORVANTE/ZEL_Settings.xml"), dir.getChildFile ("KORVANTE/keys/user.key")};
    }
    juce::File settingsFile() const { return location().settingsFile; }
    juce::String raw() const { return settingsFile().loadFileAsString(); }

    // Writes a settings file the way an older version (or the framework) would have.
    void writeFile (std::initializer_list<std::pair<const char*, juce::String>> values) const
    {
        // Goes through the file class directly, so that values land as given: a trip key written
        // here is not protected, and an odd value is not corrected.
        platform::SettingsFile file (settingsFile(), {-1, false});
        for (const auto& [key, value] : values)
            file.setValue (key, value);
        // A failed ASSERT returns from this function only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE (file.save());
    }

    juce::File dir;
};

// The lambda keeps the pointer, not a copy of the text, so answer must outlive the settings. The
// string literals passed here do.
ZelUserSettings::LocaleQuery locale (const char* answer)
{
    return [answer] { return juce::String (answer); };
}

/** What the settings tell the user, as "title: text" lines. */
struct Reports
{
    // The reporter holds a pointer to this object, so a Reports has to be declared before the
    // settings that use it and be destroyed after them.
    ZelUserSettings::Reporter to()
    {
        return [this] (const juce::String& title, const juce::String& text)
        { lines.add (title + ": " + text); };
    }
    juce::StringArray lines;
};

TEST (SettingsTripKey, IsTrimmedAndDigested)
{
    const Place place ("trim");
    ZelUserSettings settings (place.location(), locale ("en"));
    settings.loadUserSettings();

    // The digest is taken from the trimmed key as UTF-8: the first one is the well-known MD5 of
    // "abc", without the blanks. A key of blanks only has an empty digest, not the MD5 of an empty
    // text.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"  abc  ", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"\t\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x83\x97 key\r\n",
         "\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x83\x97 key", "ed32035b4324cf6fc543a807d428adb6"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& [entered, stored, digest] : cases)
    {
        // The non-ASCII case is given as UTF-8 bytes, which a plain const char* conversion would
        // not accept as such.
        settings.setTripKey (juce::CharPointer_UTF8 (entered));
        EXPECT_EQ (settings.getTripKey(), juce::String (juce::CharPointer_UTF8 (stored))) << entered;
        EXPECT_EQ (settings.getTripKeyMD5(), digest) << entered;
        // The first object is still alive here, so the second can read the key only because
        // setTripKey wrote it at once and not in the destructor.
        ZelUserSettings reread (place.location(), locale ("en"));
        reread.loadUserSettings();
        EXPECT_EQ (reread.getTripKey(), settings.getTripKey()) << "the key survives a restart";
    }
}

TEST (SettingsTripKey, NeverAppearsInTheClear)
{
    const Place place ("clear");
    const juce::String key = "secret-trip-123";
    // Both captures start before the settings exist and cover the loading of the second object
    // too, so a key printed on the way in or out would be seen.
    zeltest::LogCapture log;
    zeltest::StdoutCapture out;
    {
        // The block ends the first object, so its last write is in the file before it is read
        // again.
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.loadUserSettings();
        settings.setUserName ("Player");
        ASSERT_TRUE (settings.setTripKey ("  " + key + " "));
        settings.saveUserSettings();
    }
    ZelUserSettings reread (place.location(), locale ("en"));
    reread.loadUserSettings();
    const auto printed = out.finish();

    // The protected value must still open to the same key; otherwise the checks for its absence
    // would also pass on a key that was simply lost.
    EXPECT_EQ (reread.getTripKey(), key);
    EXPECT_EQ (reread.getTripKeyMD5(), "55dcfb24d60543718ffd0ed7b7635400");
    EXPECT_EQ (reread.getUserName(), "Player");
    const auto raw = place.raw();
    // The prefix marks a protected value, as opposed to the plain one in the legacy test.
    EXPECT_TRUE (raw.contains ("name=\"TripKey\" val=\"dp1:"));
    EXPECT_FALSE (raw.contains (key));
    EXPECT_FALSE (juce::String (printed).contains (key));
    EXPECT_FALSE (log.text().contains (key));
}

TEST (SettingsTripKey, ALegacyPlainKeyIsReadAndRewrittenProtected)
{
    const Place place ("legacy");
    // The blanks around the key show that a value read from a file is trimmed like one that is
    // entered.
    place.writeFile ({{"UserName", "Old"}, {"TripKey", " legacy-plain-key "}, {"Language", "ja"}});

    ZelUserSettings settings (place.location(), locale ("en"));
    settings.loadUserSettings();
    EXPECT_EQ (settings.getTripKey(), "legacy-plain-key");
    EXPECT_EQ (settings.getUserName(), "Old");
    EXPECT_EQ (settings.getLanguage(), "ja");

    // Rewritten at once, not only at the next save.
    const auto raw = place.raw();
    // The settings are still in scope, so it was the load that replaced the plain value.
    EXPECT_FALSE (raw.contains ("legacy-plain-key"));
    EXPECT_TRUE (raw.contains ("val=\"dp1:"));
    ZelUserSettings reread (place.location(), locale ("en"));
    reread.loadUserSettings();
    EXPECT_EQ (reread.getTripKey(), "legacy-plain-key");
}

TEST (SettingsTripKey, AnUnreadableProtectedValueIsKeptUntouched)
{
    const Place place ("unreadable");
    // Protected under another user's key, as in a settings file copied from elsewhere.
    const platform::DataProtection elsewhere (
        place.dir.getChildFile ("elsewhere.key").getFullPathName().toStdString());
    // Sealed with a key file other than the one in place.location(), so the settings below
    // recognise the value but cannot open it.
    const juce::String foreign (*elsewhere.protect ("someone-elses-key"));
    place.writeFile ({{"UserName", "Copied"}, {"TripKey", foreign}});
    // In English whatever language an earlier case of the process left (the message has a
    // Japanese entry).
    ZelTranslations::install (ZelTranslations::Table::english);

    {
        // Before the settings, whose reporter points to it until their destructor has run.
        Reports reports;
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.setReporter (reports.to());
        settings.loadUserSettings();
        EXPECT_EQ (settings.getTripKey(), "");
        EXPECT_EQ (settings.getTripKeyMD5(), "");
        // This flag tells an unreadable key from no key at all, as getTripKey returns an empty
        // text for both.
        EXPECT_TRUE (settings.isStoredTripKeyUnreadable());
        // The user is told, with the file that keeps it.
        ASSERT_EQ (reports.lines.size(), 1);
        EXPECT_TRUE (reports.lines[0].startsWith ("Trip key unreadable: ")) << reports.lines[0];
        EXPECT_TRUE (reports.lines[0].contains (place.settingsFile().getFullPathName()));
        // The message names the file but must not quote the stored value.
        EXPECT_FALSE (reports.lines[0].contains (foreign));

        // What the pages and the processor do: hand back the empty key shown, change other values.
        settings.setTripKey ("");
        // Elsewhere an empty or blank entry clears the stored key. Here it must not, because the
        // page shows an empty field that the user never typed, and saving it back would destroy
        // the foreign value.
        settings.setTripKey ("   ");
        settings.setUserName ("Renamed");
        settings.setSaveStatusOnIcloud (false);
        settings.saveUserSettings();
    } // and the destructor writes again
    // Read through the file class to see the stored text itself, which ZelUserSettings would only
    // report as an empty key.
    platform::SettingsFile after (place.settingsFile(), {-1, false});
    EXPECT_EQ (after.getValue ("TripKey"), foreign);
    EXPECT_EQ (after.getValue ("UserName"), "Renamed");

    // A key the user really sets replaces it.
    ZelUserSettings settings (place.location(), locale ("en"));
    settings.loadUserSettings();
    // Once a new key is stored, nothing is left to preserve, and the flag goes back to false.
    ASSERT_TRUE (settings.setTripKey ("my-new-key"));
    EXPECT_FALSE (settings.isStoredTripKeyUnreadable());
    ZelUserSettings reread (place.location(), locale ("en"));
    reread.loadUserSettings();
    EXPECT_EQ (reread.getTripKey(), "my-new-key");
}

TEST (SettingsTripKey, UsesTheUsersFoldersAndAPrivateKeyFile)
{
    ZelUserSettings settings; // default places below this test's XDG_CONFIG_HOME
    settings.loadUserSettings();
    // Setting a key comes before the checks on the file system, so that the settings and the key
    // have both been put to use by then.
    ASSERT_TRUE (settings.setTripKey ("folder-check"));

    const auto korvante = zeltest::configHome().getChildFile ("KORVANTE");
    EXPECT_EQ (settings.getSettingsFile(), korvante.getChildFile ("ZEL_Settings.xml"));
    EXPECT_TRUE (settings.getSettingsFile().existsAsFile());
    struct stat st
    {
    };
    ASSERT_EQ (::stat (korvante.getChildFile ("keys/data-protection.key").getFullPathName().toRawUTF8(), &st),
               0);
    // The mask keeps the permission bits along with setuid, setgid and sticky, and drops the file
    // type that st_mode also holds. 0600 lets only the owner read and write the key; the folder's
    // 0700 lets only the owner in.
    EXPECT_EQ (st.st_mode & 07777, 0600u);
    ASSERT_EQ (::stat (korvante.getChildFile ("keys").getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 07777, 0700u);
}

TEST (SettingsLanguage, ResolvesRequestAndLocale)
{
    const juce::String yes = juce::CharPointer_UTF8 ("\xe3\x81\xaf\xe3\x81\x84");
    struct Case
    {
        const char* requested;
        const char* lang; // the LANG the user's locale is read from (nullptr: unset)
        const char* language;
        bool japanese;
    };
    // An exact "ja" or "en" wins over the locale. Anything else, such as "xx" or "JA", counts as
    // no request and the locale decides: Japanese gives "ja", English, "C" or an unset LANG gives
    // "en", and another language such as German gives an empty code with English texts.
    const Case cases[] = {
        {"", "ja_JP.UTF-8", "ja", true},   {"", "en_GB.UTF-8", "en", false},
        {"", "de_DE.UTF-8", "", false},    {"", "C", "en", false},
        {"", nullptr, "en", false},        {"xx", "de_DE", "", false},
        {"ja", "de_DE.UTF-8", "ja", true}, {"en", "ja_JP.UTF-8", "en", false},
        {"JA", "en_US", "en", false},
    };
    const Place place ("language");
    for (const auto& c : cases)
    {
        const char* lang = c.lang;
        // The query runs the real locale parser with only its last argument filled, so the
        // environment of the test run plays no part.
        ZelUserSettings settings (
            place.location(),
            [lang] { return juce::String (platform::localeLanguageFrom (nullptr, nullptr, lang)); });
        settings.loadUserSettings();
        settings.setLanguage (c.requested, false);
        EXPECT_EQ (settings.getLanguage(), c.language) << c.requested << " / " << (lang ? lang : "unset");
        // TRANS reads the installed table, so this shows that setLanguage has switched the texts
        // as well as the stored code.
        EXPECT_EQ (TRANS ("Yes"), c.japanese ? yes : "Yes")
            << c.requested << " / " << (lang ? lang : "unset");
    }
}

TEST (SettingsLanguage, IsSavedWithTheDelayedSaveOnlyWhenAsked)
{
    const Place place ("language-save");
    // No Language entry, so the load has to ask the locale query.
    place.writeFile ({{"UserName", "Someone"}});
    const auto before = place.raw();

    ZelUserSettings settings (place.location(), locale ("ja"));
    settings.loadUserSettings(); // Language missing on a Japanese system
    EXPECT_EQ (settings.getLanguage(), "ja");
    EXPECT_EQ (TRANS ("Cancel"), juce::String (juce::CharPointer_UTF8 (
                                     "\xe3\x82\xad\xe3\x83\xa3\xe3\x83\xb3\xe3\x82\xbb\xe3\x83\xab")));

    settings.setLanguage ("en", true);
    EXPECT_EQ (place.raw(), before) << "the language waits for the delayed save";
    // The object stays alive while waiting, so the change in the file comes from the delayed save
    // and not from the destructor.
    EXPECT_TRUE (
        zeltest::runUntil ([&] { return place.raw().contains ("name=\"Language\" val=\"en\""); }, 4500));

    // The query still answers "ja", so "en" can come only from the file.
    ZelUserSettings reread (place.location(), locale ("ja"));
    reread.loadUserSettings();
    EXPECT_EQ (reread.getLanguage(), "en");
    EXPECT_EQ (TRANS ("Cancel"), "Cancel");
}

TEST (SettingsIcloud, ReadsTrueOnlyForExactlyTrue)
{
    const Place place ("icloud");
    // The comparison is exact: upper case, "1" and a present but empty entry read as false. Only a
    // missing entry, tested below, reads as true.
    const std::pair<const char*, bool> stored[] = {
        {"true", true}, {"TRUE", false}, {"false", false}, {"1", false}, {"", false}};
    for (const auto& [text, expected] : stored)
    {
        place.writeFile ({{"SaveStatusOnIcloud", text}});
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.loadUserSettings();
        EXPECT_EQ (settings.getSaveStatusOnIcloud(), expected) << text;
    }

    place.settingsFile().deleteFile();
    {
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.loadUserSettings();
        EXPECT_TRUE (settings.getSaveStatusOnIcloud()) << "a missing entry reads true";
        settings.setSaveStatusOnIcloud (false);
        // Read inside the block, before the destructor could have written the value.
        EXPECT_TRUE (place.raw().contains ("name=\"SaveStatusOnIcloud\" val=\"false\"")) << "saved at once";
        settings.setSaveStatusOnIcloud (true);
        EXPECT_TRUE (place.raw().contains ("name=\"SaveStatusOnIcloud\" val=\"true\""));
    }
    place.writeFile ({{"UserName", "NoSwitch"}});
    {
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.loadUserSettings();
        // No value was changed after the load, so the entry in the file can only be the default
        // that the load filled in.
        settings.saveUserSettings();
    }
    EXPECT_TRUE (place.raw().contains ("name=\"SaveStatusOnIcloud\" val=\"true\"")) << "written back as read";
}

TEST (SettingsFileFailures, UnwritableAndUnreadableFilesKeepTheUserGoing)
{
    // A folder below a regular file cannot be made, even as root.
    const Place place ("failures");
    // A regular file takes the place of the folder that should hold the settings.
    ASSERT_TRUE (place.dir.getChildFile ("KORVANTE").replaceWithText ("not a folder"));
    zeltest::LogCapture log;
    Reports reports;
    {
        // Several attempts to save fail in this block, the destructor's among them, and still the
        // user must hear of it only once.
        ZelUserSettings settings (place.location(), locale ("en"));
        settings.setReporter (reports.to());
        settings.loadUserSettings();
        settings.setUserName ("Nobody Hears");
        settings.setSaveStatusOnIcloud (false);
        settings.saveUserSettings();
        // The failed save does not roll the value back in memory.
        EXPECT_EQ (settings.getUserName(), "Nobody Hears");
    }
    // Told once, naming the file, never its values.
    ASSERT_EQ (reports.lines.size(), 1) << reports.lines.joinIntoString ("\n");
    EXPECT_TRUE (reports.lines[0].startsWith ("Settings not saved: ")) << reports.lines[0];
    EXPECT_TRUE (reports.lines[0].contains (place.settingsFile().getFullPathName()));
    EXPECT_FALSE (reports.lines[0].contains ("Nobody"));
    EXPECT_FALSE (log.text().contains ("Nobody"));

    // A trip key that cannot be written (sealed, but the file will not save) is reported as not
    // stored, and so is the same key entered again; it stays in use for the session.
    {
        // The key file lies outside the blocked folder here, so the key can be sealed and only the
        // saving of the settings fails.
        ZelUserSettings settings ({place.settingsFile(), place.dir.getChildFile ("keys/user.key")},
                                  locale ("en"));
        settings.loadUserSettings();
        EXPECT_FALSE (settings.setTripKey ("kept-for-now"));
        // The value equals the one in memory, yet it is still not on disk; taking "unchanged" for
        // "stored" would wrongly return true.
        EXPECT_FALSE (settings.setTripKey ("kept-for-now"));
        EXPECT_EQ (settings.getTripKey(), "kept-for-now");
    }
}
} // namespace
