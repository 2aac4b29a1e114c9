/*
 * Checks the translation tables from three sides: the list of entries, lookups through TRANS once
 * a table is installed, and the raw text of the tables. The list supplies the expected values for
 * the lookups, so a few Japanese texts are also spelled out by hand as an independent check. The
 * installed table is shared by the whole process, so the lookup test depends on installing before
 * it calls TRANS, and it leaves the English table in place.
 */
#include "processor/ZelTranslations.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The length is passed along because a string_view need not end in a null character.
juce::String str (std::string_view t)
{
    return juce::String::fromUTF8 (t.data(), static_cast<int> (t.size()));
}

TEST (SettingsTranslations, TheListHoldsFortyDistinctKeys)
{
    const auto list = ZelTranslations::entries();
    ASSERT_EQ (list.size(), 40u);
    std::set<std::string_view> keys;
    for (const auto& e : list)
    {
        // insert reports false for a key that is already in the set, and the message then names
        // the duplicate.
        EXPECT_TRUE (keys.insert (e.text).second) << e.text;
        EXPECT_FALSE (e.japanese.empty());
    }
}

TEST (SettingsTranslations, EveryKeyTranslatesThroughTheInstalledTable)
{
    ZelTranslations::install (ZelTranslations::Table::japanese);
    for (const auto& e : ZelTranslations::entries())
        EXPECT_EQ (TRANS (str (e.text)), str (e.japanese)) << e.text;

    // A few entries written out here again, with the characters that the table format escapes.
    EXPECT_EQ (TRANS ("Yes"), juce::String (juce::CharPointer_UTF8 ("\xe3\x81\xaf\xe3\x81\x84")));
    EXPECT_TRUE (
        TRANS ("Getting ready to play beautiful sounds...\nWe need to run this one-time setup. This might "
               "take a few minutes, please don't close the app.")
            .startsWith (juce::CharPointer_UTF8 ("\xe7\xb4\xa0\xe6\x99\xb4")));
    // The line breaks at both ends of this text must survive being escaped in the table and read
    // back.
    EXPECT_TRUE (TRANS ("\nThis patch matches the following existing patch:\n").startsWithChar ('\n'));
    EXPECT_TRUE (TRANS ("\nThis patch matches the following existing patch:\n").endsWithChar ('\n'));
    EXPECT_NE (
        TRANS (
            "Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud to local, or \"Cancel\" to keep "
            "iCloud sync disabled."),
        "Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud to local, or \"Cancel\" to keep "
        "iCloud sync disabled.");
    EXPECT_TRUE (TRANS ("You can upload your program only. Do you agree?")
                     .endsWith (juce::CharPointer_UTF8 ("\xef\xbc\x9f"))); // full-width question mark
    // A text without an entry comes back unchanged, which is also how the lookup of "yes" shows
    // that it did not match "Yes".
    EXPECT_EQ (TRANS ("Update Available"), "Update Available");
    EXPECT_EQ (TRANS ("yes"), "yes") << "keys are compared case-sensitively";

    ZelTranslations::install (ZelTranslations::Table::english);
    for (const auto& e : ZelTranslations::entries())
        EXPECT_EQ (TRANS (str (e.text)), str (e.text));
}

TEST (SettingsTranslations, TablesAreInTheFrameworkTextFormat)
{
    const auto& ja = ZelTranslations::tableText (ZelTranslations::Table::japanese);
    juce::StringArray lines;
    lines.addLines (ja);
    lines.removeEmptyStrings();
    // Two header lines and one line for each of the 40 entries make 42.
    ASSERT_EQ (lines.size(), 42);
    EXPECT_EQ (lines[0], "language: Japanese");
    EXPECT_EQ (lines[1], "countries: JP");
    EXPECT_EQ (lines[2], juce::CharPointer_UTF8 ("\"Yes\" = \"\xe3\x81\xaf\xe3\x81\x84\""));
    EXPECT_TRUE (ja.contains ("please don\\'t close")) << "apostrophes are escaped";
    // In the table a line break is a backslash and an n, which keeps an entry on one line and the
    // count above valid.
    EXPECT_TRUE (ja.contains ("\"\\nThis patch matches the following existing patch:\\n\" = \"\\n"));

    // JUCE parses the table itself here; false keeps its keys case-sensitive.
    const juce::LocalisedStrings en (ZelTranslations::tableText (ZelTranslations::Table::english), false);
    EXPECT_EQ (en.getLanguageName(), "English");
    EXPECT_EQ (en.getCountryCodes(), juce::StringArray ("US"));
    EXPECT_EQ (juce::String (ZelTranslations::tableName (ZelTranslations::Table::japanese)), "ja_JP.txt");
}
} // namespace
