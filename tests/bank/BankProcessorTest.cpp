// The processor's bank file, user presets and program files, each case in a fresh test home.
#include "BankTestUtil.h"

#include "effects/NxfxCore.h"
#include "engine/ParameterTable.h"
#include "engine/ZelCore.h"
#include "platform/SafeXml.h"
#include "platform/UserFolders.h"
#include "processor/PatchDigest.h"
#include "processor/ZelAudioProcessor.h"
#include "support/BoundedRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace banktest;

namespace
{
/** A processor after its start-up: the user presets scanned and the bank read or made (the
    constructor's own calls; repeating them changes nothing). */
std::unique_ptr<ZelAudioProcessor> makeProcessor()
{
    // EXPECT rather than ASSERT because the function returns a value, and an ASSERT in GoogleTest
    // can only leave a void function. A failed link is recorded and the start-up still goes on.
    EXPECT_TRUE (zeltest::linkSharedWaveCache());
    auto p = std::make_unique<ZelAudioProcessor>();
    p->scanUserPresets();
    p->loadUserBank (false);
    return p;
}

// A bank file ends in one zero byte. A count of 1 together with a last byte of zero proves that no
// zero stands inside the text, where a reader would stop early.
int countZeroBytes (const std::string& bytes)
{
    return (int)std::count (bytes.begin(), bytes.end(), '\0');
}

// A missing row gives a marker text instead of a null pointer, so a comparison fails with a
// readable message, and a missing row can be told from an empty one.
juce::String synthText (juce::XmlElement& program, const char* id)
{
    auto* e = synthParameters (program)->getChildByName (id);
    return e != nullptr ? e->getAllSubText() : juce::String ("(missing)");
}
} // namespace

TEST (BankFile, FirstStartWritesTheFactoryBankAndReadingItBackWritesNothing)
{
    // The rest of the case depends on this: with a bank file already there, the start would read
    // it instead of writing a new one.
    ASSERT_FALSE (bankFile().exists());
    auto p = makeProcessor();

    const std::string bytes = readBytes (bankFile());
    ASSERT_FALSE (bytes.empty());
    EXPECT_EQ (bytes.back(), '\0');
    EXPECT_EQ (countZeroBytes (bytes), 1);
    // rfind with position 0 can only match at the very start, so this is a prefix test that does
    // not search the whole file. The result is 0 on a match and npos otherwise.
    EXPECT_EQ (bytes.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs>\r\n", 0), 0u);

    // The last byte is the zero terminator and not part of the XML, so it is left out of the
    // length. The ASSERT on an empty file above keeps size() - 1 from wrapping.
    auto onDisk = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int)bytes.size() - 1));
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getNumChildElements(), 128);
    auto factory = factoryBank();
    ASSERT_NE (factory, nullptr);
    // With false the order of attributes counts as well, so the file has to match the factory bank
    // in structure, text and attribute order.
    EXPECT_TRUE (onDisk->isEquivalentTo (factory.get(), false));
    EXPECT_EQ (p->getNumPrograms(), 128);
    EXPECT_EQ (p->getProgramName (0), getProgramElementText (*factory->getChildElement (0), "Name"));

    // The factory programs are complete: a forced reload migrates nothing and so writes nothing.
    ageFile (bankFile());
    // Taken after the file was aged: a rewrite would stamp the present time, so it would show here
    // even if it produced the same bytes.
    const auto before = bankFile().getLastModificationTime();
    // True reads the file even though it is no newer than what the processor already holds; with
    // false this call could pass without reading anything.
    p->loadUserBank (true);
    EXPECT_EQ (bankFile().getLastModificationTime(), before);
    EXPECT_EQ (readBytes (bankFile()), bytes);
}

TEST (BankFile, StartUpListsThePresetsAndPlaysTheFirstBankProgram)
{
    auto a = factoryProgram (3), b = factoryProgram (40), preset = factoryProgram (9);
    ASSERT_TRUE (a && b && preset);
    ASSERT_TRUE (
        getUserSoundsFolder().getChildFile ("mine.xml").replaceWithText (programElementToText (*preset)));
    // Two programs instead of 128, so the counts below tell this file apart from a factory bank
    // made in its place.
    const std::string bytes = bankFileBytes (*makeBank ({a.get(), b.get()}));
    writeBytes (bankFile(), bytes);
    ageFile (bankFile());
    const auto written = bankFile().getLastModificationTime();

    // The constructor alone: no further call.
    ASSERT_TRUE (zeltest::linkSharedWaveCache());
    ZelAudioProcessor p;
    EXPECT_EQ (p.getNumUserPresets(), 1);
    ASSERT_EQ (p.getNumPrograms(), 2);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getCurrentProgramName(), getProgramElementText (*a, "Name"));
    EXPECT_EQ (computePatchMd5 (*p.createCurrentProgramXml()), computePatchMd5 (*a))
        << "the engine and the effect units play the first program";
    // The host parameters show the program: the engine's rows, then each unit's in chain order.
    std::vector<float> played;
    // The expected host order is built by hand: first the engine's kNumParameters values, then
    // those of unit 0, unit 1 and so on. A host index is therefore a position in this list.
    for (int i = 0; i < kNumParameters; ++i)
        played.push_back (p.getEngine().getParameter (i));
    // getFxUnit gives null past the last unit, which ends the loop without a fixed number of
    // units.
    for (int u = 0; p.getFxUnit (u) != nullptr; ++u)
        for (int j = 0; j < p.getFxUnit (u)->getNumParameters(); ++j)
            played.push_back (p.getFxUnit (u)->getParameter (j));
    // Has to be an ASSERT: the loop below indexes the list up to getParameterCount(), so a shorter
    // list would be read past its end.
    ASSERT_EQ ((int)played.size(), p.getParameterCount());
    for (int i = 0; i < p.getParameterCount(); ++i)
        EXPECT_FLOAT_EQ (p.getParameterValue (i), played[(size_t)i]) << "host index " << i;
    // Loading the first program at start must not count as an edit by the user.
    EXPECT_FALSE (p.isModified());
    EXPECT_EQ (readBytes (bankFile()), bytes) << "a complete bank is not written";
    EXPECT_EQ (bankFile().getLastModificationTime(), written);
}

TEST (BankFile, ReadersStopAtTheFirstZeroByteAndAcceptAnyRoot)
{
    auto a = factoryProgram (3), b = factoryProgram (40);
    ASSERT_TRUE (a && b);
    const std::string programs = bankFileBytes (*makeBank ({a.get(), b.get()}));
    // The same two programs in swapped order. Program 40 comes first here, so its name shows that
    // this file was read and not one left from an earlier case.
    const std::string otherRoot = bankFileBytes (*makeBank ({b.get(), a.get()}, "MyFavourites"));

    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String firstName;
    } cases[] = {
        {"bytes after the zero", programs + "<Programs><ZELState/></Programs>\x01\x02garbage",
         getProgramElementText (*a, "Name")},
        {"no zero byte at all", programs.substr (0, programs.size() - 1), getProgramElementText (*a, "Name")},
        {"another root element", otherRoot, getProgramElementText (*b, "Name")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case overwrites the file of the one before, and a new processor then reads it from
        // scratch.
        writeBytes (bankFile(), c.bytes);
        ageFile (bankFile());
        const auto written = bankFile().getLastModificationTime();
        auto p = makeProcessor();
        EXPECT_EQ (p->getNumPrograms(), 2);
        EXPECT_EQ (p->getProgramName (0), c.firstName);
        // Complete programs need no migration: the file is used as it is.
        EXPECT_EQ (readBytes (bankFile()), c.bytes);
        EXPECT_EQ (bankFile().getLastModificationTime(), written);
    }
}

TEST (BankFile, MigrationCompletesOldProgramsAndWritesOnlyWhenTheSoundChanged)
{
    auto noFx = factoryProgram (0);
    noFx->getChildByName ("CurrentProgram")
        ->removeChildElement (noFx->getChildByName ("CurrentProgram")->getChildByName ("FXProgram"), true);
    // The digest is taken without the effect part and then stored in the program, so the program
    // is consistent in its old form. After the migration the stored digest must differ from this
    // one.
    const juce::String noFxDigest = computePatchMd5 (*noFx);
    updatePatchMd5 (*noFx);

    auto dummiesMissing = factoryProgram (1);
    auto* params = synthParameters (*dummiesMissing);
    // Runs backwards because a removal moves the later children down by one; a forward loop would
    // skip the element after each one removed.
    for (int i = params->getNumChildElements(); --i >= 0;)
        if (params->getChildElement (i)->getTagName().contains ("Dummy"))
            params->removeChildElement (params->getChildElement (i), true);

    auto wrongName = factoryProgram (2);
    // Slot 2 belongs to ZEL Delay1. Here it claims to be a reverb and holds one reverb parameter,
    // so both the name and the delay's own rows have to be put right.
    auto* fx2 = fxElement (*wrongName, 2);
    fx2->deleteAllChildElements();
    fx2->createNewChildElement ("FxName")->addTextElement ("ZEL Reverb");
    fx2->createNewChildElement ("Parameters")->createNewChildElement ("Size")->addTextElement ("8.00");

    {
        SCOPED_TRACE ("only Dummy rows missing");
        // The digest does not change when only Dummy rows are missing, so there is no reason to
        // save: bytes and file time must both stay.
        const std::string bytes = bankFileBytes (*makeBank ({dummiesMissing.get()}));
        writeBytes (bankFile(), bytes);
        ageFile (bankFile());
        const auto written = bankFile().getLastModificationTime();
        auto p = makeProcessor();
        EXPECT_EQ (readBytes (bankFile()), bytes);
        EXPECT_EQ (bankFile().getLastModificationTime(), written);
        // The bank in memory is not completed with Dummy rows either, so a later save would not
        // bring them in.
        EXPECT_EQ (synthParameters (*p->getUserBank().getChildElement (0))->getChildByName ("Dummy152"),
                   nullptr);
    }
    {
        SCOPED_TRACE ("no effect part and a wrong effect name");
        writeBytes (bankFile(), bankFileBytes (*makeBank ({noFx.get(), wrongName.get()})));
        ageFile (bankFile());
        auto p = makeProcessor();

        const std::string bytes = readBytes (bankFile());
        auto onDisk = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int)bytes.size() - 1));
        ASSERT_NE (onDisk, nullptr);
        // Compares the file with the bank in memory: a migration that was done but not saved would
        // leave the two different.
        EXPECT_TRUE (onDisk->isEquivalentTo (&p->getUserBank(), false)) << "the migrated bank was saved";

        auto& first = *onDisk->getChildElement (0);
        const char* names[] = {"ZEL Phaser", "ZEL Chorus", "ZEL Delay1", "ZEL Delay2", "ZEL Reverb"};
        // Parameter rows in chain order, matching the names above: 6 + 4 + 6 + 6 + 5 makes 27 rows
        // that the migration has to create, since the program came without any effect part.
        const int counts[] = {6, 4, 6, 6, 5};
        for (int slot = 0; slot < 5; ++slot)
        {
            auto* fx = fxElement (first, slot);
            ASSERT_NE (fx, nullptr) << slot;
            EXPECT_EQ (getChildElementText (*fx, "FxName"), names[slot]);
            EXPECT_EQ (fx->getChildByName ("Parameters")->getNumChildElements(), counts[slot]);
            EXPECT_EQ (getChildElementText (*fx->getChildByName ("Parameters"), "Bypass"), "Off");
        }
        EXPECT_EQ (getChildElementText (*fxElement (first, 4)->getChildByName ("Parameters"), "WetDry"),
                   "10.00");
        // The two checks belong together. The first shows that the stored digest was replaced, the
        // second that the new value fits the completed program and is not just different.
        EXPECT_NE (getPatchMd5 (first), noFxDigest);
        EXPECT_EQ (getPatchMd5 (first), computePatchMd5 (first));

        auto& second = *onDisk->getChildElement (1);
        auto* delay = fxElement (second, 2);
        EXPECT_EQ (getChildElementText (*delay, "FxName"), "ZEL Delay1");
        auto* delayParams = delay->getChildByName ("Parameters");
        EXPECT_EQ (getChildElementText (*delayParams, "Size"), "8.00") << "the stale reverb tag stays";
        // Time and Highpass were not in the planted element, so these values can only come from
        // the migration. Size above shows that it adds rows without clearing what was there.
        EXPECT_EQ (getChildElementText (*delayParams, "Time"), "0.25");
        EXPECT_EQ (getChildElementText (*delayParams, "Highpass"), "10.00");
        EXPECT_EQ (getPatchMd5 (second), computePatchMd5 (second));
    }
}

TEST (BankFile, AFailedSaveKeepsTheOldFileByteForByteAndIsReported)
{
    auto p = makeProcessor();
    ASSERT_TRUE (zeltest::runUntil ([&] { return !p->isLoading(); }, 60000)); // no cache write meanwhile
    const std::string before = readBytes (bankFile());
    // The limit below only bites if the bank is much larger than 4096 bytes; a smaller bank would
    // be saved in full and the case would test nothing.
    ASSERT_GT (before.size(), 100000u);

    p->changeProgramName (0, "Renamed Before A Full Disk");
    // A file size limit makes every write past 4 KB fail, as a full disk would.
    rlimit old{};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, the write
    // returns an error instead, which is what the save has to handle.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    zeltest::LogCapture log;
    // The result is stored and checked later. The limit holds for the whole process, so it is
    // lifted before any check that could leave the test early or write output of its own.
    const bool saved = p->saveUserBank();
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("could not be saved"))
        << log.lines.joinIntoString ("\n");
    EXPECT_EQ (readBytes (bankFile()), before);
    const auto leftovers =
        bankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*tmp*");
    EXPECT_TRUE (leftovers.isEmpty()) << "no temporary file is left behind";

    // With the limit gone the same processor saves normally, and the rename is still in memory: a
    // failed save loses nothing and can be tried again.
    EXPECT_TRUE (p->saveUserBank());
    EXPECT_NE (readBytes (bankFile()).find ("Renamed Before A Full Disk"), std::string::npos);
}

TEST (BankFile, BadFilesNeverCrashAndWhatCannotBeReadIsKept)
{
    std::string garbage (50 * 1024 * 1024, '\0');
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (7);
    // nextInt (255) gives 0 to 254, so each byte ends up between 1 and 255. A zero would end the
    // text for the reader, and most of the 50 MB would never be looked at.
    for (auto& c : garbage)
        c = (char)(random.nextInt (255) + 1);
    // Each "<a>" opens an element, and the "/>" after it is plain text, not a closing tag. A count
    // that takes "/>" for an end stays at depth one, while a parser goes 300000 levels deep.
    std::string hiddenNesting = "<Programs>";
    for (int i = 0; i < 300000; ++i)
        hiddenNesting += "<a>/>";
    struct Case
    {
        const char* what;
        std::string bytes;
        // False for the first two cases: 64 zero bytes have no text before the first zero, so they
        // amount to an empty file and there is nothing to keep.
        bool keptAsBackup;
    } cases[] = {
        {"empty file", "", false},
        {"zero bytes only", std::string (64, '\0'), false},
        {"binary garbage", "\x89PNG\r\n\x1a\n\x01\x02\xff\xfe<<<", true},
        {"truncated XML", bankFileBytes (*factoryBank()).substr (0, 5000), true},
        {"a 50 MB file of noise", garbage, true},
        // These would overflow the stack, or stall the start for minutes, in the XML parser.
        {"nesting hidden from a count of tags", hiddenNesting, true},
        {"a megabyte of '&'", "<Programs><ZELState>" + std::string (1000000, '&'), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The pattern covers the bank and the backups made from it. Without this, backups of
        // earlier cases would be counted in the check for exactly one.
        for (const auto& f :
             bankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Default*"))
            f.deleteFile();
        writeBytes (bankFile(), c.bytes);
        auto p = makeProcessor();
        EXPECT_EQ (p->getNumPrograms(), 128) << "a new bank of factory programs";
        EXPECT_EQ (countZeroBytes (readBytes (bankFile())), 1);

        const auto backups = bankFile().getParentDirectory().findChildFiles (
            juce::File::findFiles, false, "Default.zelpresets.unreadable-*");
        // An ASSERT because backups[0] is read next. The unkept cases are checked too: they must
        // leave no backup at all.
        ASSERT_EQ (backups.size(), c.keptAsBackup ? 1 : 0);
        if (c.keptAsBackup)
        {
            // EXPECT_TRUE on the comparison instead of EXPECT_EQ, which would try to print both
            // strings on a failure, up to 50 MB each.
            EXPECT_TRUE (readBytes (backups[0]) == c.bytes) << "the unreadable file is kept unchanged";
        }
    }
}

TEST (BankFile, ProgramsWithOddParametersAndThousandsOfProgramsLoad)
{
    auto odd = factoryProgram (5);
    auto* params = synthParameters (*odd);
    params->getChildByName ("Osc1SawLevel")->deleteAllChildElements();
    params->getChildByName ("Osc1SawLevel")->addTextElement ("nan");
    params->getChildByName ("Filter1Frequency")->deleteAllChildElements();
    params->getChildByName ("Filter1Frequency")->addTextElement ("inf");
    // An element with a name the parameter table does not know; it has to be ignored by the engine
    // but survive in the bank.
    params->createNewChildElement ("NotAParameter")->addTextElement ("3");
    params->removeChildElement (params->getChildByName ("Osc2Tune"), true);
    auto* speed = fxElement (*odd, 0)->getChildByName ("Parameters")->getChildByName ("Speed");
    speed->deleteAllChildElements();
    speed->addTextElement ("-nan");

    auto bank = std::make_unique<juce::XmlElement> ("Programs");
    bank->addChildElement (new juce::XmlElement (*odd));
    auto plain = factoryProgram (6);
    // With the odd program in front this makes 3001 programs, far beyond the 128 of a factory
    // bank, so a fixed upper limit would show in the count.
    for (int i = 0; i < 3000; ++i)
        bank->addChildElement (new juce::XmlElement (*plain));
    writeBytes (bankFile(), bankFileBytes (*bank));

    auto p = makeProcessor();
    ASSERT_EQ (p->getNumPrograms(), 3001);
    // Puts the odd program into the engine and the effect units, which is where its texts "nan",
    // "inf" and "-nan" have to become usable numbers.
    p->setCurrentProgram (0);
    auto& engine = p->getEngine();
    EXPECT_EQ (engine.getParameter (3), getParameterDefault (3)) << "a non-finite value gives the default";
    // Only finiteness is asked for here and in the next check, because a NaN or infinity would
    // spread through the audio computation.
    EXPECT_TRUE (std::isfinite (engine.getParameter (37)));
    EXPECT_TRUE (std::isfinite (p->getFxUnit (0)->getParameter (2)));
    EXPECT_EQ (synthText (*p->getUserBank().getChildElement (0), "Osc2Tune"), "5.00")
        << "the missing row was added";
    EXPECT_EQ (synthText (*p->getUserBank().getChildElement (0), "NotAParameter"), "3")
        << "extra elements stay";
}

TEST (BankFile, AnotherProcessorPicksUpANewerBank)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    // Sets the file time back, so that A's save below is clearly newer than the time B remembers.
    // Two writes close together might otherwise carry times too near to tell apart.
    ageFile (bankFile());
    b->loadUserBank (true); // B's view of the file time is now the aged one

    a->changeProgramName (3, "Written By A");
    ASSERT_TRUE (a->saveUserBank());
    b->changeProgramName (5, "Unsaved In B");
    // False means reading only when the file is newer. A has just saved, so B reads the file,
    // including the programs it had changed itself.
    b->loadUserBank (false);
    EXPECT_EQ (b->getProgramName (3), "Written By A");
    EXPECT_NE (b->getProgramName (5), "Unsaved In B") << "a reload replaces B's unsaved rename";

    // Nothing newer: B keeps what it holds.
    b->changeProgramName (6, "Kept In B");
    b->loadUserBank (false);
    EXPECT_EQ (b->getProgramName (6), "Kept In B");
}

TEST (UserPresets, ScanFindsProgramsInSubfoldersOnlyAndSurvivesALinkLoop)
{
    const juce::File sounds = getUserSoundsFolder();
    ASSERT_TRUE (sounds.isDirectory());
    auto preset = factoryProgram (9);
    preset->getChildByName ("CurrentProgram")
        ->getChildByName ("ZELProgram")
        ->getChildByName ("Name")
        ->deleteAllChildElements();
    preset->getChildByName ("CurrentProgram")
        ->getChildByName ("ZELProgram")
        ->getChildByName ("Name")
        ->addTextElement ("Deep Preset");
    const juce::File deep = sounds.getChildFile ("Mine").getChildFile ("Older");
    ASSERT_TRUE (deep.createDirectory());
    ASSERT_TRUE (deep.getChildFile ("deep.xml").replaceWithText (programElementToText (*preset)));
    // From here on come files that must not be listed: another root element, a root without a
    // program, XML cut off in the middle, and a valid program whose name does not end in .xml.
    ASSERT_TRUE (
        sounds.getChildFile ("other-root.xml").replaceWithText ("<Settings><Volume>3</Volume></Settings>"));
    ASSERT_TRUE (
        sounds.getChildFile ("no-program.xml").replaceWithText ("<ZELState><CurrentProgram/></ZELState>"));
    ASSERT_TRUE (sounds.getChildFile ("broken.xml").replaceWithText ("<ZELState><Curr"));
    ASSERT_TRUE (sounds.getChildFile ("preset.zelprog").replaceWithText (programElementToText (*preset)));
    // The target is relative to the link's own folder, Mine/Older, so "../.." is the sound folder
    // itself. A scan that follows it would go round through loop/Mine/Older/loop without end.
    ASSERT_EQ (::symlink ("../..", deep.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);

    auto p = makeProcessor();
    // Exactly one also means that deep.xml was not found a second time through the link.
    ASSERT_EQ (p->getNumUserPresets(), 1);
    EXPECT_EQ (p->getUserPresetName (0), "Deep Preset");

    deep.getChildFile ("deep.xml").deleteFile();
    // A new scan replaces the list; if it only added to it, the deleted preset would still be
    // counted.
    p->scanUserPresets();
    EXPECT_EQ (p->getNumUserPresets(), 0);
}

TEST (ProgramFiles, OnlyProgramElementsLoad)
{
    auto p = makeProcessor();
    // A number other than the 0 of a fresh start, so the last check can tell a program number that
    // stayed from one that was reset.
    p->setCurrentProgram (4);
    auto program = factoryProgram (20);
    const juce::File dir = zeltest::testHome().getChildFile ("files");
    dir.createDirectory();
    const juce::File good = dir.getChildFile ("good.zelprog");
    ASSERT_TRUE (good.replaceWithText (programElementToText (*program)));
    const juce::File otherXml = dir.getChildFile ("other.zelprog");
    ASSERT_TRUE (otherXml.replaceWithText ("<?xml version=\"1.0\"?>\n<Programs><Foo/></Programs>"));
    const juce::File notXml = dir.getChildFile ("notes.zelprog");
    ASSERT_TRUE (notXml.replaceWithText ("just some words, no markup"));

    // Taken once before the three refused files, so a partial load by any of them shows in the
    // comparison after the last.
    const auto stateBefore = p->createCurrentProgramXml();
    EXPECT_FALSE (p->loadProgramFile (otherXml));
    EXPECT_FALSE (p->loadProgramFile (notXml));
    EXPECT_FALSE (p->loadProgramFile (dir.getChildFile ("missing.zelprog")));
    EXPECT_TRUE (p->createCurrentProgramXml()->isEquivalentTo (stateBefore.get(), false))
        << "nothing changed";

    EXPECT_TRUE (p->loadProgramFile (good));
    // The current program is read back from the processor, so equal digests show that the sound of
    // factory program 20 arrived, not just that the call returned true.
    EXPECT_EQ (computePatchMd5 (*p->createCurrentProgramXml()), computePatchMd5 (*program));
    EXPECT_EQ (p->getCurrentProgram(), 4) << "the program number stays";
}

//==================================================================================================
// A FIFO or a device where a file is expected (handed over by a second launch, in the sound folder,
// as the bank file) is refused at once. Should a regression wait for the FIFO, the FIFO is opened
// from the other end after a while and the test fails; a read without end fails its allocation.
TEST (OutsideFiles, AFifoOrADeviceHandedOverIsRefusedWithAMessage)
{
    // Created before the memory cap is set, so the cap measures growth from a processor that is
    // already running.
    auto p = makeProcessor();
    zeltest::capMemoryGrowth();
    const auto dir = zeltest::freshFolder ("handed over");
    const auto fifoFile = dir.getChildFile ("program.zelprog");
    zeltest::FifoWithRescue fifo (fifoFile.getFullPathName().toStdString());
    ASSERT_TRUE (fifo.ok());
    const auto oversized = dir.getChildFile ("oversized.zelprog");
    ASSERT_TRUE (oversized.replaceWithText (programElementToText (*factoryProgram (1))));
    // Stretches a valid program with zero bytes to one byte over the limit. Readers stop at the
    // first zero, so the content would be acceptable and only the size can be the reason for the
    // refusal.
    ASSERT_EQ (::truncate (oversized.getFullPathName().toRawUTF8(), (off_t)programXmlLimits.maxBytes + 1), 0);

    zeltest::LogCapture log;
    const auto before = p->createCurrentProgramXml();
    struct Case
    {
        juce::File file;
        const char* message;
    };
    for (const auto& c :
         {Case{fifoFile, "it is a FIFO (named pipe)"},
          Case{juce::File ("/dev/zero"), "it is a character device"}, Case{oversized, "larger than 4 MB"}})
    {
        // Cleared for each file; otherwise a message from an earlier file could satisfy the check
        // of a later one.
        log.lines.clear();
        EXPECT_FALSE (p->loadProgramFile (c.file)) << c.file.getFullPathName();
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (c.message)) << log.lines.joinIntoString ("\n");
    }
    EXPECT_FALSE (fifo.rescued()) << "the read waited for the FIFO";
    EXPECT_TRUE (p->createCurrentProgramXml()->isEquivalentTo (before.get(), false));
}

TEST (OutsideFiles, TheSoundFolderScanSkipsFifosAndDevices)
{
    const juce::File sounds = getUserSoundsFolder();
    zeltest::capMemoryGrowth();
    // A good file among the bad ones: the count of 1 below shows that the scan passes over the
    // FIFO and the device and still lists the rest.
    ASSERT_TRUE (
        sounds.getChildFile ("good.xml").replaceWithText (programElementToText (*factoryProgram (3))));
    // The link has an .xml name, so the name alone does not rule it out; the scan has to look at
    // what the link leads to.
    ASSERT_EQ (::symlink ("/dev/zero", sounds.getChildFile ("zero.xml").getFullPathName().toRawUTF8()), 0);
    zeltest::FifoWithRescue fifo (sounds.getChildFile ("fifo.xml").getFullPathName().toStdString());
    ASSERT_TRUE (fifo.ok());

    auto p = makeProcessor(); // scans in its constructor, and once more here
    EXPECT_EQ (p->getNumUserPresets(), 1);
    EXPECT_FALSE (fifo.rescued()) << "the scan waited for the FIFO";
}

TEST (OutsideFiles, AnOversizedBankFileIsKeptAsideAndReplacedAFifoIsLeftAloneAndNotSaved)
{
    for (const bool isFifo : {true, false})
    {
        SCOPED_TRACE (isFifo ? "FIFO" : "oversized");
        for (const auto& f :
             bankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Default*"))
            f.deleteFile();
        // The FIFO is made before any processor has run in this case, so the folder for it may not
        // exist yet.
        bankFile().getParentDirectory().createDirectory();
        // Declared outside the branch so that the FIFO lives until the end of the round. A null
        // pointer marks the oversized round further down.
        std::unique_ptr<zeltest::FifoWithRescue> fifo;
        if (isFifo)
            fifo = std::make_unique<zeltest::FifoWithRescue> (bankFile().getFullPathName().toStdString());
        else
        {
            // Sparse: the size is there, the disk space is not.
            writeBytes (bankFile(), bankFileBytes (*factoryBank()));
            // The bank in front is complete and the added bytes are zeros, so by content it would
            // load. One byte over the limit is what makes it unreadable.
            ASSERT_EQ (
                ::truncate (bankFile().getFullPathName().toRawUTF8(), (off_t)bankXmlLimits.maxBytes + 1), 0);
        }

        zeltest::LogCapture log;
        auto p = makeProcessor();
        EXPECT_EQ (p->getNumPrograms(), 128) << "the factory programs";
        const auto backups = bankFile().getParentDirectory().findChildFiles (
            juce::File::findFiles, false, "Default.zelpresets.unreadable-*");
        const auto text = log.lines.joinIntoString ("\n");
        if (fifo != nullptr)
        {
            // No FIFO is ours to move or replace: it stays, the user is told, saves are refused.
            EXPECT_TRUE (backups.isEmpty());
            struct stat st
            {
            };
            // lstat describes the entry itself and does not follow a link, so a FIFO moved
            // elsewhere with a link left in its place would not pass.
            ASSERT_EQ (::lstat (bankFile().getFullPathName().toRawUTF8(), &st), 0);
            EXPECT_TRUE (S_ISFIFO (st.st_mode));
            EXPECT_TRUE (text.contains ("a FIFO (named pipe) stands in its place")) << text;
            // Drops the messages of the start, so the next check can only be met by what the
            // refused save reports.
            log.lines.clear();
            EXPECT_FALSE (p->saveUserBank());
            EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("not a regular file")) << "told why";
            ASSERT_EQ (::lstat (bankFile().getFullPathName().toRawUTF8(), &st), 0);
            EXPECT_TRUE (S_ISFIFO (st.st_mode)) << "a save does not replace it";
            EXPECT_FALSE (fifo->rescued()) << "the bank read waited for the FIFO";
            continue;
        }
        // The old file was moved aside and a new bank written under the usual name, with its
        // single zero at the end; the oversized file was full of them.
        EXPECT_EQ (countZeroBytes (readBytes (bankFile())), 1);
        ASSERT_EQ (backups.size(), 1);
        // The size is compared instead of the bytes, which avoids reading a file of this size into
        // memory.
        EXPECT_EQ (backups[0].getSize(), (juce::int64)bankXmlLimits.maxBytes + 1) << "kept as it was";
        EXPECT_TRUE (text.contains ("larger than 256 MB")) << text;
    }
}
