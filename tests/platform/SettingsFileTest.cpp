/*
 * Writes settings to real files and reads them back through a second object or the framework's own
 * PropertiesFile, so the checks see what is on disk and not what is in memory. Inner scopes matter
 * here: leaving one runs the destructor, which saves pending changes, before the next reader opens
 * the file. The later tests damage the file or block its folder to check what is kept and what is
 * reported.
 */
#include "platform/SettingsFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

namespace
{
// A delay of -1 turns off the timed save, so a test decides itself when the file is written.
platform::SettingsFile::Options noTimer()
{
    return {-1, false};
}

TEST (PlatformSettingsFile, ReadsAndWritesTheFrameworkPropertyFileFormat)
{
    const auto dir = zeltest::freshFolder ("settingsfile/format");
    const auto file = dir.getChildFile ("sub/Settings.xml");
    // Quotes, markup, an existing entity and a line break all need escaping in XML. The "&amp;"
    // must come back as five characters, not as a single "&".
    const juce::String tricky = "a \"quoted\" <b>&amp; 日本語\nsecond line";

    {
        platform::SettingsFile settings (file, noTimer());
        EXPECT_EQ (settings.getLoadResult(), platform::SettingsFile::LoadResult::missing);
        settings.setValue ("Name", tricky);
        settings.setValue ("name", "lower case is another entry");
        ASSERT_TRUE (settings.save()); // creates the folder
    }
    {
        // The framework's own reader sees the same values.
        juce::PropertiesFile::Options options;
        // Key names are case-sensitive under the default options, so "Name" and "name" stay two
        // entries.
        juce::PropertiesFile framework (file, options);
        EXPECT_EQ (framework.getValue ("Name"), tricky);
        EXPECT_EQ (framework.getValue ("name"), "lower case is another entry");
        framework.setValue ("Written", "by the framework");
        framework.setValue ("Markup", "<tag attr=\"1\"/>"); // the framework stores this as an element
        ASSERT_TRUE (framework.save());
    }
    platform::SettingsFile reread (file, noTimer());
    EXPECT_EQ (reread.getLoadResult(), platform::SettingsFile::LoadResult::loaded);
    EXPECT_EQ (reread.getValue ("Name"), tricky);
    EXPECT_EQ (reread.getValue ("Written"), "by the framework");
    EXPECT_EQ (reread.getValue ("Markup"), "<tag attr=\"1\"/>");
    EXPECT_EQ (reread.getValue ("NAME", "missing"), "missing");
}

TEST (PlatformSettingsFile, SavesAfterTheDelayAndOnDestruction)
{
    const auto dir = zeltest::freshFolder ("settingsfile/delay");
    const auto file = dir.getChildFile ("Settings.xml");
    {
        platform::SettingsFile settings (file, {300, false});
        settings.setValue ("Key", "one");
        // The save is due only after 300 ms, so the file must not exist yet; the next line waits
        // up to 3000 ms for it.
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (zeltest::runUntil ([&] { return file.exists(); }, 3000));
        EXPECT_TRUE (file.loadFileAsString().contains ("\"one\""));
        // The scope ends right after this, well within the 300 ms, which leaves the write to the
        // destructor.
        settings.setValue ("Key", "two");
    }
    EXPECT_TRUE (file.loadFileAsString().contains ("\"two\"")) << "the destructor saves pending changes";
}

TEST (PlatformSettingsFile, AnUnreadableFileGivesNoValuesAndIsKeptAside)
{
    const auto dir = zeltest::freshFolder ("settingsfile/unreadable");
    const auto file = dir.getChildFile ("Settings.xml");
    // The text breaks off inside an attribute value, so it cannot be parsed as XML.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"Key\" val=\"truncat"));

    platform::SettingsFile settings (file, noTimer());
    EXPECT_EQ (settings.getLoadResult(), platform::SettingsFile::LoadResult::unreadable);
    EXPECT_EQ (settings.getValue ("Key", "default"), "default");
    settings.setValue ("Key", "new");
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (platform::SettingsFile (file, noTimer()).getValue ("Key"), "new");

    // A second damage is kept beside the first, under a name of its own.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE"));
    {
        platform::SettingsFile again (file, noTimer());
        again.setValue ("Key", "newer");
        ASSERT_TRUE (again.save());
    }
    juce::StringArray kept;
    for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "Settings.xml.unreadable-*"))
        kept.add (f.loadFileAsString());
    // The order of a directory listing is not fixed. Sorted, the shorter text comes first because
    // it is the beginning of the longer one.
    kept.sort (false);
    EXPECT_EQ (kept,
               juce::StringArray ("<PROPERTIES><VALUE", "<PROPERTIES><VALUE name=\"Key\" val=\"truncat"));
}

TEST (PlatformSettingsFile, AFailedSaveIsReportedOnceWithoutItsValues)
{
    const auto dir = zeltest::freshFolder ("settingsfile/failing");
    // A plain file in the folder's place makes creating the folder fail even for root, whom
    // missing permissions would not stop.
    const auto blocker = dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));
    // The log capture and the list of reasons are declared outside the scope so that they also
    // catch the destructor's attempt.
    zeltest::LogCapture log;
    juce::StringArray reasons;
    {
        platform::SettingsFile settings (blocker.getChildFile ("Settings.xml"), noTimer());
        settings.onSaveFailed = [&reasons] (const juce::String& reason) { reasons.add (reason); };
        settings.setValue ("Secretish", "value-that-must-not-be-logged");
        EXPECT_FALSE (settings.save());
        // A changed value must not bring a second report: save, saveIfNeeded and the destructor
        // all fail, yet one reason and one log line are expected.
        settings.setValue ("Secretish", "another-value");
        EXPECT_FALSE (settings.saveIfNeeded());
        EXPECT_TRUE (settings.needsToBeSaved());
    } // the destructor tries once more
    ASSERT_EQ (reasons.size(), 1) << "told once, not at every try";
    // Both test values contain the word "value", so one search covers them.
    EXPECT_FALSE (reasons[0].contains ("value"));
    ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (log.lines[0].contains ("Settings.xml"));
    EXPECT_FALSE (log.lines[0].contains ("value"));
}
} // namespace
