// The bank file, the user presets and single program files of the processor. Message thread only.
//
// Several processors (plug-in instances, or the plug-in and the standalone application) share one
// bank file. The last-write time is their only coordination: each one reloads the file when it is
// newer than what it last read or wrote, and the last writer wins. Every write goes through a
// temporary file that is renamed over the old one, so a reader sees either the old or the new
// complete bank, and a failed write leaves the old file in place.
#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "platform/BoundedFile.h"
#include "platform/KeptAside.h"
#include "platform/SafeXml.h"
#include "platform/UserFolders.h"
#include "processor/BankFile.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"
#include "processor/UserMessages.h"
#include "resources/ZelResources.h"

namespace
{
const char* const bankFileName = "Default.zelpresets";
const char* const factoryResourceName = "FactoryPresets.xml";

juce::File bankFileOf (const ZelAudioProcessor& processor)
{
    const juce::URL url = processor.getUserBankUrl();
    return url.isEmpty() ? juce::File() : url.getLocalFile();
}

/** The factory bank (root Programs) parsed from the embedded resource; an empty Programs element
    when there is none. Only the first start and a broken bank file need it, so it is parsed when
    asked and not kept. */
std::unique_ptr<juce::XmlElement> parseFactoryBank()
{
    std::unique_ptr<juce::XmlElement> parsed;
    if (const auto* resource = zelres::find (factoryResourceName))
        parsed = juce::parseXML (juce::String::fromUTF8 (resource->data, resource->size));
    return parsed != nullptr ? std::move (parsed) : std::make_unique<juce::XmlElement> ("Programs");
}
} // namespace

juce::URL ZelAudioProcessor::getUserBankUrl() const
{
    const juce::URL folder = getAppFolder();
    if (folder.isEmpty())
        return {};
    return juce::URL (folder.getLocalFile().getChildFile (bankFileName));
}

//==================================================================================================
void ZelAudioProcessor::loadUserBank (bool force)
{
    const juce::File file = bankFileOf (*this);
    const juce::int64 t = bankfile::modificationTime (file);
    if (bankRead && userBank != nullptr && !force && bankFileTime >= t)
        return;
    bankFileTime = t;
    bankRead = true;

    auto result = bankfile::read (file);
    // Something that stands in the file's place but cannot be read (a folder, a file this user
    // may not read) is not missing: it is kept aside like a file that does not parse.
    if (result.status == bankfile::ReadResult::Status::missing && file.exists())
    {
        result.status = bankfile::ReadResult::Status::unreadable;
        result.problem = "it cannot be opened";
    }
    copyBankBeforeSave = false;
    switch (result.status)
    {
    case bankfile::ReadResult::Status::missing:
    case bankfile::ReadResult::Status::empty:
        createDefaultUserBank();
        return;
    case bankfile::ReadResult::Status::unreadable:
    {
        // The user's file is never overwritten: it goes aside before the new bank is written.
        juce::String inTheWay;
        const juce::File backup = bankfile::keepAsBackup (file, &inTheWay);
        if (backup == juce::File())
        {
            if (inTheWay.isNotEmpty())
                reportBankProblem (
                    TRANS ("Damaged bank file"),
                    TRANS ("The bank file %1 cannot be used: %2 stands in its place. It is left "
                           "as it is; the factory programs are used and the bank is not saved "
                           "there.")
                        .replace ("%1", file.getFullPathName())
                        .replace ("%2", inTheWay));
            else
                reportBankProblem (TRANS ("Damaged bank file"),
                                   TRANS ("The bank file %1 cannot be read and could not be moved aside. The "
                                          "factory programs are used until the next save of the bank.")
                                       .replace ("%1", file.getFullPathName()));
            userBank = parseFactoryBank();
            userBank->setTagName ("Programs");
            return;
        }
        reportBankProblem (
            TRANS ("Damaged bank file"),
            TRANS ("The bank file %1 could not be read (%3). It has been kept as %2, and a new "
                   "bank of factory programs was made.")
                .replace ("%1", file.getFullPathName())
                .replace ("%2", backup.getFullPathName())
                .replace ("%3", result.problem));
        createDefaultUserBank();
        return;
    }
    case bankfile::ReadResult::Status::ok:
        break;
    }

    // Text that is not UTF-8 (a name typed in another encoding, a damaged sector) reads with
    // replacement characters; the next save would write those, so the original bytes are copied
    // aside first.
    copyBankBeforeSave = result.replacedBytes;
    userBank = std::move (result.bank);

    // Migration: a program is replaced only when completing it changes its sound; a program that
    // only lacked elements the digest leaves out (the "Dummy" rows) stays exactly as read.
    // One walk along the programs: a lookup by index would walk the bank's list once per program.
    bool changed = false;
    for (auto* program = userBank->getFirstChildElement(); program != nullptr;
         program = program->getNextElement())
    {
        const juce::String before = computePatchMd5 (*program);
        auto copy = std::make_unique<juce::XmlElement> (*program);
        migrateProgramXml (*copy, effectUnits);
        juce::String after = computePatchMd5 (*copy);
        bool refreshed = false;
        if (after.isEmpty())
        {
            after = updatePatchMd5 (*copy);
            refreshed = true;
        }
        if (after == before)
            continue;
        if (!refreshed)
            updatePatchMd5 (*copy);
        *program = *copy; // in place: the program keeps its position in the bank
        changed = true;
    }
    if (changed)
        saveUserBank();
}

bool ZelAudioProcessor::saveUserBank()
{
    if (userBank == nullptr)
        return false;
    const juce::File file = bankFileOf (*this);
    if (copyBankBeforeSave)
    {
        const auto copy = platform::copyAside (file, "not-utf8");
        if (copy == juce::File())
        {
            reportBankProblem (TRANS ("Bank not saved"),
                               TRANS ("The bank file %1 holds text that is not UTF-8, and a copy of it could "
                                      "not be kept. The bank is not saved, so that nothing of the file is "
                                      "lost; the changes stay in use until ZEL3 closes.")
                                   .replace ("%1", file.getFullPathName()));
            return false;
        }
        copyBankBeforeSave = false;
        reportBankProblem (TRANS ("Bank file"),
                           TRANS ("The bank file %1 held text that is not UTF-8; it was read with "
                                  "replacement characters. A copy of the original file has been kept as %2.")
                               .replace ("%1", file.getFullPathName())
                               .replace ("%2", copy.getFullPathName()));
    }
    juce::String error;
    const bool written = bankfile::write (file, *userBank, error);
    bankFileTime = bankfile::modificationTime (file);
    if (!written)
        reportBankProblem (
            TRANS ("Bank not saved"),
            TRANS ("The bank could not be saved to %1 (%2). The bank file on disk is unchanged; "
                   "the changes stay in use until ZEL3 closes.")
                .replace ("%1", file.getFullPathName())
                .replace ("%2", error));
    return written;
}

void ZelAudioProcessor::createDefaultUserBank()
{
    auto bank = std::make_unique<juce::XmlElement> ("Programs");
    const auto factory = parseFactoryBank();
    for (int i = 0; i < 128 && i < factory->getNumChildElements(); ++i)
        bank->addChildElement (new juce::XmlElement (*factory->getChildElement (i)));
    userBank = std::move (bank);
    bankRead = true;
    saveUserBank();
}

//==================================================================================================
void ZelAudioProcessor::scanUserPresets()
{
    if (userPresets == nullptr)
        userPresets = std::make_unique<juce::XmlElement> ("UserPresets");
    userPresets->deleteAllChildElements();

    const juce::File folder = getUserSoundsFolder();
    if (folder == juce::File() || !folder.isDirectory())
        return;
    // Symbolic links are followed, but not into a folder already on the path (no endless loops).
    // Only regular files are read: a FIFO or a device named "*.xml" would block or flood the scan.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.xml", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        if (platform::isRegularFile (entry.getFile().getFullPathName().toStdString()))
            addProgramFileToList (entry.getFile(), *userPresets);
}

bool ZelAudioProcessor::loadProgramFile (const juce::File& file)
{
    juce::String problem;
    auto root = parseOutsideXmlFile (file, programXmlLimits, &problem);
    if (root == nullptr)
    {
        reportBankProblem (TRANS ("Load Program"), TRANS ("\"%1\" cannot be loaded: %2.")
                                                       .replace ("%1", file.getFileName())
                                                       .replace ("%2", problem));
        return false;
    }
    if (!isProgramElement (*root))
    {
        reportBankProblem (TRANS ("Load Program"),
                           TRANS ("\"%1\" is not a ZEL3 program file.").replace ("%1", file.getFileName()));
        return false;
    }
    loadProgramXml (*root, true);
    return true;
}

void ZelAudioProcessor::showLoadProgramFileDialog()
{
    loadFileChooser = std::make_unique<juce::FileChooser> ("Select the program file to load...", juce::File(),
                                                           juce::String());
    auto programFileChosen = [this] (const juce::FileChooser& chooser)
    {
        const auto results = chooser.getResults();
        if (!results.isEmpty())
            loadProgramFile (results.getReference (0));
    };
    loadFileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, programFileChosen);
}

//==================================================================================================
void ZelAudioProcessor::reportBankProblem (const juce::String& title, const juce::String& message)
{
    usermessages::post (title, message);
}
