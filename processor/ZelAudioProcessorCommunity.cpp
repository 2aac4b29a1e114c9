// The processor's side of the community client: the forwarding members and the glue through
// which the client reaches the user settings, the program store, the alerts and the listeners.
#include "processor/ZelAudioProcessor.h"

#include "engine/ZelCore.h"
#include "nxjuce/widgets/NxAlertComponent.h"
#include "processor/PatchDigest.h"

namespace
{
/** Replaces the text of the program's CurrentProgram/ZELProgram/tag (made when missing). */
void setProgramText (juce::XmlElement& program, const char* tag, const juce::String& text)
{
    // Both parent elements have to exist already. Only the tag itself is made when missing, so a
    // program without CurrentProgram or ZELProgram is left unchanged.
    auto* current = program.getChildByName ("CurrentProgram");
    auto* part = current != nullptr ? current->getChildByName ("ZELProgram") : nullptr;
    if (part == nullptr)
        return;
    auto* element = part->getChildByName (tag);
    if (element == nullptr)
        element = part->createNewChildElement (tag);
    // addTextElement appends, so the old text has to go first. Otherwise an author "A" replaced by
    // "B" would read "AB".
    element->deleteAllTextElements();
    element->addTextElement (text);
}
} // namespace

// The adapter through which the community client calls back into the processor. As a nested class
// it can reach the private holding state and the engine, and it keeps only a reference, so it must
// not be used after the processor is gone.
class ZelAudioProcessor::CommunityHost final : public ZelCommunityClient::Host
{
public:
    explicit CommunityHost (ZelAudioProcessor& p) : processor (p) {}

    juce::String getUserName() override { return processor.getUserName(); }
    juce::String getTripKey() override { return processor.getTripKey(); }
    // Passing true pushes the values to the host parameters and tells the listeners. Unlike
    // setCurrentProgram, this takes no new value snapshot, so the marks still compare with the
    // earlier one.
    void loadProgram (const juce::XmlElement& program) override { processor.loadProgramXml (program, true); }

    // Builds the element, the texts and the digest for one upload from a single source, either the
    // held program or the engine, so that they describe the same sound.
    UploadProgram prepareUploadProgram (const juce::String& author) override
    {
        UploadProgram upload;
        if (processor.holding && processor.heldProgram != nullptr)
        {
            // While a browser holds the program, the sound that plays is only a preview: the held
            // program is the current one, and its sound, name and comment go up together.
            setProgramText (*processor.heldProgram, "Author", author);
            // The upload gets a copy because the held program is still needed by
            // releaseHeldProgram. The digest below goes into the copy alone, while the author was
            // written to the held program and comes back with it on a restore.
            upload.element = std::make_unique<juce::XmlElement> (*processor.heldProgram);
            upload.name = getProgramElementText (*upload.element, "Name");
            upload.comment = getProgramElementText (*upload.element, "Comment");
        }
        else
        {
            // The author goes into the engine first, because createCurrentProgramXml builds the
            // element from the engine's state.
            processor.engine->setAuthor (author.toStdString());
            upload.element = processor.createCurrentProgramXml();
            upload.name = processor.getCurrentProgramName();
            upload.comment = processor.getCurrentProgramComment();
        }
        if (upload.element != nullptr)
        {
            // getPatchMd5 reads the digest recorded in the element, so the record is renewed after
            // the author and sound are final and before it is read.
            updatePatchMd5 (*upload.element);
            upload.patchMd5 = getPatchMd5 (*upload.element);
        }
        return upload;
    }

    void showAlert (const juce::String& title, const juce::String& message) override
    {
        // Taken before the editor is looked up, so that the message thread cannot delete the view
        // between the lookup and the alert. Without an open editor the message is dropped.
        const juce::MessageManagerLock lock;
        if (auto* main = processor.getEditorMainComponent())
            nxjuce::showAlertOk (main, title, message, nullptr);
    }

    void notifyPatchListChanged() override
    {
        processor.callListeners ([] (Listener& l) { l.patchListChanged(); });
    }
    void notifyPatchDownloaded (int index) override
    {
        processor.callListeners ([index] (Listener& l) { l.patchDownloaded (index); });
    }
    void notifyPatchDownloadFailed (int index, const juce::String& message) override
    {
        // The message is captured by reference, so the lambda must not be kept beyond this call.
        // The index is copied.
        processor.callListeners ([index, &message] (Listener& l) { l.patchDownloadFailed (index, message); });
    }
    void notifyPatchDeleted (const juce::String& uuid) override
    {
        processor.callListeners ([&uuid] (Listener& l) { l.patchDeleted (uuid); });
    }
    void notifyPatchDeleteFailed (const juce::String& uuid, const juce::String& message) override
    {
        processor.callListeners ([&uuid, &message] (Listener& l) { l.patchDeleteFailed (uuid, message); });
    }

private:
    ZelAudioProcessor& processor;
};

void ZelAudioProcessor::createCommunityClient()
{
    // The host comes first because the client is constructed with a reference to it. The
    // forwarding members below use community without a null check, so this has to run before any
    // of them.
    communityHost = std::make_unique<CommunityHost> (*this);
    community = std::make_unique<ZelCommunityClient> (*communityHost);
}

const juce::Array<PatchData>& ZelAudioProcessor::getAllPatches() const noexcept
{
    return community->getAllPatches();
}

const juce::Array<PatchData>& ZelAudioProcessor::getShownPatches() const noexcept
{
    return community->getShownPatches();
}

const juce::String& ZelAudioProcessor::getPatchSearchText() const noexcept
{
    return community->getPatchSearchText();
}

juce::int64 ZelAudioProcessor::getLastFetchMs() const noexcept
{
    return community->getLastFetchMs();
}

void ZelAudioProcessor::setCommunityConfig (const ZelCommunityClient::Config& config)
{
    community->setConfig (config);
}

void ZelAudioProcessor::refreshPatchListIfStale()
{
    community->refreshPatchListIfStale();
}

juce::String ZelAudioProcessor::fetchPatchListJson() const
{
    return community->fetchPatchListJson();
}

void ZelAudioProcessor::parsePatchList (const juce::String& json)
{
    community->parsePatchList (json);
}

void ZelAudioProcessor::setPatchSearchText (const juce::String& text)
{
    community->setPatchSearchText (text);
}

void ZelAudioProcessor::sortPatchList (const juce::String& column, bool ascending)
{
    community->sortPatchList (column, ascending);
}

void ZelAudioProcessor::downloadPatch (int index)
{
    community->downloadPatch (index);
}

bool ZelAudioProcessor::loadDownloadedPatch (int index)
{
    return community->loadDownloadedPatch (index);
}

void ZelAudioProcessor::deletePatch (int index)
{
    community->deletePatch (index);
}

void ZelAudioProcessor::uploadPatch (std::function<void (bool)> onResult)
{
    // The callback is moved on, so onResult must not be used here after this call.
    community->uploadPatch (std::move (onResult));
}

void ZelAudioProcessor::showMessageAsync (const juce::String& title, const juce::String& message)
{
    community->showMessageAsync (title, message);
}

void ZelAudioProcessor::removePatchByUuid (juce::Array<PatchData>& patches, const juce::String& uuid)
{
    // Works on the array passed in through a static function, so it needs no client object and can
    // run before createCommunityClient.
    ZelCommunityClient::removePatchByUuid (patches, uuid);
}
