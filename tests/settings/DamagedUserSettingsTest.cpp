// The user settings file damaged in every way the table of tests/support/DamagedFiles.h knows:
// the settings start with their defaults, the damaged bytes survive under a name of their own, and
// the user is told where they went.
#include "processor/ZelUserSettings.h"

#include "support/DamagedFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each value differs from the default checked below ("" for the name, "en" from the locale query,
// true for the cloud switch), so a value salvaged from the damaged file cannot pass for a default.
const std::string goodSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                 "<PROPERTIES>\n"
                                 "  <VALUE name=\"UserName\" val=\"Someone\"/>\n"
                                 "  <VALUE name=\"Language\" val=\"ja\"/>\n"
                                 "  <VALUE name=\"SaveStatusOnIcloud\" val=\"false\"/>\n"
                                 "</PROPERTIES>\n";

TEST (DamagedUserSettings, StartWithDefaultsKeepTheDamageAndSayWhere)
{
    zeltest::forEachDamage (
        [&] (const zeltest::DamageCase& c)
        {
            const auto dir = zeltest::freshFolder ("damaged-user-settings");
            const auto file = dir.getChildFile ("KORVANTE/ZEL_Settings.xml");
            const auto planted = zeltest::plantDamage (file, c.damage, goodSettings, "PROPERTIES");
            // The return leaves the lambda, and so this one case, not the whole test.
            if (zeltest::skipped (c, planted))
                return;

            // Declared outside the block because the reporter refers to it for as long as the
            // settings live. The block ends the settings first, so the checks after it see the
            // files and messages as the destructor left them.
            juce::StringArray told;
            {
                ZelUserSettings settings ({file, dir.getChildFile ("keys/user.key")},
                                          [] { return juce::String ("en"); });
                // Set before the load, since the load is where the damage is met and reported.
                settings.setReporter ([&told] (const juce::String& title, const juce::String& text)
                                      { told.add (title + ": " + text); });
                settings.loadUserSettings();
                EXPECT_EQ (settings.getUserName(), "");
                EXPECT_EQ (settings.getLanguage(), "en");
                EXPECT_TRUE (settings.getSaveStatusOnIcloud());
                // Gives the new file a value that the old one did not have; the checks below look
                // for it as val="Fresh".
                settings.setUserName ("Fresh");
            }

            const auto kept = zeltest::keptAside (planted);
            // The settings leave such a node where it is, so the test removes it itself once it
            // has been checked.
            if (zeltest::isNodeInTheWay (c.damage))
            {
                EXPECT_TRUE (zeltest::leftAloneAndTold (planted, told, "Damaged settings file: "));
                zeltest::removeNode (planted);
                return;
            }
            // Nothing can be kept aside in this case, and the single message is about saving
            // instead of damage.
            if (c.damage == zeltest::Damage::unreachable)
            {
                EXPECT_TRUE (kept.isEmpty());
                EXPECT_EQ (zeltest::keptBytes (planted.blocker), planted.bytes) << "what is in the way stays";
                ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
                EXPECT_TRUE (told[0].startsWith ("Settings not saved: ")) << told[0];
                EXPECT_TRUE (told[0].contains (file.getFullPathName())) << told[0];
                return;
            }

            ASSERT_TRUE (zeltest::keptAsideOnceAndTold (kept, planted, told, "Damaged settings file: "));

            // The new file is where the old one was; through a link, the link stays and leads to it.
            EXPECT_TRUE (file.loadFileAsString().contains ("val=\"Fresh\""));
            if (c.damage == zeltest::Damage::symlinkToDamage)
            {
                EXPECT_TRUE (file.isSymbolicLink());
                EXPECT_TRUE (planted.damagedFile.loadFileAsString().contains ("val=\"Fresh\""));
            }
        });
}

TEST (DamagedUserSettings, ASecondDamageIsKeptBesideTheFirst)
{
    const auto dir = zeltest::freshFolder ("damaged-twice");
    const auto file = dir.getChildFile ("KORVANTE/ZEL_Settings.xml");
    // One text is XML cut off inside a tag, the other is control bytes. Both passes plant at the
    // same path, so the second kept file needs a name other than the first one's, or it would
    // overwrite it.
    for (const char* damage : {"<PROPERTIES><VALUE name=", "\x01\x02\x03"})
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (damage);
        ZelUserSettings settings ({file, dir.getChildFile ("keys/user.key")},
                                  [] { return juce::String ("en"); });
        settings.setReporter ([] (const juce::String&, const juce::String&) {});
        settings.loadUserSettings();
    }
    juce::StringArray kept;
    // The pattern asks for a dot after ".xml", so the current settings file itself is not
    // collected.
    for (const auto& f :
         file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ZEL_Settings.xml.*"))
        kept.add (f.loadFileAsString());
    // The order in which a folder lists its files is not fixed. Sorted by character code, \x01
    // comes before '<'.
    kept.sort (false);
    EXPECT_EQ (kept, juce::StringArray ("\x01\x02\x03", "<PROPERTIES><VALUE name="));
}
} // namespace
