// The bank file damaged in every way the table of tests/support/DamagedFiles.h knows, and the bank
// saves that fail: the processor starts, the damaged bytes survive under a name of their own, and
// the user is told (through the queue the first editor shows) where they went.
#include "BankTestUtil.h"

#include "processor/PatchDigest.h"
#include "processor/UserMessages.h"
#include "processor/ZelAudioProcessor.h"
#include "support/DamagedFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace banktest;

namespace
{
juce::StringArray takeMessages()
{
    juce::StringArray lines;
    for (const auto& m : usermessages::takeAll())
        lines.add (m.title + ": " + m.text);
    return lines;
}

juce::StringArray startingWith (const juce::StringArray& lines, const juce::String& title)
{
    juce::StringArray found;
    for (const auto& line : lines)
        if (line.startsWith (title + ": "))
            found.add (line);
    return found;
}

/** Two factory programs, the first one named "Someone", as a bank file's bytes. */
std::string goodBankBytes()
{
    auto first = factoryProgram (0);
    auto* name =
        first->getChildByName ("CurrentProgram")->getChildByName ("ZELProgram")->getChildByName ("Name");
    name->deleteAllTextElements();
    name->addTextElement ("Someone");
    auto second = factoryProgram (1);
    return bankFileBytes (*makeBank ({first.get(), second.get()}));
}

void removeEverythingBesideTheBank()
{
    const auto folder = bankFile().getParentDirectory();
    if (folder.isDirectory())
        for (const auto& f :
             folder.findChildFiles (juce::File::findFilesAndDirectories, false, "Default.zelpresets*"))
            f.deleteRecursively();
    folder.getSiblingFile ("linked-elsewhere").deleteRecursively();
}
} // namespace

TEST (BankDamage, EveryDamageStartsTheProcessorKeepsTheBytesAndIsTold)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    // Holds the wave tables for the whole table: one case takes the folder they are read from.
    ZelAudioProcessor keeper;
    ASSERT_TRUE (zeltest::runUntil ([&] { return !keeper.isLoading(); }, 120000));
    const std::string good = goodBankBytes();

    zeltest::forEachDamage (
        [&] (const zeltest::DamageCase& c)
        {
            removeEverythingBesideTheBank();
            if (!bankFile().getParentDirectory().isDirectory())
            {
                bankFile().getParentDirectory().deleteFile();
                ASSERT_TRUE (zeltest::linkSharedWaveCache());
            }
            const auto planted = zeltest::plantDamage (bankFile(), c.damage, good, "Programs");
            if (zeltest::skipped (c, planted))
                return;
            takeMessages();

            auto p = std::make_unique<ZelAudioProcessor>();
            const auto told = takeMessages();
            const auto kept = zeltest::keptAside (planted);

            switch (c.damage)
            {
            case zeltest::Damage::fifo:
            case zeltest::Damage::linkToDevice:
                EXPECT_EQ (p->getNumPrograms(), 128) << "the factory programs, in memory";
                EXPECT_TRUE (zeltest::leftAloneAndTold (planted, startingWith (told, "Damaged bank file"),
                                                        "Damaged bank file"));
                EXPECT_FALSE (p->saveUserBank()) << "no save through it";
                p = nullptr;
                EXPECT_TRUE (zeltest::nodeAsPlanted (planted)) << "still there after the processor went";
                zeltest::removeNode (planted);
                return;
            case zeltest::Damage::empty:
                // Nothing to keep: a new bank of factory programs, as for a missing file.
                EXPECT_EQ (p->getNumPrograms(), 128);
                EXPECT_TRUE (kept.isEmpty());
                EXPECT_TRUE (startingWith (told, "Damaged bank file").isEmpty())
                    << told.joinIntoString ("\n");
                return;
            case zeltest::Damage::unreachable:
            {
                EXPECT_EQ (p->getNumPrograms(), 128) << "the factory programs, in memory";
                EXPECT_TRUE (kept.isEmpty());
                EXPECT_EQ (zeltest::keptBytes (planted.blocker), planted.bytes) << "what is in the way stays";
                const auto notSaved = startingWith (told, "Bank not saved");
                ASSERT_EQ (notSaved.size(), 1) << told.joinIntoString ("\n");
                EXPECT_TRUE (notSaved[0].contains (bankFile().getFullPathName())) << notSaved[0];
                p = nullptr;
                planted.blocker.deleteFile();
                return;
            }
            case zeltest::Damage::invalidUtf8:
            {
                // The bank loads, with a replacement character for what is not UTF-8.
                ASSERT_EQ (p->getNumPrograms(), 2);
                EXPECT_EQ (p->getProgramName (0),
                           juce::String::fromUTF8 ("Some\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"));
                EXPECT_TRUE (kept.isEmpty()) << "nothing is copied until the file is rewritten";
                EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
                // The first save keeps a copy of the original bytes first; later saves make no more.
                ASSERT_TRUE (p->saveUserBank());
                ASSERT_TRUE (p->saveUserBank());
                const auto copies = zeltest::keptAside (planted);
                ASSERT_EQ (copies.size(), 1);
                EXPECT_TRUE (copies[0].getFileName().contains (".not-utf8-")) << copies[0].getFileName();
                EXPECT_TRUE (zeltest::keptBytes (copies[0]) == planted.bytes);
                const auto saved = takeMessages();
                ASSERT_EQ (saved.size(), 1) << saved.joinIntoString ("\n");
                EXPECT_TRUE (saved[0].startsWith ("Bank file: ")) << saved[0];
                EXPECT_TRUE (saved[0].contains (copies[0].getFullPathName())) << saved[0];
                return;
            }
            default:
                break;
            }

            EXPECT_EQ (p->getNumPrograms(), 128) << "a new bank of factory programs";
            ASSERT_TRUE (zeltest::keptAsideOnceAndTold (kept, planted, startingWith (told, "Damaged bank file"),
                                                        "Damaged bank file"));

            // The new bank is where the old one was; through a link, the link stays and leads to it.
            const std::string now = readBytes (bankFile());
            EXPECT_EQ (std::count (now.begin(), now.end(), '\0'), 1);
            EXPECT_NE (now.find ("<Programs>"), std::string::npos);
            if (c.damage == zeltest::Damage::symlinkToDamage)
            {
                EXPECT_TRUE (bankFile().isSymbolicLink());
                EXPECT_EQ (readBytes (planted.damagedFile), now);
            }
        });
    removeEverythingBesideTheBank();
}

TEST (BankDamage, AFailedSaveIsToldWhileAnEditorIsAway)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    removeEverythingBesideTheBank();
    auto p = std::make_unique<ZelAudioProcessor>();
    takeMessages();
    // A folder where the bank file is: no write can replace it.
    ASSERT_TRUE (bankFile().deleteFile());
    ASSERT_TRUE (bankFile().createDirectory());
    EXPECT_FALSE (p->saveUserBank());
    const auto told = takeMessages();
    ASSERT_EQ (told.size(), 1) << told.joinIntoString ("\n");
    EXPECT_TRUE (told[0].startsWith ("Bank not saved: ")) << told[0];
    EXPECT_TRUE (told[0].contains (bankFile().getFullPathName())) << told[0];
    EXPECT_TRUE (bankFile().isDirectory());
    bankFile().deleteRecursively();
}

TEST (BankDamage, APresetsFileLoadsItsProgramsAndSkipsOtherElements)
{
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    removeEverythingBesideTheBank();
    ZelAudioProcessor p;
    auto a = factoryProgram (7), b = factoryProgram (8);
    juce::XmlElement foreign ("Programs");
    foreign.addChildElement (new juce::XmlElement (*a));
    foreign.createNewChildElement ("ThemeOfAnotherVersion")->setAttribute ("colour", "teal");
    foreign.addChildElement (new juce::XmlElement (*b));
    foreign.addTextElement ("stray text");
    ASSERT_TRUE (p.replaceUserBank (foreign));
    ASSERT_EQ (p.getNumPrograms(), 2);
    EXPECT_EQ (p.getProgramName (0), getProgramElementText (*a, "Name"));
    EXPECT_EQ (p.getProgramName (1), getProgramElementText (*b, "Name"));

    // Only a file without any program is refused; the bank stays as it was.
    juce::XmlElement none ("Programs");
    none.createNewChildElement ("ThemeOfAnotherVersion");
    EXPECT_FALSE (p.replaceUserBank (none));
    EXPECT_EQ (p.getNumPrograms(), 2);
}
