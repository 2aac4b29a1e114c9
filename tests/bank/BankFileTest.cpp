// The bank file's bytes and the default texts of the migration, without the plug-in framework.
#include "processor/BankFile.h"
#include "../effects/ProbeUnit.h"
#include "engine/ParameterTable.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each call uses the same path, bank.bin, so a later call replaces what an earlier one wrote, and
// a File kept from before then names the new content. The stream is closed when the function ends,
// so the caller finds the bytes on disk.
juce::File fileWith (const std::string& bytes)
{
    const juce::File f = zeltest::testHome().getChildFile ("bank.bin");
    // A FileOutputStream on an existing file starts at its end; without the delete, the second
    // case of a loop would be appended to the first.
    f.deleteFile();
    juce::FileOutputStream out (f); // (replaceWithData deletes the file for zero bytes)
    out.write (bytes.data(), bytes.size());
    return f;
}

// Goes through a MemoryBlock and passes the length along, so zero bytes inside or at the end of
// the file stay in the string and can be compared.
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return std::string (static_cast<const char*> (m.getData()), m.getSize());
}
} // namespace

TEST (BankFileBytes, ReadStopsAtTheFirstZeroAndSaysWhatItFound)
{
    using S = bankfile::ReadResult::Status;
    // 200000 open tags that are never closed make a nesting 200000 deep in only 600000 bytes, so
    // depth is the problem here, not size.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // The parser keeps text between elements as a child node. With "stray text" left in, the root
    // would have three children; the expected count of 2 shows that read removes it.
    const std::string bank = "<Programs>\n  <ZELState/>\n  stray text\n  <ZELState/>\n</Programs>";
    struct Case
    {
        const char* what;
        std::string bytes;
        S status;
        // Compared only when the status is ok; the 0 in the other rows is a filler.
        int programs;
    } cases[] = {
        {"empty file", "", S::empty, 0},
        {"zero bytes only", std::string (16, '\0'), S::empty, 0},
        {"garbage", "\xff\xfe\x01<<<>>", S::unreadable, 0},
        {"text and zero", bank + std::string (1, '\0'), S::ok, 2},
        {"no zero", bank, S::ok, 2},
        {"old bytes after the zero", bank + std::string (1, '\0') + "</Programs><junk", S::ok, 2},
        {"another root", "<Favourites><A/><B/><C/></Favourites>", S::ok, 3},
        {"a byte that is not UTF-8 in a name",
         "<Programs><ZELState><Name>Caf\xe9</Name></ZELState></Programs>", S::ok, 1},
        {"a broken UTF-8 sequence at the end", "<Programs><ZELState/>\xf0\x9f", S::unreadable, 0},
        {"nesting deeper than any program", deep, S::unreadable, 0},
        {"a processing instruction before text in an element",
         "<?xml version=\"1.0\"?>\n<Programs><ZELState><?xml version=\"1.0\"?>r", S::unreadable, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = bankfile::read (fileWith (c.bytes));
        EXPECT_EQ (result.status, c.status);
        if (c.status == S::ok)
        {
            // An assertion that stops the test, because the next line dereferences the bank.
            ASSERT_NE (result.bank, nullptr);
            EXPECT_EQ (result.bank->getNumChildElements(), c.programs) << "text nodes are not programs";
        }
    }
    // Nothing creates "none", so this covers the one status the table cannot: a file that is
    // absent, as distinct from one that is empty.
    EXPECT_EQ (bankfile::read (zeltest::testHome().getChildFile ("none")).status, S::missing);
}

TEST (BankFileBytes, WriteGivesTheTextFormAndOneZeroAndReplacesALongerFileWhole)
{
    juce::XmlElement bank ("Programs");
    bank.createNewChildElement ("ZELState")->createNewChildElement ("CurrentProgram");
    // The old content is far longer than the new text. If write only overwrote the beginning, the
    // remaining x characters would show in the exact comparison below.
    const juce::File f = fileWith (std::string (100000, 'x'));
    juce::String error;
    ASSERT_TRUE (bankfile::write (f, bank, error)) << error;

    // The exact form: CRLF line ends, an empty line after the declaration, two spaces of indent
    // per level, a line end after the root, and then the single zero byte added in the comparison.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs>\r\n  <ZELState>\r\n"
        "    <CurrentProgram/>\r\n  </ZELState>\r\n</Programs>\r\n";
    EXPECT_EQ (bytesOf (f), expected + std::string (1, '\0'));

    // A folder in place of the file: the write fails, says so, and leaves it.
    const juce::File folder = zeltest::testHome().getChildFile ("folder.zelpresets");
    folder.createDirectory();
    EXPECT_FALSE (bankfile::write (folder, bank, error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_TRUE (folder.isDirectory());
}

TEST (BankFileBytes, AnUnreadableFileMovesAsideUnderAStampedNameNeverOverAnother)
{
    const juce::File f = fileWith ("garbage");
    const juce::File first = bankfile::keepAsBackup (f);
    ASSERT_NE (first, juce::File());
    EXPECT_FALSE (f.exists());
    // If the prefix is absent, fromFirstOccurrenceOf gives an empty string and the length check
    // fails. The accepted form is eight digits, a hyphen at index 8 and six digits: 8 + 1 + 6 = 15
    // characters.
    const juce::String stamp =
        first.getFileName().fromFirstOccurrenceOf ("bank.bin.unreadable-", false, false);
    EXPECT_TRUE (stamp.length() == 15 && stamp[8] == '-' &&
                 stamp.removeCharacters ("-").containsOnly ("0123456789"))
        << first.getFileName();
    EXPECT_EQ (bytesOf (first), "garbage");

    // Creates bank.bin again at the path f still names. Both backups may fall within the same
    // second, so the stamp alone need not tell them apart, yet the first must keep its content.
    fileWith ("second");
    const juce::File second = bankfile::keepAsBackup (f);
    ASSERT_NE (second, juce::File());
    EXPECT_NE (second, first);
    EXPECT_EQ (bytesOf (first), "garbage");
    EXPECT_EQ (bytesOf (second), "second");
}

TEST (Migration, DefaultTextsFollowTheRowType)
{
    EXPECT_EQ (getParameterDefaultText (37), "1.70");
    EXPECT_EQ (getParameterDefaultText (36), "LPF12");
    EXPECT_EQ (getParameterDefaultText (47), "On");
    EXPECT_EQ (getParameterDefaultText (48), "22");
    EXPECT_EQ (getParameterDefaultText (200), "");

    fxtest::ProbeUnit unit;
    // One text per row of ProbeUnit::table, in row order; a row added there needs its text here,
    // or the loop reads past the array.
    const char* expected[] = {"0.00", "0.00", "On", "4", "Three"};
    for (int i = 0; i < fxtest::ProbeUnit::count; ++i)
        EXPECT_EQ (getFxParameterDefaultText (unit, fxtest::ProbeUnit::table[i], i), expected[i]) << i;
    // -7.9 tells truncation from the alternatives: both rounding and rounding down would give -8.
    ParameterInfo cents{"Fine", "Fine", "", Cents, -50.0f, 50.0f, -7.9f, 1.0f, 0};
    EXPECT_EQ (getFxParameterDefaultText (unit, cents, 0), "-7") << "truncated toward zero";
}

TEST (Migration, AddsOnlyWhatIsMissingAtTheEnd)
{
    juce::XmlElement parameters ("Parameters");
    parameters.createNewChildElement ("Filter1Frequency")->addTextElement ("4.20");
    parameters.createNewChildElement ("Unknown")->addTextElement ("x");
    addMissingParameters (parameters);
    // One of the kNumParameters rows is already present, so kNumParameters - 1 are added to the 2
    // children: kNumParameters + 1 in all, the extra one being "Unknown".
    ASSERT_EQ (parameters.getNumChildElements(), kNumParameters + 1);
    EXPECT_EQ (parameters.getChildElement (0)->getAllSubText(), "4.20");
    EXPECT_EQ (parameters.getChildElement (1)->getTagName(), "Unknown");
    EXPECT_EQ (parameters.getChildElement (2)->getTagName(), "Osc1Sync");
    EXPECT_EQ (parameters.getChildByName ("Dummy199")->getAllSubText(), "0.00");
}
