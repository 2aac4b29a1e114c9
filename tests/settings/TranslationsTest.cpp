/*
 * Checks the Japanese and English translation tables three ways: entry by entry through TRANS, as
 * text in the format that JUCE parses, and against the messages found in the program's own
 * sources. For the last, messageTextsIn looks for message calls, closingParenthesis bounds their
 * arguments and literalsIn turns the quoted pieces into keys as the compiler would join them. The
 * installed table is shared by the whole process, so the tests that install the Japanese one put
 * the English one back at their end.
 */
#include "processor/ZelTranslations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// A string_view need not end in a null character, so the length is passed along. The bytes are
// read as UTF-8, which the Japanese texts need.
juce::String str (std::string_view t)
{
    return juce::String::fromUTF8 (t.data(), static_cast<int> (t.size()));
}

TEST (SettingsTranslations, TheListHoldsDistinctKeysEachWithAJapaneseText)
{
    const auto list = ZelTranslations::entries();
    // Without a lower bound an empty list would pass, since the loop below would check nothing.
    ASSERT_GE (list.size(), 40u);
    std::set<std::string_view> keys;
    for (const auto& e : list)
    {
        // insert().second is false when the key is already in the set, which is how a duplicate
        // shows.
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
    // This key holds a line break and an apostrophe, both of which are escaped in the table text;
    // a mistake in escaping would make the lookup miss and return the English text.
    EXPECT_TRUE (
        TRANS ("Getting ready to play beautiful sounds...\nWe need to run this one-time setup. This might "
               "take a few minutes, please don't close the app.")
            .startsWith (juce::CharPointer_UTF8 ("\xe7\xb4\xa0\xe6\x99\xb4")));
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
    // A text without an entry comes back unchanged.
    EXPECT_EQ (TRANS ("Update Available"), "Update Available");
    EXPECT_EQ (TRANS ("yes"), "yes") << "keys are compared case-sensitively";

    ZelTranslations::install (ZelTranslations::Table::english);
    // In the English table each key stands for itself, so no Japanese text may remain after the
    // switch.
    for (const auto& e : ZelTranslations::entries())
        EXPECT_EQ (TRANS (str (e.text)), str (e.text));
}

TEST (SettingsTranslations, TablesAreInTheFrameworkTextFormat)
{
    const auto& ja = ZelTranslations::tableText (ZelTranslations::Table::japanese);
    juce::StringArray lines;
    lines.addLines (ja);
    lines.removeEmptyStrings();
    // Two header lines plus one line per entry. This holds only while line breaks inside the texts
    // are written as \n; a real one would split an entry and raise the count.
    ASSERT_EQ (lines.size(), (int)ZelTranslations::entries().size() + 2);
    EXPECT_EQ (lines[0], "language: Japanese");
    EXPECT_EQ (lines[1], "countries: JP");
    EXPECT_EQ (lines[2], juce::CharPointer_UTF8 ("\"Yes\" = \"\xe3\x81\xaf\xe3\x81\x84\""));
    EXPECT_TRUE (ja.contains ("please don\\'t close")) << "apostrophes are escaped";
    EXPECT_TRUE (ja.contains ("\"\\nThis patch matches the following existing patch:\\n\" = \"\\n"));

    // Parsed by JUCE's own reader, to show that the header lines are understood; false keeps the
    // keys case-sensitive.
    const juce::LocalisedStrings en (ZelTranslations::tableText (ZelTranslations::Table::english), false);
    EXPECT_EQ (en.getLanguageName(), "English");
    EXPECT_EQ (en.getCountryCodes(), juce::StringArray ("US"));
    EXPECT_EQ (juce::String (ZelTranslations::tableName (ZelTranslations::Table::japanese)), "ja_JP.txt");
}

//==================================================================================================
// Every message that the sources put up (the texts given to the calls that show or queue a message)
// and that goes through the translation has a Japanese entry, which keeps its placeholders: a
// message added without one shows in English in the Japanese user interface.

/** The C++ string literals of text (adjacent ones joined), unescaped. */
std::vector<std::string> literalsIn (std::string_view text)
{
    // Literals gather in current until a comma or closing parenthesis ends the argument: "a" "b",
    // "c") gives "ab" and "c". Anything outside quotes is ignored.
    std::vector<std::string> found;
    std::string current;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"')
        {
            // Stops on the closing quote, which the outer loop's own ++i then steps over.
            for (++i; i < text.size() && text[i] != '"'; ++i)
            {
                // A backslash that is the very last character has nothing to escape and is kept as
                // it is.
                if (text[i] != '\\' || i + 1 >= text.size())
                {
                    current += text[i];
                    continue;
                }
                const char e = text[++i];
                // Only \n becomes another character; for other escapes the character after the
                // backslash is taken, which is right for \" and \\.
                current += e == 'n' ? '\n' : e;
            }
            // Kept apart from current, so that an empty literal still counts as found.
            any = true;
        }
        else if (c == ')' || c == ',')
        {
            if (any)
                found.push_back (current);
            current.clear();
            any = false;
        }
    }
    // Text that ends without a comma or parenthesis still yields its last literal.
    if (any)
        found.push_back (current);
    return found;
}

/** The end of the parenthesised argument list that opens at text[open] (string literals skipped). */
size_t closingParenthesis (std::string_view text, size_t open)
{
    // Counts nested parentheses and returns where the count falls back to zero. For ("a)b") that
    // is index 6, as the parenthesis in the quotes is not counted. Without a match the result is
    // the length of the text.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        // Moves to the closing quote; after a backslash one more character is skipped, so that \"
        // does not end the literal early.
        if (text[i] == '"')
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\' ? 1 : 0;
        else if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return text.size();
}

/** The translated texts of every message call in the file: the literals inside TRANS (...) or
    translate (...) among the arguments of a call that shows or queues a message. */
std::vector<std::string> messageTextsIn (const std::string& source)
{
    // Some names begin with another one, such as "report" and "reportBankProblem". The test for an
    // opening parenthesis after the name keeps the shorter from matching the longer, so such a
    // call is not read twice.
    static const char* const calls[] = {"usermessages::post", "reportBankProblem", "report",
                                        "fail", "notifyPatchDownloadFailed", "notifyPatchDeleteFailed",
                                        "showAlertOk", "showAlertYesNo", "showAlertYesNoCancel",
                                        "postAlert", "showMessageAsync"};
    std::vector<std::string> texts;
    for (const char* call : calls)
    {
        const std::string name (call);
        for (size_t at = source.find (name); at != std::string::npos; at = source.find (name, at + 1))
        {
            // Rejects a name that is only the tail of a longer identifier. The cast matters
            // because isalnum is undefined for negative values, which bytes of UTF-8 text can be
            // where char is signed.
            const bool wordStart =
                at == 0 || !(std::isalnum ((unsigned char)source[at - 1]) || source[at - 1] == '_');
            size_t open = at + name.size();
            while (open < source.size() && source[open] == ' ')
                ++open;
            if (!wordStart || open >= source.size() || source[open] != '(')
                continue;
            // A view into source, from the opening parenthesis up to but without the closing one;
            // the texts returned are copies and do not depend on it.
            const std::string_view arguments (source.data() + open, closingParenthesis (source, open) - open);
            for (const char* marker : {"TRANS (", "translate ("})
                for (size_t m = arguments.find (marker); m != std::string_view::npos;
                     m = arguments.find (marker, m + 1))
                {
                    // The marker ends in its parenthesis, so its length less one leads there:
                    // "TRANS (" has 7 characters and the parenthesis is at m + 6.
                    const size_t start = m + std::strlen (marker) - 1;
                    const auto inner = arguments.substr (start, closingParenthesis (arguments, start) - start + 1);
                    // The opening parenthesis is dropped and the closing one kept, as it is what
                    // makes literalsIn store the last literal.
                    for (auto& literal : literalsIn (inner.substr (1)))
                        texts.push_back (std::move (literal));
                }
        }
    }
    return texts;
}

TEST (SettingsTranslations, EveryMessageOfOursHasAJapaneseEntryThatKeepsItsPlaceholders)
{
    std::set<std::string> keys;
    for (const auto& e : ZelTranslations::entries())
        keys.insert (std::string (e.text));

    ZelTranslations::install (ZelTranslations::Table::japanese);
    size_t checked = 0;
    for (const char* folder : {"app", "processor", "ui", "nxjuce/widgets", "platform"})
        for (const auto& file : juce::File (ZEL_SOURCE_DIR).getChildFile (folder).findChildFiles (
                 juce::File::findFiles, true, "*.cpp"))
            for (const auto& text : messageTextsIn (file.loadFileAsString().toStdString()))
            {
                ++checked;
                const auto where = file.getFileName() + ": " + juce::String::fromUTF8 (text.c_str());
                // A missing entry is recorded and the loop goes on, so one run lists them all.
                if (keys.count (text) == 0)
                {
                    ADD_FAILURE() << "no Japanese entry for " << where;
                    continue;
                }
                const auto english = juce::String::fromUTF8 (text.c_str());
                const auto shown = TRANS (english);
                EXPECT_NE (shown, english) << where;
                // Compares presence only: a placeholder must be in both texts or in neither, while
                // its position may differ between the languages.
                for (const char* placeholder : {"%1", "%2", "%3"})
                    EXPECT_EQ (english.contains (placeholder), shown.contains (placeholder)) << where;
            }
    // Guards the scan itself: if the call names or their spacing changed and nothing matched, the
    // loops above would pass without a check.
    EXPECT_GT (checked, 40u) << "the message calls were found";

    // Texts that are no message call's argument: the loading overlay's and the mobile write
    // prompt's (spelt right, so that its entry applies).
    for (const char* text : {"Loading sounds...", "Select a program to overwrite and press OK."})
    {
        EXPECT_EQ (keys.count (text), 1u) << text;
        EXPECT_NE (TRANS (text), juce::String (text)) << text;
    }
    const auto writePrompt = juce::File (ZEL_SOURCE_DIR).getChildFile ("ui/IphoneProgramListForWrite.cpp").loadFileAsString();
    // The quotes are part of the search, so the source must hold exactly this literal and not a
    // longer one around it.
    EXPECT_TRUE (writePrompt.contains ("\"Select a program to overwrite and press OK.\""));
    ZelTranslations::install (ZelTranslations::Table::english);
}
} // namespace
