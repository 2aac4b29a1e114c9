// The bank file, the user presets and single program files of the processor. Message thread only.
//
// Several processors (plug-in instances, or the plug-in and the standalone application) share one
// bank file. The last-write time is their only coordination: each one reloads the file when it is
// newer than what it last read or wrote, and the last writer wins. Every write goes through a
// temporary file that is renamed over the old one, so a reader sees either the old or the new
// complete bank, and a failed write leaves the old file in place.
#include "processor/ZelAudioProcessor.h"

#include "effects/NxfxCore.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "platform/BoundedFile.h"
#include "platform/UserFolders.h"
#include "processor/BankFile.h"
#include "processor/BankMigration.h"
#include "processor/PatchDigest.h"
#include "processor/SafeXml.h"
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
    switch (result.status)
    {
    case bankfile::ReadResult::Status::missing:
    case bankfile::ReadResult::Status::empty:
        createDefaultUserBank();
        return;
    case bankfile::ReadResult::Status::unreadable:
    {
        // The user's file is never overwritten: it goes aside before the new bank is written.
        const juce::File backup = bankfile::keepAsBackup (file);
        if (backup == juce::File())
        {
            reportBankProblem ("Bank file",
                               "The bank file " + file.getFullPathName() +
                                   " cannot be read and cannot be moved aside. The factory programs "
                                   "are used until the next save of the bank.");
            userBank = parseFactoryBank();
            userBank->setTagName ("Programs");
            return;
        }
        reportBankProblem ("Bank file", "The bank file could not be read (" + result.problem +
                                            "). It has been kept as " + backup.getFileName() +
                                            " and a new bank of factory programs was made.");
        createDefaultUserBank();
        return;
    }
    case bankfile::ReadResult::Status::ok:
        break;
    }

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
    juce::String error;
    const bool written = bankfile::write (file, *userBank, error);
    bankFileTime = bankfile::modificationTime (file);
    if (!written)
        reportBankProblem ("Bank file", "The bank could not be saved (" + error +
                                            "). The bank file on disk is unchanged.");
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
        reportBankProblem ("Load Program",
                           "\"" + file.getFileName() + "\" cannot be loaded: " + problem + ".");
        return false;
    }
    if (!isProgramElement (*root))
    {
        reportBankProblem ("Load Program", "\"" + file.getFileName() + "\" is not a ZEL3 program file.");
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
    juce::Logger::writeToLog ("ZelAudioProcessor: " + title + ": " + message);
    if (auto* view = getEditorMainComponent())
        nxjuce::showAlertOk (view, title, message, nullptr);
}
